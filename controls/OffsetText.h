#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The offset typed into the hex view's go-to dialog: hexadecimal as 1A2B, 0x1A2B or $1A2B, decimal
// as #6699, with spaces around it allowed. Nothing when the text is no such number. A number too
// large for 63 bits reads as the largest one, which lies past the end of any data.
std::optional<std::int64_t> ParseOffsetText(std::string_view text);
