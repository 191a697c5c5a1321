#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Receives the bytes of a patch in order, in pieces.
using PatchSink = std::function<void(std::span<const std::uint8_t>)>;

// Writes a BPS patch (the format ROM hackers share): "BPS1", the source and target sizes and an
// empty metadata block, the actions that build the target from its first byte to its last, then
// the CRC32 of the source, of the target and of the patch before it. Numbers are BPS's variable
// length numbers: 7 bits a byte, the last byte marked by its high bit, one taken off after each
// byte so that every number has one spelling. The writer keeps the source and target offsets that
// the copy actions count from, so callers give absolute offsets.
class BpsWriter {
 public:
  // Writes the header.
  BpsWriter(PatchSink sink, std::int64_t sourceSize, std::int64_t targetSize);

  // The next length bytes of the target are the source's bytes at the same offset.
  void SourceRead(std::int64_t length);
  // The next bytes of the target are these, carried in the patch.
  void TargetRead(std::span<const std::uint8_t> bytes);
  // The next length bytes of the target are the source's from sourceOffset on.
  void SourceCopy(std::int64_t sourceOffset, std::int64_t length);
  // The next length bytes of the target repeat its own from targetOffset on, one byte at a time,
  // so a copy may overlap what it writes (targetOffset one before the output repeats a byte).
  void TargetCopy(std::int64_t targetOffset, std::int64_t length);

  // Ends the patch with the three CRC32s and hands over the last bytes; returns the patch's CRC.
  std::uint32_t Finish(std::uint32_t sourceCrc, std::uint32_t targetCrc);

  std::int64_t OutputOffset() const { return outputOffset_; }
  std::int64_t PatchSize() const { return flushed_ + static_cast<std::int64_t>(buffer_.size()); }

 private:
  enum Action : std::uint64_t {
    kSourceRead = 0,
    kTargetRead = 1,
    kSourceCopy = 2,
    kTargetCopy = 3
  };

  void ActionHeader(Action action, std::int64_t length);
  void RelativeOffset(std::int64_t offset, std::int64_t& from);
  void Number(std::uint64_t value);
  void Word(std::uint32_t value);
  void Put(std::uint8_t byte);
  void Flush();

  PatchSink sink_;
  std::vector<std::uint8_t> buffer_;
  std::uint32_t patchCrc_ = 0;  // of the bytes handed over so far
  std::int64_t flushed_ = 0;
  std::int64_t outputOffset_ = 0;
  std::int64_t sourceRelative_ = 0;
  std::int64_t targetRelative_ = 0;
};

// CRC32 (zlib's) of bytes, continuing from crc.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);
