/*
 * Converts between bytes and the hexadecimal clipboard text of the hex view. HexTextOf formats
 * bytes as text. ParseHexPaste splits text on blanks and hands each group to AppendGroup, and the
 * whole paste fails at the first bad group.
 */
#include "HexClipboardText.h"

#include "QorSysLib.h"

namespace {

constexpr std::string_view Blanks = " \t\r\n";

// One group's digits, after its "0x" if it has one, appended to bytes; false when the group
// holds anything but whole bytes.
bool AppendGroup(std::string_view group, std::vector<std::uint8_t>& bytes) {
  if (group.starts_with("0x") || group.starts_with("0X")) {
    group.remove_prefix(2);
  }
  // "ABC" fails for its odd length. "0x" on its own fails as empty once the prefix is removed.
  if (group.empty() || group.size() % 2 != 0) {
    return false;
  }
  for (std::size_t i = 0; i < group.size(); i += 2) {
    const int high = HexDigitValue(group[i]);
    const int low = HexDigitValue(group[i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    // "C0" gives 12 * 16 + 0 = 192.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

}  // namespace

std::string HexTextOf(std::span<const std::uint8_t> bytes) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) {
      text += ' ';
    }
    text += Digits[byte >> 4];
    text += Digits[byte & 0x0F];
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> ParseHexPaste(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::size_t start = text.find_first_not_of(Blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(Blanks, start);
    if (!AppendGroup(text.substr(start, end - start), bytes)) {
      return std::nullopt;
    }
    // A group that runs to the end of the text ends the loop. Otherwise the next group starts
    // after the blanks.
    start = end == std::string_view::npos ? end : text.find_first_not_of(Blanks, end);
  }
  // Text of blanks alone gives no bytes, and so no result.
  if (bytes.empty()) {
    return std::nullopt;
  }
  return bytes;
}
