#include "AllocationTableScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DumpFixtures.h"
#include "DumpImage.h"

namespace {

std::vector<std::uint32_t> FirstClusters(const std::vector<DumpEntry>& entries) {
  std::vector<std::uint32_t> clusters;
  for (const auto& entry : entries) {
    clusters.push_back(entry.firstCluster);
  }
  return clusters;
}

// Runs the scan alone (no naming) over image.
std::vector<DumpEntry> Scan(const AllocationImage& image) {
  const TempDump dump(image.Bytes());
  DumpReader reader;
  reader.Open(dump.Path());
  std::vector<DumpEntry> entries;
  ScanAllocationTable(reader, AllocationTableGeometry(), image.FatOffset(), entries);
  return entries;
}

TEST(AllocationTableScanTest, ListsOneNamedLinePerRunAndTheRunInProgress) {
  AllocationImage image;
  image.SetEntries(0, {0x0FFFFFF8, 0x0FFFFFFF, 3, 4, 0x0FFFFFFF});
  const TempDump dump(image.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  const std::vector<std::string> expected = {
      "[ 000000 - 00143000 ] - 0001-Outros.bin", "[ 000001 - 00143400 ] - 0002-Outros.bin",
      "[ 000002 - 00143900 ] - 0003-Outros.bin",  // cluster 1 crosses a page end
      "[ 000005 - 00144600 ] - 0004-Outros.bin",  // the run in progress when the scan stops
  };
  EXPECT_EQ(dumpImage.ListLines(), expected);
  EXPECT_EQ(dumpImage.Entries()[2].fileOffset, 0x143900);
  EXPECT_EQ(dumpImage.Entries()[3].position, 4);
}

TEST(AllocationTableScanTest, OnlyTheLowTwentyFourBitsDecideTheEndOfARun) {
  AllocationImage image;
  image.SetEntries(0, {0xFFFFEF, 0xFFFFF0, 0x10FFFFF5, 0x01000005, 0, 0x0FFFFFFF});
  EXPECT_EQ(FirstClusters(Scan(image)), (std::vector<std::uint32_t>{0, 2, 3, 6}));
}

TEST(AllocationTableScanTest, ReadsExactlyTheEntriesOfItsExtent) {
  struct ExtentCase {
    std::uint16_t reservedSectors;  // with one byte per sector: the table's data offset
    std::int64_t firstRead;
    std::uint32_t entries;  // entries the scan examines
  };
  constexpr ExtentCase cases[] = {
      {571, 1989, 434 + 237 * 448},  // 238 reads
      {572, 1988, 433 + 238 * 448},  // 239 reads
      {512, 2048, 238 * 448},        // 238 reads from a page start
      {16384, 512, 64 + 238 * 448},  // the usual table offset: 239 reads
  };
  for (const auto& c : cases) {
    AllocationImage image;
    image.SetBootField(11, 2, 1);
    image.SetBootField(14, 2, c.reservedSectors);
    ASSERT_EQ(BytesToPageEnd(image.FatOffset(), 2048), c.firstRead);
    // The last entry examined ends a run; the one after it would end another if it were read.
    image.SetScannedEntry(c.entries - 1, 0x0FFFFFFF);
    image.SetScannedEntry(c.entries, 0x0FFFFFFF);
    EXPECT_EQ(FirstClusters(Scan(image)), (std::vector<std::uint32_t>{0, c.entries}))
        << c.reservedSectors;
  }
}

TEST(AllocationTableScanTest, FindsARunEndWhereverItFallsInAPageOrBetweenReads) {
  // Entries are checked many at a time; an end at any place in a group, a page or a chunk of
  // pages read together still ends its run there.
  constexpr std::uint32_t ends[] = {1,   62,  63,  64,   65,   127,  447,  448,
                                    449, 895, 896, 7167, 7168, 7615, 7616, 20000};
  for (const std::uint32_t end : ends) {
    AllocationImage image;
    image.SetBootField(11, 2, 1);
    image.SetBootField(14, 2, 512);  // the table starts a page: 448 entries a read
    image.SetScannedEntry(end, 0x0FFFFFFF);
    EXPECT_EQ(FirstClusters(Scan(image)), (std::vector<std::uint32_t>{0, end + 1})) << end;
  }
}

TEST(AllocationTableScanTest, ADumpEndingInsideTheExtentListsOnlyWhatItHolds) {
  AllocationImage image;
  image.SetEntries(0, {0x0FFFFFF8, 0x0FFFFFFF});
  image.SetEntry(30, 0x0FFFFFFF);         // beyond the end of the dump below
  image.Resize(image.FatOffset() + 102);  // 25 whole entries and half of one
  EXPECT_EQ(FirstClusters(Scan(image)), (std::vector<std::uint32_t>{0, 1, 2}));

  image.Resize(image.FatOffset());  // no entry at all: no line
  EXPECT_TRUE(Scan(image).empty());
}

TEST(AllocationTableScanTest, NamingReadsTheHeadOfEachRunAndZeroBeyondTheDump) {
  AllocationImage image;
  image.SetEntries(0, {0x0FFFFFF8, 0x0FFFFFFF, 3, 4, 0x0FFFFFFF});
  image.WriteCluster(0, BytesOf("BM"));
  image.WriteCluster(1, std::vector<std::uint8_t>{0x1F, 0x8B});
  image.Resize(image.ClusterFileOffset(1) + 10);  // the gzip header's flags are not in the dump
  const TempDump dump(image.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  std::vector<std::string> names;
  for (const auto& entry : dumpImage.Entries()) {
    EXPECT_TRUE(entry.named);
    names.push_back(entry.name);
  }
  // Bytes beyond the dump read as zero: a gzip header that stores no name.
  EXPECT_EQ(names, (std::vector<std::string>{"0001-Arquivo.bmp", "0002-Outros.bin.gz",
                                             "0003-Outros.bin", "0004-Outros.bin"}));
}

TEST(AllocationTableScanTest, UnnamedEntriesShowTheBareChainLine) {
  DumpEntry entry;
  entry.firstCluster = 0x2F;
  entry.fileOffset = 0x1234;
  EXPECT_EQ(entry.LineText(), "[ 00002F - 00001234 ]");
  entry.named = true;
  entry.name = "System.ini";
  EXPECT_EQ(entry.LineText(), "[ 00002F - 00001234 ] - System.ini");
  EXPECT_EQ(entry.LineText().find("System.ini"), 24u);  // the name starts at character 25
  EXPECT_EQ(entry.KeyText(), "00002F");
}

}  // namespace
