/*
 * Checks and converts the numbers that md4fw's options take, for CLI11. Each kind of number
 * carries its allowed range, whether 0x hexadecimal is accepted, and the words for its message.
 * NumberValidator wraps Parse in a CLI::Validator that does one of two things: on success it
 * rewrites the option's text to plain decimal, so the option's own conversion never sees a prefix
 * or a leading zero; on failure it returns the message that CLI11 reports. Parse reads the digits
 * in one pass and stops before any step that would go past the kind's largest value.
 */
#include "NumberOptions.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The range and wording of one kind of number. The kinds below are namespace-scope constants, so
// the validator's lambda can hold a reference to one for the whole run.
struct NumberKind {
  const char* what;   // what the option's value is, for the message
  const char* forms;  // how it may be written
  bool hexadecimal;   // 0x hexadecimal is accepted
  std::uint64_t smallest;
  std::uint64_t largest;
};

constexpr NumberKind kByteOffset{"a byte offset", "decimal, or hexadecimal with 0x", true, 0,
                                 INT64_MAX};
constexpr NumberKind kInstructionCount{"a number of instructions",
                                       "decimal, or hexadecimal with 0x", true, 0, INT64_MAX};
// The largest position is INT_MAX because the --entry fields this feeds are int.
constexpr NumberKind kHexListPosition{
    "a list position", "a whole number from 1, decimal or hexadecimal with 0x", true, 1, INT_MAX};

// Returns base for a character that is no digit, so the final test turns it into -1. For example,
// 'g' in base 16 gives 16 and then -1, 'a' in base 10 gives 10 and then -1, and '9' in base 10
// gives 9.
int DigitValue(char c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// The value of text, or nothing when it is no number of this kind; tooLarge tells the two apart.
std::optional<std::uint64_t> Parse(std::string_view text, const NumberKind& kind, bool& tooLarge) {
  int base = 10;
  if (kind.hexadecimal && (text.starts_with("0x") || text.starts_with("0X"))) {
    base = 16;
    text.remove_prefix(2);
  }
  // Both an empty text and a bare "0x" are no number.
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) {
      return std::nullopt;
    }
    // This runs before multiplying: value * base + digit exceeds largest exactly when value >
    // (largest - digit) / base in integer division, so value never passes largest or wraps. With
    // INT_MAX, value 214748364 and digit 8: (2147483647 - 8) / 10 = 214748363, so "2147483648" is
    // too large.
    if (value > (kind.largest - static_cast<std::uint64_t>(digit)) / base) {
      tooLarge = true;
      return std::nullopt;
    }
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  // A value below the smallest, such as 0 for a list position, is reported as not a number of this
  // kind, not as too large.
  if (value < kind.smallest) {
    return std::nullopt;
  }
  return value;
}

CLI::Validator NumberValidator(const NumberKind& kind) {
  return CLI::Validator(
      [&kind](std::string& text) -> std::string {
        bool tooLarge = false;
        const auto value = Parse(text, kind, tooLarge);
        if (!value) {
          const std::string quoted = "\"" + text + "\"";
          return tooLarge ? quoted + " is too large"
                          : quoted + " is not " + kind.what + " (" + kind.forms + ")";
        }
        // CLI11 gets the decimal form: "0x10" becomes "16" and "010" becomes "10".
        text = std::to_string(*value);
        return "";
      },
      "N");
}

}  // namespace

CLI::Validator ByteOffset() {
  return NumberValidator(kByteOffset);
}

CLI::Validator InstructionCount() {
  return NumberValidator(kInstructionCount);
}

CLI::Validator HexListPosition() {
  return NumberValidator(kHexListPosition);
}
