#include "VolumeBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "DumpFixtures.h"

namespace {

// An allocation-table dump whose volume (the data stream from the boot sector on) holds a
// pattern that differs from byte to byte, cut in the middle of a data run.
class PatternVolume {
 public:
  PatternVolume() : image_(2048, 1792, 250 * 2048 + 700) {
    std::vector<std::uint8_t> volume(300000);
    for (std::size_t i = 0; i < volume.size(); ++i) {
      volume[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
    }
    image_.WriteData(AllocationImage::BootSectorOffset, volume);
    while (FileOffsetOf(held_) < static_cast<std::int64_t>(image_.Bytes().size())) {
      ++held_;
    }
  }

  const std::vector<std::uint8_t>& Bytes() const { return image_.Bytes(); }
  std::int64_t Held() const { return held_; }

  // The count volume bytes from offset on as the dump holds them, zeros past its end; a read
  // from before the volume's start gives nothing.
  std::vector<std::uint8_t> Expected(std::int64_t offset, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count, 0);
    for (std::size_t i = 0; i < count && offset >= 0; ++i) {
      const std::int64_t at = offset + static_cast<std::int64_t>(i);
      if (at < held_) {
        bytes[i] = image_.Bytes()[static_cast<std::size_t>(FileOffsetOf(at))];
      }
    }
    return bytes;
  }

 private:
  std::int64_t FileOffsetOf(std::int64_t volumeOffset) const {
    return image_.FileOffsetOf(image_.StreamOffsetOf(AllocationImage::BootSectorOffset) +
                               volumeOffset);
  }

  PagedImage image_;
  std::int64_t held_ = 0;
};

// The small reads of a tree walk come from a window read at once: in any order, and at the end
// of the dump, they must deliver what a read straight from the dump delivers.
TEST(VolumeBytesTest, PagedReadsGiveTheVolumeBytesWhicheverWayTheyAreServed) {
  const PatternVolume volume;
  const TempDump file(volume.Bytes());
  DumpReader reader;
  reader.Open(file.Path());
  PagedVolumeBytes bytes(reader, AllocationTableGeometry());
  EXPECT_EQ(bytes.Size(), volume.Held());

  constexpr auto kWindow = static_cast<std::int64_t>(PagedVolumeBytes::WindowSize);
  const std::int64_t end = volume.Held();
  struct ReadCase {
    std::int64_t offset;
    std::size_t count;
  };
  const ReadCase reads[] = {
      {0, 4},                   // fills the window
      {100, 1024},              // inside it
      {kWindow - 2, 4},         // across its end: read again from there
      {10, 4},                  // before it
      {5000, 70000},            // larger than the window: straight from the dump
      {end - 10, 100},          // the dump ends inside the read
      {end - 5, 4},             // ... and inside the window read there
      {end + 2, 4},             // ... which holds nothing past it
      {end + 3 * kWindow, 16},  //
      {-1, 4},                  //
      {kWindow * 3 + 7, 1},     //
  };
  for (const auto& read : reads) {
    std::vector<std::uint8_t> out(read.count, 0xEE);
    const std::vector<std::uint8_t> expected = volume.Expected(read.offset, read.count);
    const auto held =
        std::clamp<std::int64_t>(end - read.offset, 0, static_cast<std::int64_t>(read.count));
    EXPECT_EQ(bytes.Read(read.offset, out), static_cast<std::size_t>(read.offset < 0 ? 0 : held))
        << read.offset;
    EXPECT_TRUE(out == expected) << read.offset << "+" << read.count;
  }
}

}  // namespace
