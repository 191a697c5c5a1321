#include "PageGeometry.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct OffsetCase {
  std::int64_t input;
  std::int64_t expected;
};

TEST(PageGeometryTest, DataToFileOffsetStepsOverTheSpareRuns) {
  const PageGeometry geometry = AllocationTableGeometry();
  constexpr OffsetCase cases[] = {
      {0, 187648},               // the boot sector, byte 1280 of page 91's data run
      {511, 188159},             // last data byte of page 91
      {512, 188416},             // first byte of page 92
      {2304, 190464},            // first byte of page 93
      {993280, 1323008},         // cluster 0, the start of page 646
      {993280 + 1024, 1324032},  // cluster 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geometry.DataToFileOffset(c.input, 2048), c.expected) << c.input;
  }
}

TEST(PageGeometryTest, DataToFileOffsetDoesNotWrapLargeOffsets) {
  // A cluster number from a damaged table lies far beyond any dump instead of wrapping.
  const PageGeometry geometry = AllocationTableGeometry();
  const std::int64_t offset = 993280 + std::int64_t{0xFFFFEF} * 1024;
  EXPECT_GT(geometry.DataToFileOffset(offset, 2048), offset);
}

TEST(PageGeometryTest, AdvanceFileOffsetWithTheDirectoryGeometry) {
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
  EXPECT_EQ(geometry.AdvanceFileOffset(15282, 1000), 16282);  // no page end crossed
  EXPECT_EQ(geometry.AdvanceFileOffset(15282, 1300), 16902);  // one spare run crossed
  EXPECT_EQ(geometry.AdvanceFileOffset(15282, 256), 15538);
  EXPECT_EQ(geometry.AdvanceFileOffset(15282, 4096), 20018);  // two spare runs crossed
  EXPECT_EQ(geometry.AdvanceFileOffset(15282, 0), 15282);
}

TEST(PageGeometryTest, DataBytesBeforeTheEndCountOnlyDataRuns) {
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());  // 2112/1792
  struct HeldCase {
    std::int64_t fileOffset;
    std::int64_t count;
    std::int64_t end;
    std::int64_t held;
  };
  constexpr HeldCase cases[] = {
      {15282, 100, 1 << 20, 100},        // wholly inside the dump
      {15282, 100, 15282, 0},            // starts at the end
      {15282, 100, 15300, 18},           // the end cuts the stretch
      {16500, 200, 16576, 76},           // 76 bytes are left in the data run, then a spare run
      {16500, 200, 16700, 76},           // ... an end inside the spare run adds nothing
      {16500, 200, 16896 + 10, 86},      // ... an end inside the next data run adds its bytes
      {16500, 200, 1 << 20, 200},        //
      {5000000, 10, 1 << 20, 0},         // starts past the end
      {15282, 0xFFFFFFFF, 20000, 4078},  // a record that claims far more than the dump holds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geometry.DataBytesBefore(c.fileOffset, c.count, c.end), c.held)
        << c.fileOffset << "+" << c.count << " before " << c.end;
  }
}

TEST(PageGeometryTest, DataPositionsStepOverSpareRuns) {
  const PageGeometry geometry = AllocationTableGeometry();  // 2048/1792
  struct PositionCase {
    std::int64_t fileOffset;
    std::int64_t count;
    std::int64_t position;  // DataPositionAfter(fileOffset, count)
    std::int64_t before;    // DataBefore(fileOffset)
  };
  constexpr PositionCase cases[] = {
      {0, 0, 0, 0},
      {100, 1000, 1100, 100},                   // inside one data run
      {1000, 792, 2048, 1000},                  // ends just at the data run's end: the next page
      {1000, 793, 2049, 1000},                  //
      {1791, 1, 2048, 1791},                    // the last data byte of a page
      {1792, 0, 2048, 1792},                    // in a spare run: the next page's first data byte
      {2047, 1, 2049, 1792},                    //
      {4096 + 10, 3584, 8192 + 10, 3584 + 10},  // two whole data runs later
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geometry.DataPositionAfter(c.fileOffset, c.count), c.position)
        << c.fileOffset << "+" << c.count;
    EXPECT_EQ(geometry.DataBefore(c.fileOffset), c.before) << c.fileOffset;
  }
  EXPECT_EQ(geometry.DataPosition(1791), 1791);
  EXPECT_EQ(geometry.DataPosition(1792), 2048);
  EXPECT_EQ(geometry.ClusterFileOffset(0), 1323008);  // DataToFileOffset(993280, 2048)
  EXPECT_EQ(geometry.ClusterFileOffset(1), 1324032);
}

TEST(PageGeometryTest, DirectoryGeometryKeepsTheFieldsItNeverReads) {
  PageGeometry previous = AllocationTableGeometry();
  previous.DataAreaStart = 1234;
  const PageGeometry geometry = DirectoryTableGeometry(previous);
  EXPECT_EQ(geometry.DataAreaStart, 1234);
  EXPECT_EQ(geometry.BootSectorOffset, 187648);
  EXPECT_EQ(geometry.PageSize, 2112);
  EXPECT_EQ(geometry.PageSpareSize, 320);
  EXPECT_EQ(geometry.PageDataSize + geometry.PageSpareSize, geometry.PageSize);
}

TEST(PageGeometryTest, BytesToPageEndCountsTheRestOfThePageWithItsSpareRun) {
  EXPECT_EQ(BytesToPageEnd(187648, 2048), 768);
  EXPECT_EQ(BytesToPageEnd(188416, 2048), 2048);
  EXPECT_EQ(BytesToPageEnd(188415, 2048), 1);
}

TEST(PageGeometryTest, CopyFromBufferNeverReadsPastTheBuffer) {
  const std::array<std::uint8_t, 4> buffer = {1, 2, 3, 4};
  std::array<std::uint8_t, 4> destination{};
  CopyFromBuffer(destination, buffer, 2);
  EXPECT_EQ(destination, (std::array<std::uint8_t, 4>{3, 4, 0, 0}));
  destination.fill(9);
  CopyFromBuffer(destination, buffer, 100);
  EXPECT_EQ(destination, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(LittleEndianAt(buffer, 0, 4), 0x04030201u);
  EXPECT_EQ(LittleEndianAt(buffer, 3, 2), 0x04u);
}

}  // namespace
