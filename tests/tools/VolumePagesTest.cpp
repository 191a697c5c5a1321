#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SampleDumps.h"

namespace {

namespace fs = std::filesystem;
using SampleDumps::Bytes;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A plain volume laid into pages keeps every byte at the place the firmware's layout gives it,
// checked here with plain arithmetic rather than with the engine that reads it.
TEST(VolumePages, APlainVolumeLandsFromTheBootSectorOn) {
  const fs::path folder = fs::path(testing::TempDir()) / ("pages-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  Bytes volume(5000);
  for (std::size_t i = 0; i < volume.size(); ++i) {
    volume[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  SampleDumps::WriteDump((folder / "volume.img").string(), volume);
  SampleDumps::LayVolumeIntoPages((folder / "volume.img").string(), (folder / "dump.bin").string());
  const Bytes dump = ReadAll(folder / "dump.bin");
  fs::remove_all(folder);

  // 91 pages and 1280 bytes of data come before the boot sector; the volume fills the rest of
  // page 91's data run (512 bytes), then 1792 bytes of each page after it.
  constexpr std::size_t kBootDataOffset = 91 * 1792 + 1280;
  const std::size_t pages = (kBootDataOffset + volume.size() + 1791) / 1792;
  ASSERT_EQ(dump.size(), pages * 2048);
  const auto fileOffset = [](std::size_t volumeOffset) {
    const std::size_t data = kBootDataOffset + volumeOffset;
    return data / 1792 * 2048 + data % 1792;
  };
  EXPECT_EQ(fileOffset(0), 187648u);
  EXPECT_EQ(fileOffset(512), 188416u);  // the first byte of page 92
  for (std::size_t i = 0; i < volume.size(); ++i) {
    ASSERT_EQ(dump[fileOffset(i)], volume[i]) << i;
  }
  EXPECT_EQ(dump[0], 0xFF);  // erased flash before the boot sector
  EXPECT_EQ(dump[187647], 0xFF);
  EXPECT_EQ(dump[fileOffset(4999) + 1], 0xFF);  // and after the volume
  EXPECT_NE(dump[91 * 2048 + 1792], 0xFF);      // spare bytes are neither
  EXPECT_NE(dump[91 * 2048 + 1792], dump[92 * 2048 + 1792]);
}

}  // namespace
