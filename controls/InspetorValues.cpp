/*
 * Converts between the bytes at the cursor and the inspector's row texts. Formatting reads a row's
 * bytes into one unsigned number in the row's byte order and shows it by the row's kind. Parsing
 * trims the text, turns it into such a number by kind, and spreads it back into bytes in the same
 * order, so ReadBits and BytesOf undo each other. Character rows skip the number and go straight
 * through the codec.
 */
#include "InspetorValues.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "OffsetText.h"
#include "QorSysLib.h"

namespace {

// Empty or blank-only text becomes empty; otherwise spaces and tabs are cut from both ends.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t";
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Rows read at most four bytes.
std::uint64_t LargestBits(const InspectorRow& row) {
  // Size 1 gives 0xFF, size 2 gives 0xFFFF and size 4 gives 0xFFFFFFFF.
  return (std::uint64_t{1} << (8 * row.size)) - 1;
}

// The row's bytes at the start of bytes as one unsigned number, in the row's byte order.
std::uint64_t ReadBits(const InspectorRow& row, std::span<const std::uint8_t> bytes) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < row.size; ++i) {
    // Bytes 12 34 read big-endian give 0x1234 and little-endian give 0x3412; the caller makes sure
    // bytes holds at least row.size.
    bits = (bits << 8) | bytes[row.bigEndian ? i : row.size - 1 - i];
  }
  return bits;
}

std::vector<std::uint8_t> BytesOf(const InspectorRow& row, std::uint64_t bits) {
  std::vector<std::uint8_t> bytes(row.size);
  for (std::size_t i = 0; i < row.size; ++i) {
    // The inverse of ReadBits: 0x1234 big-endian puts 0x34 at place 1 and 0x12 at place 0. Only
    // the low row.size bytes of bits are written.
    const std::size_t place = row.bigEndian ? row.size - 1 - i : i;
    bytes[place] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return bytes;
}

std::int64_t SignExtended(const InspectorRow& row, std::uint64_t bits) {
  const int unused = 64 - 8 * row.size;
  // Shifting the row's top bit up to bit 63 and back copies it downwards: size 2 and 0xFFFE shift
  // by 48 and give -2.
  return static_cast<std::int64_t>(bits << unused) >> unused;
}

// The number the whole text writes (an integer in base, or a float); nothing for anything else,
// or a number out of the type's range.
template <typename Number, typename... Base>
std::optional<Number> WholeNumber(std::string_view text, Base... base) {
  Number value{};
  // Requiring end to be the end of the text rejects trailing characters such as "12ab" in decimal.
  // from_chars reports out of range for numbers the type can't hold, takes no leading '+', and
  // takes no '-' for an unsigned type.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string FloatText(float value) {
  char buffer[64];
  // to_chars without a format gives the shortest text that reads back to the same float, so 1.5
  // becomes "1.5" and is then shown as "1,5".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string BinaryText(std::uint64_t bits) {
  std::string text(8, '0');
  // Bit 7 comes first, so 5 gives "00000101"; bits above the byte are ignored.
  for (int i = 0; i < 8; ++i) {
    if ((bits >> (7 - i)) & 1) {
      text[static_cast<std::size_t>(i)] = '1';
    }
  }
  return text;
}

// An integer row's bits for the text: hexadecimal after 0x or $ as the bits themselves, else a
// decimal number within the row's type.
std::optional<std::uint64_t> IntegerBits(const InspectorRow& row, std::string_view text) {
  for (const std::string_view prefix : {"0x", "0X", "$"}) {
    if (text.starts_with(prefix)) {
      const auto bits = WholeNumber<std::uint64_t>(text.substr(prefix.size()), 16);
      // Hexadecimal gives the bits directly, so "$FF" in the int8 row means -1; a value wider than
      // the row is refused.
      return bits && *bits <= LargestBits(row) ? bits : std::nullopt;
    }
  }
  if (text.starts_with('+')) {
    // Removed because from_chars does not accept a '+'.
    text.remove_prefix(1);
  }
  if (row.kind == InspectorKind::Unsigned) {
    const auto value = WholeNumber<std::uint64_t>(text);
    return value && *value <= LargestBits(row) ? value : std::nullopt;
  }
  const auto value = WholeNumber<std::int64_t>(text);
  // The signed range follows the size: int8 allows -128 to 127. A negative value becomes all ones
  // masked to the row, so -1 gives 0xFF for int8.
  const auto largest = static_cast<std::int64_t>(LargestBits(row) >> 1);
  if (!value || *value > largest || *value < -largest - 1) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(*value) & LargestBits(row);
}

std::optional<std::uint64_t> FloatBits(std::string_view text) {
  std::string number(text);
  // Either decimal mark works: "1,5" becomes 1.5, which is stored as its IEEE bits 0x3FC00000.
  std::replace(number.begin(), number.end(), ',', '.');
  const auto value = WholeNumber<float>(number);
  if (!value) {
    return std::nullopt;
  }
  return std::bit_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> BinaryBits(std::string_view text) {
  // At most eight digits keeps the value within the one byte the binary row writes.
  if (text.size() > 8) {
    return std::nullopt;
  }
  return WholeNumber<std::uint64_t>(text, 2);
}

std::optional<std::uint64_t> AddressBits(std::string_view text) {
  const auto address = ParseOffsetText(text);
  // The address row holds four bytes, so anything above 0xFFFFFFFF is refused, saturated parses
  // included.
  if (!address || *address > 0xFFFFFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(*address);
}

}  // namespace

std::optional<std::string> FormatInspectorValue(const InspectorRow& row,
                                                std::span<const std::uint8_t> bytes,
                                                const CharacterCodec& codec) {
  // Near the end of the data a four-byte row can lack bytes while one-byte rows still show.
  if (bytes.size() < row.size) {
    return std::nullopt;
  }
  const std::uint64_t bits = ReadBits(row, bytes);
  switch (row.kind) {
    case InspectorKind::Signed:
      return std::to_string(SignExtended(row, bits));
    case InspectorKind::Unsigned:
      return std::to_string(bits);
    case InspectorKind::Float:
      return FloatText(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    case InspectorKind::Binary:
      return BinaryText(bits);
    case InspectorKind::Address:
      // The '$' goes in front of the eight digits from HexText64.
      return HexText64(bits, 8).insert(0, 1, '$');
    case InspectorKind::Character:
      // Only the row's own bytes go to the codec, not everything that bytes holds.
      return codec.Decode(bytes.first(row.size));
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ParseInspectorValue(const InspectorRow& row,
                                                             std::string_view text,
                                                             const CharacterCodec& codec) {
  if (row.kind == InspectorKind::Character) {
    // Character text is not trimmed, so a space is a valid character. The encoding must be exactly
    // row.size bytes, so text the codec writes with more or fewer bytes is refused.
    auto bytes = codec.Encode(text);
    return bytes && bytes->size() == row.size ? bytes : std::nullopt;
  }
  text = Trimmed(text);
  if (text.empty()) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> bits;
  switch (row.kind) {
    case InspectorKind::Signed:
    case InspectorKind::Unsigned:
      bits = IntegerBits(row, text);
      break;
    case InspectorKind::Float:
      bits = FloatBits(text);
      break;
    case InspectorKind::Binary:
      bits = BinaryBits(text);
      break;
    case InspectorKind::Address:
      bits = AddressBits(text);
      break;
    case InspectorKind::Character:
      break;
  }
  if (!bits) {
    return std::nullopt;
  }
  return BytesOf(row, *bits);
}
