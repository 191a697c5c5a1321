/*
 * Looks for text in raw data through a TextFind built from the byte sequences the codec gives for
 * the text. Each search wraps around the data's ends.
 */
#include "TextCodecSearch.h"

#include <limits>

std::optional<TextCodecSearch> TextCodecSearch::For(const TextCodec& codec, std::string_view utf8) {
  const TextSearchSteps steps = codec.SearchSteps(utf8);
  if (utf8.empty() || steps.unwritable) {
    return std::nullopt;
  }
  return TextCodecSearch(steps);
}

std::optional<SearchHit> TextCodecSearch::Next(std::span<const std::uint8_t> data,
                                               std::int64_t from) const {
  // The first pass covers from to the end. For example, with from = 100, a match at 40 is found
  // only by the wrapped pass below, which returns it with true as the hit's second field.
  if (const auto match = find_.FindForward(data, from, std::numeric_limits<std::int64_t>::max())) {
    return SearchHit{match->offset, false};
  }
  if (const auto match = find_.FindForward(data, 0, from - 1)) {
    return SearchHit{match->offset, true};
  }
  return std::nullopt;
}

std::optional<SearchHit> TextCodecSearch::Previous(std::span<const std::uint8_t> data,
                                                   std::int64_t before) const {
  // The backward search first tries the starts before `before`, then wraps to the part from
  // `before` to the end.
  if (const auto match = find_.FindBackward(data, 0, before - 1)) {
    return SearchHit{match->offset, false};
  }
  if (const auto match =
          find_.FindBackward(data, before, std::numeric_limits<std::int64_t>::max())) {
    return SearchHit{match->offset, true};
  }
  return std::nullopt;
}
