#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "HexSearch.h"
#include "TextCodec.h"
#include "TextFind.h"

// The hex view's find for quoted text while the character column reads through a codec: the
// text is looked for as every sequence of bytes the codec writes it with (a table's pairs and
// words as well as its letters), and the search wraps around the ends as the search for bytes
// does.
class TextCodecSearch {
 public:
  // Nothing when the codec cannot write the text, or the text is empty.
  static std::optional<TextCodecSearch> For(const TextCodec& codec, std::string_view utf8);

  // The first match that starts at from or after it; else, wrapping around, the first before it.
  std::optional<SearchHit> Next(std::span<const std::uint8_t> data, std::int64_t from) const;
  // The last match that starts before `before`; else, wrapping around, the last at or after it.
  std::optional<SearchHit> Previous(std::span<const std::uint8_t> data, std::int64_t before) const;

 private:
  explicit TextCodecSearch(const TextSearchSteps& steps) : find_(steps) {}

  TextFind find_;
};
