/*
 * Loads the instruction window at an offset and derives the position report from it: a target
 * address, the leading value in the display mode's width, binary text, and the decoder's
 * disassembly. NextInstructionOffset reuses the same window to step on by the decoded length.
 */
#include "HexPositionReport.h"

#include "QorM68000D.h"
#include "QorSysLib.h"

std::int64_t TargetAddressOf(const std::array<std::uint8_t, 16>& bytes, std::int64_t offset) {
  const auto& b = bytes;
  const auto s8 = static_cast<std::int8_t>(b[1]);
  const auto s16 = static_cast<std::int16_t>((b[2] << 8) | b[3]);
  const auto absoluteLong =
      static_cast<std::int32_t>((std::uint32_t{b[2]} << 24) | (std::uint32_t{b[3]} << 16) |
                                (std::uint32_t{b[4]} << 8) | b[5]);
  // The target is either the absolute long in bytes 2 to 5 or offset + 2 plus a signed
  // displacement; other bytes give 0. With b[0] in 0x60..0x6F, offset 0x100 and b[1] 0xFE, s8 is
  // -2 and the target is 0x100. A b[1] of 0 takes s16 instead.
  switch (b[0] >> 4) {
    case 0x4:
      if (b[1] == 0xB9 || b[1] == 0xF9) {
        return absoluteLong;
      }
      return b[1] == 0xFA ? offset + 2 + s16 : 0;
    case 0x5:
      return b[1] >= 0xC8 && b[1] <= 0xCF ? offset + 2 + s16 : 0;
    case 0x6:
      return offset + 2 + (b[1] != 0 ? s8 : s16);
    default:
      return 0;
  }
}

std::int64_t LeadingValue(const std::array<std::uint8_t, 16>& bytes, TDisplayMode mode) {
  const auto& b = bytes;
  switch (mode) {
    case dmByte:
      return b[0];
    case dmWord:
      return b[0] * 256 + b[1];
    default:
      // Four bytes big-endian, for dmDWord and every wider mode.
      return (std::int64_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  }
}

std::string BinaryTextOf(std::int64_t value, TDisplayMode mode) {
  constexpr std::array<std::uint8_t, 5> BinaryWidths = {8, 16, 0, 0, 0};
  const std::uint8_t width = BinaryWidths[mode];
  // Only dmByte and dmWord have a binary width (8 and 16); other modes give empty text.
  if (width == 0) {
    return {};
  }
  return PadZeros(BinText(Variant::Integer(VariantKind::Int64, value)), width);
}

TQorHexParams ReportPosition(MemoryStream& stream, InstructionWindow& window, std::int64_t offset,
                             TDisplayMode mode, TDisassembler decoder) {
  window.InstructionAddress = static_cast<std::int32_t>(offset);
  // Past the end of the data the instruction window holds zeros.
  window.InstructionBytes.fill(0);
  stream.Seek(offset);
  stream.Read(window.InstructionBytes.data(), window.InstructionBytes.size());

  TQorHexParams params;
  params.TargetAddress = TargetAddressOf(window.InstructionBytes, offset);
  params.Value = LeadingValue(window.InstructionBytes, mode);
  decoder(window, static_cast<std::int32_t>(offset), params.Disassembly);
  params.BinaryText = BinaryTextOf(params.Value, mode);
  params.Offset = offset;
  return params;
}

std::int32_t NextInstructionOffset(InstructionWindow& window, std::int32_t offset,
                                   TDisassembler decoder) {
  // The window still holds what the last report loaded from this offset.
  std::string scratch;
  decoder(window, offset, scratch);
  return offset + window.InstructionLength;
}
