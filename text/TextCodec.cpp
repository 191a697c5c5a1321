/*
 * Gives codecs a default SearchSteps, one step per character as EncodeCharacter writes it, and
 * ConnectedSteps, which every SearchSteps passes its step graph through. ConnectedSteps cuts the
 * graph down to chains from offset 0 to the end, or clears it and records where writing stops.
 */
#include "TextCodec.h"

#include "Utf8Text.h"

TextSearchSteps TextCodec::SearchSteps(std::string_view text) const {
  if (!IsUtf8(text)) {
    // Text that is not UTF-8 gets one empty list per offset and stops at offset 0.
    return {std::vector<std::vector<ByteStep>>(text.size() + 1), 0};
  }
  std::vector<std::vector<ByteStep>> steps(text.size() + 1);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text[at]);
    std::vector<std::uint8_t> bytes = EncodeCharacter(text.substr(at, length));
    // A character the codec cannot write gets no step, and ConnectedSteps reports that gap.
    if (!bytes.empty()) {
      steps[at].push_back({std::move(bytes), at + length});
    }
    at += length;
  }
  return ConnectedSteps(std::move(steps));
}

TextSearchSteps ConnectedSteps(std::vector<std::vector<ByteStep>> steps) {
  const std::size_t end = steps.size() - 1;
  // Forwards: the offsets a chain from 0 reaches. Steps always lead to a later offset.
  std::vector<bool> reached(steps.size(), false);
  reached[0] = true;
  std::size_t furthest = 0;
  for (std::size_t at = 0; at < end; ++at) {
    if (!reached[at]) {
      continue;
    }
    // Example: for "ab" with b unwritable, only offsets 0 and 1 are reached, so furthest = 1
    // becomes unwritable.
    furthest = at;
    for (const ByteStep& step : steps[at]) {
      reached[step.next] = true;
    }
  }
  // Backwards: the offsets from which a chain reaches the end.
  std::vector<bool> finishes(steps.size(), false);
  finishes[end] = true;
  for (std::size_t at = end; at-- > 0;) {
    // Offsets run downwards, so finishes[step.next] is already final when it is read.
    std::erase_if(steps[at], [&](const ByteStep& step) { return !finishes[step.next]; });
    finishes[at] = !steps[at].empty();
  }
  TextSearchSteps result;
  if (!reached[end]) {
    result.unwritable = furthest;
    for (auto& list : steps) {
      list.clear();
    }
  } else {
    for (std::size_t at = 0; at < end; ++at) {
      if (!reached[at]) {
        steps[at].clear();
      }
    }
  }
  result.steps = std::move(steps);
  return result;
}
