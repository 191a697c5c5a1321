#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The hex view's copy and paste in its hexadecimal column, apart from any widget: bytes as the
// text a copy gives, and the text a paste takes as bytes.

// Bytes as two upper-case hexadecimal digits each, separated by single spaces ("4E 75 00 01").
std::string HexTextOf(std::span<const std::uint8_t> bytes);

// The bytes of hexadecimal text: groups of digits separated by blanks (spaces, tabs, line
// ends), each group optionally after "0x" and holding whole bytes ("DE AD BE EF", "0x12 0x34",
// "c0ffee"). Nothing for text with anything else in it, a group with an odd number of digits or
// no digit at all: a paste of such text writes no byte.
std::optional<std::vector<std::uint8_t>> ParseHexPaste(std::string_view text);
