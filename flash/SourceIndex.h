#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ByteSource.h"

// A rolling hash of the last 64 bytes added (the "gear" hash): each byte shifts the value one bit
// up and adds a random word for the byte, so a byte's part has left the value 64 bytes later.
// Equal runs of 64 bytes give equal values wherever they stand.
class GearHash {
 public:
  static constexpr int Window = 64;

  void Add(std::uint8_t byte) { value_ = (value_ << 1) + kGear[byte]; }
  std::uint64_t Value() const { return value_; }

 private:
  static const std::array<std::uint64_t, 256> kGear;
  std::uint64_t value_ = 0;
};

// Where runs of a patch's source stand, to find data that moved: the places whose preceding 64
// bytes hash to a value with its top bits clear (on average one place in Spacing()), chosen by
// content, so the same bytes are chosen in the target wherever they moved to. The spacing grows
// with the source so that the index stays below a fixed size (16 MiB); reading the source for it
// also gives the source's CRC32.
class SourceIndex {
 public:
  // Reads the whole source once; progress gets the bytes read so far.
  SourceIndex(const ByteSource& source, const std::function<void(std::int64_t)>& progress);

  std::uint32_t Crc() const { return crc_; }
  std::int64_t Spacing() const { return std::int64_t{1} << spacingBits_; }

  // Whether the place after bytes whose hash is this is one the index chooses.
  bool IsAnchor(std::uint64_t hash) const { return (hash & anchorMask_) == 0; }
  // The source offset of the first chosen place whose preceding 64 bytes hash to this.
  std::optional<std::int64_t> Find(std::uint64_t hash) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::int64_t offset = -1;  // -1: empty
  };

  void Insert(std::uint64_t hash, std::int64_t offset);
  std::size_t SlotOf(std::uint64_t hash) const;

  int spacingBits_ = 0;
  std::uint64_t anchorMask_ = 0;
  int slotBits_ = 0;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::uint32_t crc_ = 0;
};
