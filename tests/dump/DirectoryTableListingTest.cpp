/*
 * Checks how a directory-table dump is listed. Each test builds a DirectoryImage, writes it to a
 * temporary file, opens it through DumpImage, and compares entry names, sizes, 1-based positions
 * and file offsets, or the list lines. Pages are 2112 bytes, with 1792 data bytes and 320 spare,
 * so a file that crosses a page end moves the next file further than its size.
 */
#include "DirectoryTableListing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DumpFixtures.h"
#include "DumpImage.h"

namespace {

// The temporary file is removed when dump goes out of scope on return, so every later check works
// on the dump as this DumpImage opened and holds it.
std::unique_ptr<DumpImage> OpenImage(const DirectoryImage& image) {
  const TempDump dump(image.Bytes());
  auto dumpImage = std::make_unique<DumpImage>();
  dumpImage->Open(dump.Path());
  EXPECT_TRUE(dumpImage->IsDirectoryTable());
  return dumpImage;
}

TEST(DirectoryTableListingTest, LinesCarryOffsetSizeAndTheNameAsStored) {
  DirectoryImage image;
  image.SetRecord(0, "abc", 256);
  image.SetRecord(1, "  padded name ", 4096);
  image.SetRecord(2, "third", 1);
  const auto dumpImage = OpenImage(image);
  // Values are hexadecimal. 0x3BB2 is 15282, where file data begins, and abc's 256 bytes put the
  // next entry at 15538 (0x3CB2). That offset is 754 bytes into its data run, so 4096 bytes cross
  // two 320-byte spare runs: 15538 + 4096 + 640 = 20274 (0x4F32).
  const std::vector<std::string> expected = {
      "[ 00003BB2 - 000100 ] abc",
      "[ 00003CB2 - 001000 ]   padded name ",  // blanks at both ends stay
      "[ 00004F32 - 000001 ] third",           // 4096 bytes cross two page ends
  };
  EXPECT_EQ(dumpImage->ListLines(), expected);
  EXPECT_EQ(dumpImage->Entries()[1].name, "  padded name ");
  EXPECT_EQ(dumpImage->Entries()[1].fileOffset, 15538);
}

// 15282 is 498 bytes into its data run. 1294 bytes fill that run, 1792 fill the next and 1010 land
// in a third, so the next entry starts at 15282 + 4096 + 640 = 20018.
TEST(DirectoryTableListingTest, TheFirstFileOfFourKilobytesMovesTheNextOnePastTwoSpareRuns) {
  DirectoryImage image;
  image.SetRecord(0, "big", 4096);
  image.SetRecord(1, "next", 1);
  EXPECT_EQ(OpenImage(image)->Entries()[1].fileOffset, 20018);
}

TEST(DirectoryTableListingTest, ABlankRecordEndsTheListing) {
  // An empty name and a name of blanks both end the listing, so the third record is never read.
  for (const std::string_view blank : {std::string_view(""), std::string_view("   ")}) {
    DirectoryImage image;
    image.SetRecord(0, "one", 10);
    image.SetRecord(1, blank, 10);
    image.SetRecord(2, "never read", 10);
    const auto dumpImage = OpenImage(image);
    ASSERT_EQ(dumpImage->Entries().size(), 1u) << '"' << blank << '"';
  }
}

// Record i lies at data-stream offset 18 + 32 * i. Record 55 covers 1778 to 1809 and so crosses
// the end of the first data run, while record 56 lies wholly in the next run. Positions count from
// 1.
TEST(DirectoryTableListingTest, RecordsOfTheSecondBlockComeFromTheNextDataRun) {
  DirectoryImage image;
  for (std::size_t i = 0; i < 60; ++i) {
    image.SetRecord(i, "file" + std::to_string(i + 1), 100);
  }
  const auto dumpImage = OpenImage(image);
  ASSERT_EQ(dumpImage->Entries().size(), 60u);
  EXPECT_EQ(dumpImage->Entries()[55].name, "file56");
  EXPECT_EQ(dumpImage->Entries()[56].name, "file57");
  EXPECT_EQ(dumpImage->Entries()[59].position, 60);
}

TEST(DirectoryTableListingTest, ANameFillingAllItsBytesStopsAtTheSize) {
  // The 28 name bytes hold no zero, so the name ends where the little-endian size field, 0x10 =
  // 16, begins.
  std::vector<std::uint8_t> record(32, 'N');
  record[28] = 0x10;
  record[29] = record[30] = record[31] = 0;
  DirectoryImage image;
  image.SetRecordBytes(0, record);
  const auto dumpImage = OpenImage(image);
  ASSERT_EQ(dumpImage->Entries().size(), 1u);
  EXPECT_EQ(dumpImage->Entries()[0].name, std::string(28, 'N'));
  EXPECT_EQ(dumpImage->Entries()[0].size, 16u);
}

TEST(DirectoryTableListingTest, ASizeOfSixteenMebibytesOrMoreKeepsItsFullValue) {
  DirectoryImage image;
  image.SetRecord(0, "huge", 0x1000000);
  image.SetRecord(1, "after", 1);
  const auto dumpImage = OpenImage(image);
  const DumpEntry& huge = dumpImage->Entries()[0];
  EXPECT_EQ(huge.size, 0x1000000u);
  EXPECT_EQ(huge.LineText(), "[ 00003BB2 - 1000000 ] huge");  // the field grows, never cut
  const PageGeometry geometry = dumpImage->Geometry();
  EXPECT_EQ(dumpImage->Entries()[1].fileOffset, geometry.AdvanceFileOffset(15282, 0x1000000));
}

TEST(DirectoryTableListingTest, ADirectoryRunningToTheEndOfTheFileEndsThere) {
  // At 2130 bytes the file ends right after the last 18 bytes of record 55.
  DirectoryImage image(2112 + 18);  // exactly one block of 56 records, no blank record
  for (std::size_t i = 0; i < 56; ++i) {
    image.SetRecord(i, "f" + std::to_string(i), 1);
  }
  EXPECT_EQ(OpenImage(image)->Entries().size(), 56u);

  // Record 56 covers file offsets 2130 to 2161 and record 57 starts at 2162, so only 8 bytes of
  // record 57, all of them name, fit in the 2170-byte file.
  DirectoryImage cut(2112 + 18 + 40);  // record 58 only partly in the file
  for (std::size_t i = 0; i < 58; ++i) {
    cut.SetRecord(i, "f" + std::to_string(i), 1);
  }
  const auto dumpImage = OpenImage(cut);
  ASSERT_EQ(dumpImage->Entries().size(), 58u);
  EXPECT_EQ(dumpImage->Entries()[57].name, "f57");
  EXPECT_EQ(dumpImage->Entries()[57].size, 0u);  // its size bytes are not in the file
  // So the entry is known to be cut short, though it claims no bytes.
  EXPECT_TRUE(dumpImage->Entries()[57].recordCut);
  EXPECT_FALSE(dumpImage->Entries()[56].recordCut);
  EXPECT_TRUE(dumpImage->MeasureEntry(57).promiseOpen);
  EXPECT_FALSE(dumpImage->MeasureEntry(57).Complete());
}

}  // namespace
