// Text and number formatting: hexadecimal and decimal texts, zero padding and the small string
// routines the hex view and the disassemblers build their texts with.

#include "QorSysLib.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Counts the significant digits first, with 0 counting as one, so `digits` is a minimum and never
// cuts: 0x1A3 with 2 gives "1A3", with 6 "0001A3". Places the loop leaves untouched keep the '0'
// fill, which is also how 0 becomes "0".
std::string HexTextOf(std::uint64_t value, std::uint8_t digits) {
  std::size_t significant = 1;
  for (std::uint64_t rest = value >> 4; rest != 0; rest >>= 4) {
    ++significant;
  }
  std::string text(std::max<std::size_t>(significant, digits), '0');
  for (auto position = text.rbegin(); value != 0; ++position, value >>= 4) {
    *position = HexDigits[value & 0xF];
  }
  return text;
}

template <typename Integer>
std::string DecimalTextOf(Integer value) {
  // 24 bytes hold the 20 characters of "-9223372036854775808", the longest value, so to_chars has
  // room for every value.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The last `count` characters of `zeros` followed by `text`, where `zeros` holds `count` "0".
std::string LastCharactersAfterZeros(std::string_view text, std::size_t count) {
  // A longer text loses its leading characters, ("12345", 3) giving "345"; a shorter one gets
  // zeros in front, ("7", 3) giving "007".
  if (text.size() >= count) {
    return std::string(text.substr(text.size() - count));
  }
  std::string result(count - text.size(), '0');
  result.append(text);
  return result;
}

bool IsBlank(char character) {
  return static_cast<unsigned char>(character) <= 32;
}

}  // namespace

int HexDigitValue(char character) {
  if (character >= '0' && character <= '9') {
    return character - '0';
  }
  if (character >= 'A' && character <= 'F') {
    return character - 'A' + 10;
  }
  if (character >= 'a' && character <= 'f') {
    return character - 'a' + 10;
  }
  return -1;
}

std::string HexText(std::uint32_t value, std::uint8_t digits) {
  return HexTextOf(value, digits);
}

std::string HexText64(std::uint64_t value, std::uint8_t digits) {
  return HexTextOf(value, digits);
}

std::string DecText(std::int32_t value) {
  return DecimalTextOf(value);
}

std::string DecText64(std::int64_t value) {
  return DecimalTextOf(value);
}

std::string PadZeros(const std::string& text, std::uint8_t width) {
  // The sign stays in front of the zeros and counts toward the width: ("-42", 5) gives "-0042".
  if (!text.empty() && text.front() == '-') {
    if (width == 0) {
      return "-";
    }
    std::string result(1, '-');
    result += LastCharactersAfterZeros(std::string_view(text).substr(1), width - 1u);
    return result;
  }
  return LastCharactersAfterZeros(text, width);
}

std::string BinTextToDecText(std::string text) {
  // Summed unsigned so that a 1 in the 64th digit wraps to the sign bit instead of overflowing.
  std::uint64_t sum = 0;
  const std::size_t length = text.size();
  for (std::size_t index = 0; index < length; ++index) {
    // Each character is weighted by its distance from the end. Characters other than '1' count as
    // 0, and places beyond the 64th from the right are dropped: "101" gives "5", sixty-four "1"
    // give "-1".
    const std::size_t shift = length - 1 - index;
    if (text[index] == '1' && shift < 64) {
      sum += std::uint64_t{1} << shift;
    }
  }
  return DecText64(static_cast<std::int64_t>(sum));
}

std::string StrReverse(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

std::string Mid(const std::string& text, std::int32_t start, std::int16_t count) {
  // `start` is 1-based, and below 1 it reads as 1. A count of -1 means to the end, a count below
  // -1 gives empty, and substr clips a count past the end: ("ABCDEF", 2, 3) gives "BCD".
  if (count < -1) {
    return {};
  }
  const std::size_t first = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (first >= text.size()) {
    return {};
  }
  return text.substr(first, count == -1 ? std::string::npos : static_cast<std::size_t>(count));
}

std::vector<std::string> TextToLines(const std::string& text) {
  std::vector<std::string> lines;
  // The text is not split: a non-blank text gives one line holding it whole, while an empty text
  // or one of bytes up to 32 gives no lines.
  if (!std::all_of(text.begin(), text.end(), IsBlank)) {
    lines.push_back(text);
  }
  return lines;
}

std::int32_t TextLength(const std::string& text) {
  return static_cast<std::int32_t>(text.size());
}
