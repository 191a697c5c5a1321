#include "SampleDumps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SampleDumps::Bytes;

std::uint32_t Little32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The samples are laid out at the fixed places the firmware uses, independently of the engine
// that reads them.
TEST(SampleDumps, AllocationTableSampleSitsAtTheFirmwarePlaces) {
  const Bytes dump = SampleDumps::MakeSampleFatDump();
  ASSERT_EQ(dump.size() % 2048, 0u);
  // Boot sector at 187648: 512 bytes per sector, 2 per cluster, 32 reserved, signature 0x29.
  EXPECT_EQ(dump[187648 + 11] | dump[187648 + 12] << 8, 512);
  EXPECT_EQ(dump[187648 + 13], 2);
  EXPECT_EQ(dump[187648 + 14], 32);
  EXPECT_EQ(dump[187648 + 66], 0x29);
  // The table starts at 206336 with the two reserved entries and the first file's chain.
  EXPECT_EQ(SampleDumps::FatFileOffset(), 206336);
  EXPECT_EQ(Little32(dump, 206336), 0x0FFFFFF8u);
  EXPECT_EQ(Little32(dump, 206340), 0x0FFFFFFFu);
  // A first read of 512 bytes: 239 reads, 64 + 238 x 448 entries.
  EXPECT_EQ(SampleDumps::ScanEntryCount(206336), 64 + 238 * 448);
  // Cluster 2 starts at 0x143900 (cluster 1 crosses a page end) with the first sample file.
  const auto entries = SampleDumps::SampleFatEntries();
  EXPECT_EQ(entries.front().position, 3);
  EXPECT_TRUE(std::equal(entries.front().content.begin(), entries.front().content.begin() + 16,
                         dump.begin() + 0x143900));
  // Spare bytes are no data: they differ from the erased flash around them.
  EXPECT_NE(dump[2048 - 256], 0xFF);
}

TEST(SampleDumps, DirectoryTableSampleStartsItsDataAt15282) {
  const Bytes dump = SampleDumps::MakeSampleTitanDump();
  EXPECT_EQ(std::string(dump.begin(), dump.begin() + 17), "TITAN FILE SYSTEM");
  EXPECT_EQ(std::string(dump.begin() + 18, dump.begin() + 26), "boot.bin");
  EXPECT_EQ(Little32(dump, 18 + 28), 3000u);
  const auto entries = SampleDumps::SampleTitanEntries();
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_TRUE(std::equal(entries[0].content.begin(), entries[0].content.begin() + 32,
                         dump.begin() + 15282));
}

TEST(SampleDumps, GzipStoresItsNameAtByteTen) {
  const Bytes content = {1, 2, 3};
  const Bytes gzip = SampleDumps::MakeGzip("domino.bms", content);
  EXPECT_EQ(gzip[0], 0x1F);
  EXPECT_EQ(gzip[1], 0x8B);
  EXPECT_EQ(std::string(gzip.begin() + 10, gzip.begin() + 20), "domino.bms");
  EXPECT_EQ(gzip[20], 0);
  EXPECT_EQ(Little32(gzip, gzip.size() - 8), 0x55BC801Du);  // CRC-32 of 01 02 03
  EXPECT_EQ(SampleDumps::DominoGzip()[SampleDumps::kDominoFixOffset], 146);
}

}  // namespace
