#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TextCodec.h"

// The lines of the text window, "Texto": data decoded through a codec from an offset on, one
// string per line. A line break ends the line and the string goes on in the next; an end token
// shows as its bytes ("[FF]") and ends the line; a byte the codec does not know shows as "[XX]"
// and the line goes on. Each piece of a line keeps the offset of its token, so that a point of
// the line leads back to its bytes.
struct TextPiece {
  std::int64_t offset = 0;
  std::string text;  // UTF-8
  bool operator==(const TextPiece&) const = default;
};

struct TextLine {
  std::int64_t offset = 0;  // of its first token
  std::vector<TextPiece> pieces;
  std::string Text() const;
};

// How much one listing decodes, so that a window over a large stream stays quick: it stops after
// maxLines lines or maxBytes bytes, and a line of more than maxLineTokens tokens (a run of bytes
// with no line break, such as code) goes on in the next line.
struct TextListingLimits {
  std::size_t maxLines = 2000;
  std::size_t maxBytes = std::size_t{1} << 16;
  std::size_t maxLineTokens = 128;
};

std::vector<TextLine> ListText(const TextCodec& codec, std::span<const std::uint8_t> data,
                               std::int64_t from, const TextListingLimits& limits = {});
