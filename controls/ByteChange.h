#pragma once

#include <cstdint>
#include <vector>

#include "MemoryStream.h"

// One change of the hex view's bytes, kept so that it can be undone and done again: the bytes
// written at an offset, the bytes they covered, and the size of the stream before, which a
// change running past the end grew.
struct ByteChange {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
  std::int64_t sizeBefore = 0;

  // The change that writing bytes at offset (at most the stream's size: the append position)
  // makes to the stream as it is now.
  static ByteChange Writing(const MemoryStream& stream, std::int64_t offset,
                            std::vector<std::uint8_t> bytes);

  // Writes the new bytes; the stream's position stays.
  void Apply(MemoryStream& stream) const;
  // Puts the covered bytes back and the stream back to its old size; the position stays.
  void Revert(MemoryStream& stream) const;
  // Takes in a later change of the same bytes, so that both are undone as one: this change then
  // ends where the later one left the bytes.
  void Absorb(const ByteChange& later);
};
