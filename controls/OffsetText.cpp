/*
 * Parses an offset typed as text. It trims blanks, takes the base from a prefix, and reads the
 * digits one by one, saturating at the int64 maximum instead of overflowing.
 */
#include "OffsetText.h"

#include <array>
#include <limits>

#include "QorSysLib.h"

namespace {

struct NumberPrefix {
  std::string_view prefix;
  int base;
};

// The first prefix that the text starts with gives the base; no prefix means hexadecimal.
constexpr std::array<NumberPrefix, 5> Prefixes = {{
    {"0x", 16},
    {"0X", 16},
    {"$", 16},
    {"#", 10},
    {"", 16},
}};

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t";
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// A value at or above the base becomes -1, which ParseOffsetText refuses, so 'A' after "#" fails.
int DigitValue(char character, int base) {
  const int value = HexDigitValue(character);
  return value < base ? value : -1;
}

}  // namespace

std::optional<std::int64_t> ParseOffsetText(std::string_view text) {
  text = Trimmed(text);
  int base = 16;
  for (const NumberPrefix& entry : Prefixes) {
    // The empty last prefix matches any text, so the loop always picks a base; "0x" is tried first
    // so that its 'x' is never read as a digit.
    if (text.starts_with(entry.prefix)) {
      text.remove_prefix(entry.prefix.size());
      base = entry.base;
      break;
    }
  }
  // A bare prefix such as "#" or "$" leaves nothing to read.
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char character : text) {
    const int digit = DigitValue(character, base);
    if (digit < 0) {
      return std::nullopt;
    }
    // Near the limit the value sticks at the int64 maximum, and each later digit keeps it there,
    // so an overlong number yields the maximum rather than wrapping.
    value = value > (Largest - digit) / base ? Largest : value * base + digit;
  }
  return value;
}
