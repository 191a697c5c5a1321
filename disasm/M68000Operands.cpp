// Effective-address operands, movem register lists and address labels of the 68000 decoder.
// Extension words are consumed from the instruction window in the order the operands are asked.

#include <array>
#include <string_view>

#include "M68000Operands.h"
#include "QorM68000D.h"
#include "QorSysLib.h"

namespace {

// Modes 0-4 need no extension word.
constexpr std::array<std::string_view, 5> RegisterModeFormats = {"D%.1d", "A%.1d", "(A%.1d)",
                                                                 "(A%.1d)+", "-(A%.1d)"};

// Mode 6, indexed by bit 15 (address index) and bit 11 (long index) of the extension word.
constexpr std::array<std::array<std::string_view, 2>, 2> IndexedFormats = {{
    {"$%.2X(A%.1d, D%.1d)", "$%.2X(A%.1d, D%.1d.l)"},
    {"$%.2X(A%.1d, A%.1d)", "$%.2X(A%.1d, A%.1d.l)"},
}};

constexpr const char* LabelPrefix = "Offset_0x";

bool IsSet(std::uint32_t value, int bit) {
  return ((value >> bit) & 1) != 0;
}

int IndexRegister(std::uint16_t extension) {
  return (extension >> 12) & 7;
}

// A PC-relative target: the address of the extension word plus a sign-extended displacement,
// in 32-bit arithmetic.
std::string PcTarget(const M68000Reader& in, std::int32_t displacement) {
  const std::uint32_t target =
      static_cast<std::uint32_t>(in.Address()) + 2u + static_cast<std::uint32_t>(displacement);
  return TargetLabel(static_cast<std::int32_t>(target));
}

std::string IndexedOperand(int reg, std::uint16_t extension) {
  const std::string_view format = IndexedFormats[IsSet(extension, 15)][IsSet(extension, 11)];
  return Format(format, {extension & 0xFF, reg, IndexRegister(extension)});
}

std::string PcIndexedOperand(const M68000Reader& in, std::uint16_t extension) {
  const std::string label = PcTarget(in, static_cast<std::int8_t>(extension & 0xFF));
  const int index = IndexRegister(extension);
  if (IsSet(extension, 15))
    return Format("%s(PC, A%.1d)", {label, index});
  if (CBool(Variant::Integer(VariantKind::UInt16, extension & 0x0800))) {
    return Format("%s(PC, D%.1d.l)", {label, index});
  }
  return Format("%s(PC, D%.1d)", {label, index});
}

std::string AbsoluteShort(std::uint16_t address) {
  if (address >= 0x8000)
    return Format("($FFFF%.4X).w", {address});
  return Format("(%s%.6x).w", {LabelPrefix, address});
}

std::string AbsoluteLong(std::uint32_t address) {
  if (address < 0x800000)
    return Format("(%s%.6x)", {LabelPrefix, std::int64_t{address}});
  return Format("($%.8X)", {std::int64_t{address}});
}

std::string Immediate(M68000Reader& in, int size) {
  if (size == 0)
    return Format("#$%.2X", {in.Word() & 0xFF});
  if (size == 1)
    return Format("#$%.4X", {in.Word()});
  return Format("#$%.8X", {std::int64_t{in.Long()}});
}

std::string SpecialOperand(M68000Reader& in, int size, int reg) {
  switch (reg) {
    case 0:
      return AbsoluteShort(in.Word());
    case 1:
      return AbsoluteLong(in.Long());
    case 2:
      return Format("%s(PC)", {PcTarget(in, static_cast<std::int16_t>(in.Word()))});
    case 3: {
      const std::uint16_t extension = in.Word();
      return PcIndexedOperand(in, extension);
    }
    case 4:
      return Immediate(in, size);
    default:  // 5, 6, 7 are no addressing mode of the 68000
      return {};
  }
}

// The bits of mask in the opposite order, worked out on the binary digit text of the mask
// (padded to 16 digits, reversed, read back).
std::uint16_t ReversedMask(std::uint16_t mask) {
  const std::string binary = PadZeros(BinText(Variant::Integer(VariantKind::UInt16, mask)), 16);
  const std::string reversed = BinTextToDecText(StrReverse(binary));
  return static_cast<std::uint16_t>(CLng(Variant::Text(reversed)));
}

bool Flag(std::int32_t value) {
  return CBool(Variant::Integer(VariantKind::Int32, value));
}

std::string Register(char letter, int number) {
  std::string text(1, letter);
  text += DecText(number);
  return text;
}

// A run from first to last: "D0-D3" for three or more registers, "D0/D1" for two, "D5" alone.
std::string Group(char letter, int first, int last) {
  std::string text;
  if (last - first >= 1) {
    text = Register(letter, first);
    text += last - first >= 2 ? '-' : '/';
  }
  text += Register(letter, last);
  return text;
}

// The runs of set bits of one byte as register groups, each after a "/" when the separator
// flag is set; the flag is set after the first group.
std::string RunText(std::uint8_t bits, char letter, std::int32_t separator) {
  std::string text;
  int bit = 0;
  while (Flag(bits >> bit)) {
    if (IsSet(bits, bit)) {
      const int first = bit;
      while (IsSet(bits, bit + 1))
        ++bit;
      if (Flag(separator))
        text += '/';
      text += Group(letter, first, bit);
      separator = 1;
    }
    ++bit;
  }
  return text;
}

}  // namespace

std::string TargetLabel(std::int32_t value) {
  std::string label = LabelPrefix;
  label += HexText(static_cast<std::uint32_t>(value), 6);
  return label;
}

std::string OperandText(M68000Reader& in, int size, int mode, int reg) {
  switch (mode) {
    case 5:
      return Format("$%.4X(A%.1d)", {in.Word(), reg});
    case 6:
      return IndexedOperand(reg, in.Word());
    case 7:
      return SpecialOperand(in, size, reg);
    default:
      return Format(RegisterModeFormats[mode], {reg});
  }
}

std::string RegisterListText(std::uint16_t mask, int mode) {
  if (mode == 4)
    mask = ReversedMask(mask);
  const std::string dataPart = RunText(mask & 0xFF, 'D', 0);
  const std::int32_t separator = CInt(Variant::Boolean(!dataPart.empty()));
  return dataPart + RunText(mask >> 8, 'A', separator);
}
