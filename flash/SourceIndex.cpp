#include "SourceIndex.h"

#include <algorithm>
#include <bit>
#include <span>

#include "BpsWriter.h"

namespace {

// At most this many places are kept, in at most twice as many slots of 16 bytes: 16 MiB.
constexpr std::int64_t kMaxAnchors = std::int64_t{1} << 19;
constexpr int kMaxSlotBits = 20;
constexpr int kMinSpacingBits = 6;  // one place in 64 bytes at the densest
constexpr std::size_t kReadSize = 1 << 20;

// SplitMix64: fixed, well-mixed random words from a counter.
constexpr std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

int SpacingBitsFor(std::int64_t sourceSize) {
  int bits = kMinSpacingBits;
  while ((sourceSize >> bits) > kMaxAnchors) {
    ++bits;
  }
  return bits;
}

}  // namespace

const std::array<std::uint64_t, 256> GearHash::kGear = [] {
  std::array<std::uint64_t, 256> words{};
  for (std::size_t byte = 0; byte < words.size(); ++byte) {
    words[byte] = Mix(byte);
  }
  return words;
}();

SourceIndex::SourceIndex(const ByteSource& source,
                         const std::function<void(std::int64_t)>& progress)
    : spacingBits_(SpacingBitsFor(source.size)),
      anchorMask_(~std::uint64_t{0} << (64 - spacingBits_)) {
  const std::int64_t expected = source.size >> spacingBits_;
  slotBits_ = std::clamp(static_cast<int>(std::bit_width(static_cast<std::uint64_t>(expected))) + 1,
                         4, kMaxSlotBits);
  slots_.resize(std::size_t{1} << slotBits_);

  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
      std::min<std::int64_t>(source.size, static_cast<std::int64_t>(kReadSize))));
  GearHash hash;
  for (std::int64_t offset = 0; offset < source.size;) {
    const std::span<std::uint8_t> piece = std::span(buffer).first(static_cast<std::size_t>(
        std::min<std::int64_t>(source.size - offset, static_cast<std::int64_t>(buffer.size()))));
    ReadExactly(source, offset, piece);
    crc_ = Crc32(crc_, piece);
    for (std::size_t i = 0; i < piece.size(); ++i) {
      hash.Add(piece[i]);
      if (IsAnchor(hash.Value())) {
        const std::int64_t place = offset + static_cast<std::int64_t>(i) + 1;
        if (place >= GearHash::Window && place < source.size) {
          Insert(hash.Value(), place);
        }
      }
    }
    offset += static_cast<std::int64_t>(piece.size());
    if (progress) {
      progress(offset);
    }
  }
}

std::optional<std::int64_t> SourceIndex::Find(std::uint64_t hash) const {
  for (std::size_t slot = SlotOf(hash);; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot].offset < 0) {
      return std::nullopt;
    }
    if (slots_[slot].hash == hash) {
      return slots_[slot].offset;
    }
  }
}

// The first place of a hash is kept: a run of equal bytes chooses every place in it, and one of
// them finds the run. Once half the slots are used the rest of the source goes unindexed, which
// only makes moved data there go unnoticed.
void SourceIndex::Insert(std::uint64_t hash, std::int64_t offset) {
  if (used_ >= slots_.size() / 2) {
    return;
  }
  std::size_t slot = SlotOf(hash);
  while (slots_[slot].offset >= 0) {
    if (slots_[slot].hash == hash) {
      return;
    }
    slot = (slot + 1) & (slots_.size() - 1);
  }
  slots_[slot] = {hash, offset};
  ++used_;
}

// The hashes of chosen places have their top bits clear, so the slot comes from the low bits,
// mixed.
std::size_t SourceIndex::SlotOf(std::uint64_t hash) const {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - slotBits_));
}
