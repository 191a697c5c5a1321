#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Names the entries of an allocation-table image from the first bytes of their content and,
// for the firmware's own files, from their position in the list.

// Bytes read from the start of every entry for naming.
inline constexpr std::size_t NamingHeadSize = 64;

// True when buffer starts at index with the bytes of signature (an empty signature matches).
bool BytesMatch(std::span<const std::uint8_t> buffer, std::size_t index,
                std::span<const std::uint8_t> signature);

// The position text: upper-case hexadecimal of position, at least 4 digits (37 gives "0025").
std::string PositionText(int position);

// The name of the entry at one-based position whose content starts with head (up to 64 bytes;
// bytes it lacks count as zero). Windows-1252. A gzip file is named by the name its header stores
// (read only when the header's name flag is set, after the extra field when there is one), up to
// the first zero byte or the end of the 64 bytes, control characters turned to '_', then ".gz";
// one that stores no name is named as unrecognised content, then ".gz".
std::string NameForContent(std::span<const std::uint8_t> head, int position);
