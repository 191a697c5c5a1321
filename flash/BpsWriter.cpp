/*
 * Encodes a BPS patch into a buffer that goes to the sink in 64 KiB pieces. The constructor writes
 * the header, action calls append actions in target order, and Finish, called last and once,
 * appends the CRCs. Flush keeps the patch CRC over exactly the bytes handed over so far.
 */
#include "BpsWriter.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;
constexpr std::uint8_t kMagic[] = {'B', 'P', 'S', '1'};

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(::crc32_z(crc, bytes.data(), bytes.size()));
}

BpsWriter::BpsWriter(PatchSink sink, std::int64_t sourceSize, std::int64_t targetSize)
    : sink_(std::move(sink)) {
  buffer_.reserve(kFlushSize + 16);
  for (const std::uint8_t byte : kMagic) {
    Put(byte);
  }
  Number(static_cast<std::uint64_t>(sourceSize));
  Number(static_cast<std::uint64_t>(targetSize));
  Number(0);  // no metadata
}

void BpsWriter::SourceRead(std::int64_t length) {
  ActionHeader(kSourceRead, length);
}

void BpsWriter::TargetRead(std::span<const std::uint8_t> bytes) {
  ActionHeader(kTargetRead, static_cast<std::int64_t>(bytes.size()));
  while (!bytes.empty()) {
    // Fill the buffer only up to kFlushSize, so a long TargetRead passes through in 64 KiB pieces:
    // with 60 KiB buffered and 10 KiB given, 4 KiB go in, a flush follows, then the other 6 KiB.
    const std::size_t take = std::min(bytes.size(), kFlushSize - buffer_.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (buffer_.size() >= kFlushSize) {
      Flush();
    }
  }
}

void BpsWriter::SourceCopy(std::int64_t sourceOffset, std::int64_t length) {
  ActionHeader(kSourceCopy, length);
  RelativeOffset(sourceOffset, sourceRelative_);
  // The next source copy counts from where this one ends: a copy of 100 bytes at 1000 leaves the
  // base at 1100.
  sourceRelative_ += length;
}

void BpsWriter::TargetCopy(std::int64_t targetOffset, std::int64_t length) {
  ActionHeader(kTargetCopy, length);
  RelativeOffset(targetOffset, targetRelative_);
  targetRelative_ += length;
}

std::uint32_t BpsWriter::Finish(std::uint32_t sourceCrc, std::uint32_t targetCrc) {
  Word(sourceCrc);
  Word(targetCrc);
  // Flushing first makes patchCrc_ cover everything up to the target CRC; the patch CRC is then
  // written and flushed outside what it covers.
  Flush();
  const std::uint32_t patchCrc = patchCrc_;
  Word(patchCrc);
  Flush();
  return patchCrc;
}

void BpsWriter::ActionHeader(Action action, std::int64_t length) {
  // Length minus one goes above the two action bits, so length must be at least one: a TargetRead
  // of 5 gives (4 << 2) | 1 = 17.
  Number((static_cast<std::uint64_t>(length - 1) << 2) | action);
  outputOffset_ += length;
}

// A signed offset as BPS writes it: its size shifted up one bit, the sign in the low bit. The
// relative offset of the next copy of the same kind then counts from where this one ends.
void BpsWriter::RelativeOffset(std::int64_t offset, std::int64_t& from) {
  const std::int64_t relative = offset - from;
  // From a base of 100 to offset 90: relative -10 is written as (10 << 1) | 1 = 21.
  const auto size = static_cast<std::uint64_t>(relative < 0 ? -relative : relative);
  Number((size << 1) | (relative < 0 ? 1u : 0u));
  from = offset;
}

// Low seven bits first; each byte but the last has its high bit clear and one is taken off after
// it, so 128 is written as 0x00 then 0x80.
void BpsWriter::Number(std::uint64_t value) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      Put(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    Put(low);
    --value;
  }
}

// Least significant byte first.
void BpsWriter::Word(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    Put(static_cast<std::uint8_t>(value >> shift));
  }
}

void BpsWriter::Put(std::uint8_t byte) {
  buffer_.push_back(byte);
  if (buffer_.size() >= kFlushSize) {
    Flush();
  }
}

void BpsWriter::Flush() {
  if (buffer_.empty()) {
    return;
  }
  sink_(buffer_);
  patchCrc_ = Crc32(patchCrc_, buffer_);
  flushed_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
}
