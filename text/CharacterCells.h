#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TextCodec.h"

// The hex view's character column through a codec. Each byte cell shows the first character of
// the token that starts there, and a continuation mark on the token's further bytes; a byte the
// codec does not know shows the placeholder, which the user can set.
//
// Where decoding starts: bytes only have a meaning from the start of their token, and the view
// shows a window of a stream it cannot decode from the start at every paint. Each row of
// CellRowBytes bytes is decoded from `lookback` bytes before the row's start (or from the start
// of the data), so a cell's text depends only on the data, never on which rows are on screen or
// how far the view has scrolled. The lookback is long enough for the codecs to fall into step
// with the text (a Shift-JIS pair or a table's multi-byte entry that starts before the row shows
// its continuation marks at the row's start).
inline constexpr std::size_t CellRowBytes = 16;

struct CellMarks {
  std::string continuation = "\u00B7";  // ·
  std::string unknown = ".";
  std::string lineBreak = "\u21B5";  // ↵ for a line break that has no text of its own
  std::string end = "\u25A0";        // ■ for an end token that has no text of its own
  std::size_t lookback = 64;
};

// The texts of the cells first .. first + count - 1 (as far as the data goes), one per byte.
std::vector<std::string> CellTexts(const TextCodec& codec, std::span<const std::uint8_t> data,
                                   std::size_t first, std::size_t count,
                                   const CellMarks& marks = {});
