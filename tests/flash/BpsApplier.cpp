/*
 * Applies a BPS patch to a source buffer as an independent check on the patch writer. ApplyBps
 * first checks the magic and all three CRC32s. PatchReader then walks the body between the
 * four-byte magic and the twelve-byte footer: it decodes the sizes, skips the metadata and replays
 * actions until the body ends. Every bound is tested before a byte is read or copied, and any
 * fault throws std::runtime_error with its message.
 */
#include "BpsApplier.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

// The footer holds three little-endian CRC32s: the source's, the target's, then the patch's own.
constexpr std::size_t kFooterSize = 12;

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

class PatchReader {
 public:
  explicit PatchReader(std::span<const std::uint8_t> body) : body_(body) {}

  std::uint8_t Byte() {
    if (position_ >= body_.size()) {
      throw std::runtime_error("the patch ends inside an action");
    }
    return body_[position_++];
  }

  // A number: 7 bits a byte, low bits first, the last byte marked by its high bit, and one more
  // of each further byte's weight added, so every number has one spelling.
  std::uint64_t Number() {
    std::uint64_t value = 0;
    std::uint64_t weight = 1;
    for (;;) {
      const std::uint8_t byte = Byte();
      value += (byte & 0x7F) * weight;
      if ((byte & 0x80) != 0) {
        return value;
      }
      weight <<= 7;
      // Adding the new weight gives each number a single spelling: 0x00 0x80 decodes as 0, then
      // 128 + 0 = 128, while 0x80 alone is 0.
      value += weight;
    }
  }

  std::int64_t SignedNumber() {
    const std::uint64_t value = Number();
    // The low bit is the sign and the rest is the size, so 7 decodes to -3 and 6 to 3.
    const auto size = static_cast<std::int64_t>(value >> 1);
    return (value & 1) != 0 ? -size : size;
  }

  bool AtEnd() const { return position_ == body_.size(); }

 private:
  std::span<const std::uint8_t> body_;
  std::size_t position_ = 0;
};

std::uint32_t Word(std::span<const std::uint8_t> bytes) {
  // Assembles the four bytes little-endian, so 01 00 00 00 gives 1.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void Require(bool condition, const std::string& fault) {
  if (!condition) {
    throw std::runtime_error(fault);
  }
}

}  // namespace

std::vector<std::uint8_t> ApplyBps(std::span<const std::uint8_t> source,
                                   std::span<const std::uint8_t> patch) {
  Require(patch.size() >= 4 + kFooterSize, "the patch is too short");
  Require(patch[0] == 'B' && patch[1] == 'P' && patch[2] == 'S' && patch[3] == '1',
          "the patch does not start with BPS1");
  const std::span<const std::uint8_t> footer = patch.last(kFooterSize);
  // The patch CRC covers every byte before itself, the other two CRCs included.
  Require(Word(footer.subspan(8)) == Crc(patch.first(patch.size() - 4)),
          "the patch's own CRC32 does not match");
  Require(Word(footer) == Crc(source), "the source's CRC32 does not match");

  // The body runs from after the magic to the start of the footer.
  PatchReader reader(patch.subspan(4, patch.size() - 4 - kFooterSize));
  Require(reader.Number() == source.size(), "the source size does not match");
  const std::uint64_t targetSize = reader.Number();
  const std::uint64_t metadataSize = reader.Number();
  for (std::uint64_t i = 0; i < metadataSize; ++i) {
    reader.Byte();
  }

  std::vector<std::uint8_t> target;
  std::int64_t sourceRelative = 0;
  std::int64_t targetRelative = 0;
  while (!reader.AtEnd()) {
    const std::uint64_t header = reader.Number();
    // The low two bits choose the action and the rest hold the length minus one, so header 9 is a
    // TargetRead of 3 bytes.
    const std::uint64_t length = (header >> 2) + 1;
    Require(target.size() + length <= targetSize, "an action runs past the target's size");
    switch (header & 3) {
      case 0:  // SourceRead
        Require(target.size() + length <= source.size(), "a SourceRead runs past the source");
        for (std::uint64_t i = 0; i < length; ++i) {
          // SourceRead copies from the source at the target's current length, the same offset in
          // both.
          target.push_back(source[target.size()]);
        }
        break;
      case 1:  // TargetRead
        for (std::uint64_t i = 0; i < length; ++i) {
          target.push_back(reader.Byte());
        }
        break;
      case 2:  // SourceCopy
        // Copy offsets count from where the last copy of the same kind ended, and they persist
        // across actions.
        sourceRelative += reader.SignedNumber();
        Require(sourceRelative >= 0 &&
                    static_cast<std::uint64_t>(sourceRelative) + length <= source.size(),
                "a SourceCopy reads outside the source");
        for (std::uint64_t i = 0; i < length; ++i) {
          target.push_back(source[static_cast<std::size_t>(sourceRelative++)]);
        }
        break;
      case 3:  // TargetCopy: byte by byte, so it may read what it has just written
        targetRelative += reader.SignedNumber();
        for (std::uint64_t i = 0; i < length; ++i) {
          // The bound is checked per byte because the written part grows during the copy: an
          // offset one behind the end repeats the last byte length times.
          Require(targetRelative >= 0 && static_cast<std::uint64_t>(targetRelative) < target.size(),
                  "a TargetCopy reads outside what is written");
          target.push_back(target[static_cast<std::size_t>(targetRelative++)]);
        }
        break;
    }
  }
  Require(target.size() == targetSize, "the actions end before the target's size");
  Require(Word(footer.subspan(4)) == Crc(target), "the target's CRC32 does not match");
  return target;
}
