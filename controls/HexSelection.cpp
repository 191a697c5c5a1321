/*
 * Works out the bytes a selection covers, held inside the data, and the bytes a copy takes.
 */
#include "HexSelection.h"

#include <algorithm>

std::optional<ByteRange> HexSelection::Range(std::int64_t cursorOffset, std::int64_t size) const {
  if (!anchor_) {
    return std::nullopt;
  }
  // With anchor 5 and cursor 8 in 8 bytes, the range is 5 .. 7; with both on 8, first lies above
  // last and nothing is selected.
  const ByteRange range{std::min(*anchor_, cursorOffset),
                        std::min(std::max(*anchor_, cursorOffset), size - 1)};
  if (range.first > range.last) {
    return std::nullopt;
  }
  return range;
}

std::optional<ByteRange> CopyRange(const HexSelection& selection, std::int64_t cursorOffset,
                                   std::int64_t size) {
  if (selection.Active()) {
    return selection.Range(cursorOffset, size);
  }
  if (cursorOffset < 0 || cursorOffset >= size) {
    return std::nullopt;
  }
  return ByteRange{cursorOffset, cursorOffset};
}
