/*
 * Records, applies and undoes byte writes on a MemoryStream for the hex view's undo history.
 */
#include "ByteChange.h"

#include <algorithm>
#include <utility>

ByteChange ByteChange::Writing(const MemoryStream& stream, std::int64_t offset,
                               std::vector<std::uint8_t> bytes) {
  const auto data = stream.Bytes();
  const std::int64_t size = stream.Size();
  // Only bytes already in the stream are saved. With size 10, four bytes written at 8 save bytes 8
  // and 9. Revert writes those two back, and SetSize cuts off the two that were appended.
  const std::int64_t coveredEnd = std::min<std::int64_t>(offset + std::ssize(bytes), size);
  ByteChange change;
  change.offset = offset;
  if (offset < coveredEnd) {
    change.before.assign(data.begin() + offset, data.begin() + coveredEnd);
  }
  change.after = std::move(bytes);
  change.sizeBefore = size;
  return change;
}

void ByteChange::Apply(MemoryStream& stream) const {
  stream.WriteAt(offset, after);
}

void ByteChange::Revert(MemoryStream& stream) const {
  stream.WriteAt(offset, before);
  stream.SetSize(sizeBefore);
}

void ByteChange::Absorb(const ByteChange& later) {
  after = later.after;
}
