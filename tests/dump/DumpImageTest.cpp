/*
 * Tests DumpImage on many kinds of file. It tells a directory table from an allocation table by
 * the file's first bytes and reports why a file is no dump. One object can be reopened on other
 * dumps, and a missing path gives an error. Loads keep reading the file held since Open after
 * another file takes its name. Each test writes a fixture image to a TempDump and opens it.
 */
#include "DumpImage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DumpFixtures.h"
#include "IoError.h"

namespace {

TEST(DumpImageTest, OnlyTheExactTextAtTheStartMakesADirectoryTableImage) {
  struct KindCase {
    std::string start;
    DumpKind kind;
  };
  // Only the exact, case-sensitive 17 bytes at offset 0 make a directory table. A leading blank, a
  // short prefix or an empty file all give an allocation table.
  const std::vector<KindCase> cases = {
      {"TITAN FILE SYSTEM", DumpKind::DirectoryTable},
      {"TITAN FILE SYSTEM and more", DumpKind::DirectoryTable},
      {"Titan File System", DumpKind::AllocationTable},
      {" TITAN FILE SYSTEM", DumpKind::AllocationTable},
      {"TITAN FILE SYSTE", DumpKind::AllocationTable},  // fewer than 17 bytes
      {"", DumpKind::AllocationTable},
  };
  for (const auto& c : cases) {
    const TempDump dump(c.start);
    DumpImage dumpImage;
    dumpImage.Open(dump.Path());
    EXPECT_EQ(dumpImage.Kind(), c.kind) << '"' << c.start << '"';
  }
}

// Any file opens and lists; one that is no dump says so, and why.
TEST(DumpImageTest, AFileThatIsNoDumpIsToldFromBothLayouts) {
  std::vector<std::uint8_t> noise(5000);
  // The seed is fixed, so the noise is the same on every run. Each byte takes bits 16 to 23 of the
  // generator state.
  std::uint32_t state = 20;
  for (std::uint8_t& byte : noise) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  std::vector<std::uint8_t> longNoise = noise;
  // 300000 bytes reach past the boot sector offset 187648 and 5000 do not, so the long noise is
  // reported for its missing boot sector rather than for ending early.
  longNoise.resize(300000, 0x41);
  // This is an unpaged boot sector at offset 0. Bytes 11 and 12 hold 512 little-endian, byte 13
  // holds 8, and 0x55 0xAA sit at 510 and 511. Without 0xAA the 4096-byte file is only seen as
  // ending before 187648.
  std::vector<std::uint8_t> plain(4096);
  plain[11] = 0x00;
  plain[12] = 0x02;  // 512 bytes per sector
  plain[13] = 8;
  plain[510] = 0x55;
  plain[511] = 0xAA;
  std::vector<std::uint8_t> plainWithoutSignature = plain;
  plainWithoutSignature[511] = 0;

  AllocationImage allocation;
  // The constructor leaves byte 13, sectors per cluster, unset. Each copy below changes one field,
  // and either change is enough to report no boot sector.
  allocation.SetBootField(13, 1, 2);
  AllocationImage oddCluster = allocation;
  oddCluster.SetBootField(13, 1, 3);  // sectors per cluster: not a power of two
  AllocationImage oddSector = allocation;
  oddSector.SetBootField(11, 2, 500);
  DirectoryImage directory;

  struct DoubtCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    DumpDoubt doubt;
  };
  const std::vector<DoubtCase> cases = {
      {"empty", {}, DumpDoubt::Empty},
      {"5000 random bytes", noise, DumpDoubt::EndsBeforeBootSector},
      {"no boot sector", longNoise, DumpDoubt::NoBootSector},
      {"plain FAT image", plain, DumpDoubt::PlainFatImage},
      {"no boot signature", plainWithoutSignature, DumpDoubt::EndsBeforeBootSector},
      {"allocation table", allocation.Bytes(), DumpDoubt::None},
      {"3 sectors per cluster", oddCluster.Bytes(), DumpDoubt::NoBootSector},
      {"500 bytes per sector", oddSector.Bytes(), DumpDoubt::NoBootSector},
      {"directory table", directory.Bytes(), DumpDoubt::None},
  };
  for (const DoubtCase& c : cases) {
    const TempDump dump(c.bytes);
    DumpImage image;
    image.Open(dump.Path());
    EXPECT_EQ(image.Doubt(), c.doubt) << c.what;
  }
}

TEST(DumpImageTest, EachOpeningSetsTheKindGeometryAndListOfItsDump) {
  AllocationImage allocation;
  allocation.SetEntries(0, {0x0FFFFFF8, 0x0FFFFFFF});
  allocation.SetBootField(21, 1, 248);
  DirectoryImage directory;
  directory.SetRecord(0, "abc", 256);
  const TempDump allocationDump(allocation.Bytes());
  const TempDump directoryDump(directory.Bytes());

  DumpImage dumpImage;
  dumpImage.Open(allocationDump.Path());
  EXPECT_FALSE(dumpImage.IsDirectoryTable());
  EXPECT_EQ(dumpImage.Geometry().PageSize, 2048);
  EXPECT_EQ(dumpImage.DumpPath(), allocationDump.Path());
  EXPECT_EQ(dumpImage.Entries().size(), 3u);
  const auto bootTexts = dumpImage.BootSectorValues();

  // The page and spare sizes switch to the directory layout. The boot sector offset and the boot
  // sector values from the allocation opening remain.
  dumpImage.Open(directoryDump.Path());
  EXPECT_TRUE(dumpImage.IsDirectoryTable());
  EXPECT_EQ(dumpImage.Geometry().PageSize, 2112);
  EXPECT_EQ(dumpImage.Geometry().PageSpareSize, 320);
  EXPECT_EQ(dumpImage.Geometry().BootSectorOffset, 187648);  // kept
  EXPECT_EQ(dumpImage.ListLines(), (std::vector<std::string>{"[ 00003BB2 - 000100 ] abc"}));
  ASSERT_EQ(dumpImage.BootSectorValues().size(), bootTexts.size());
  EXPECT_EQ(dumpImage.BootSectorValues()[6].text, "HDD");  // the hidden tab keeps its values

  // Reopening the first dump restores its page size and its three entries, so nothing from the
  // directory opening carries over.
  dumpImage.Open(allocationDump.Path());
  EXPECT_FALSE(dumpImage.IsDirectoryTable());
  EXPECT_EQ(dumpImage.Geometry().PageSize, 2048);
  EXPECT_EQ(dumpImage.Entries().size(), 3u);
}

TEST(DumpImageTest, AMissingDumpThrowsAnIoErrorWithItsPath) {
  DumpImage dumpImage;
  try {
    dumpImage.Open("/nonexistent/folder/dump.bin");
    // FAIL is reached only if Open returns normally, and the caught error must carry the path
    // exactly as given.
    FAIL() << "no IoError";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Path(), "/nonexistent/folder/dump.bin");
  }
}

TEST(DumpImageTest, AReadOnlyDumpOpensAndLoadsLikeAnyOther) {
  DirectoryImage directory;
  directory.SetRecord(0, "abc", 3);
  directory.WriteData(15282, BytesOf("xyz"));
  const TempDump dump(directory.Bytes());
  // Mode 0444 leaves read permission only, so opening and loading must not need write access. The
  // bytes "xyz" sit at 15282, where the first file's data begins.
  ASSERT_EQ(::chmod(dump.Path().c_str(), 0444), 0);
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  MemoryStream stream;
  EXPECT_TRUE(dumpImage.LoadEntry(0, stream).loaded);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "xyz");
}

// A dump is opened once and held: whatever happens to its name afterwards (another file put in
// its place, as an extraction into its folder could do) changes nothing for the loads, and an
// opening that fails leaves the dump open before as it was.
TEST(DumpImageTest, TheOpenDumpIsHeldWhateverHappensToItsName) {
  DirectoryImage directory;
  directory.SetRecord(0, "abc", 3);
  directory.WriteData(15282, BytesOf("xyz"));
  const TempDump dump(directory.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  const FileIdentity identity = dumpImage.DumpIdentity();

  // The dump file was written when the TempDump was built, so this change reaches only the
  // replacement that is then renamed over the dump's path.
  directory.WriteData(15282, BytesOf("!!!"));
  const TempDump replacement(directory.Bytes());
  ASSERT_EQ(std::rename(replacement.Path().c_str(), dump.Path().c_str()), 0);
  MemoryStream stream;
  dumpImage.LoadEntry(0, stream);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "xyz");
  EXPECT_EQ(dumpImage.DumpIdentity(), identity);

  // A failed Open leaves the previous dump path and its loads as they were.
  EXPECT_THROW(dumpImage.Open("/nonexistent/folder/dump.bin"), IoError);
  EXPECT_EQ(dumpImage.DumpPath(), dump.Path());
  dumpImage.LoadEntry(0, stream);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "xyz");
}

// The volume's bytes come from the dump held open, not from whatever now has its name.
TEST(DumpImageTest, TheVolumeIsReadThroughTheOpenDump) {
  AllocationImage allocation;
  allocation.SetBootField(0, 4, 0x11223344);
  const TempDump dump(allocation.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());

  // Read must still return the first word, 0x11223344, stored as 44 33 22 11.
  allocation.SetBootField(0, 4, 0x55667788);
  const TempDump replacement(allocation.Bytes());
  ASSERT_EQ(std::rename(replacement.Path().c_str(), dump.Path().c_str()), 0);
  PagedVolumeBytes volume = dumpImage.Volume();
  std::vector<std::uint8_t> head(4);
  EXPECT_EQ(volume.Read(0, head), 4u);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

// The regions follow the volume's one rule for its total sectors: the 16-bit count when it is
// not 0, else the 32-bit count.
TEST(DumpImageTest, TheDataAreaEndsWhereTheVolumeDoes) {
  struct SectorsCase {
    std::uint32_t sectors16;
    std::uint32_t sectors32;
    std::int64_t sectors;
  };
  // The 16-bit count wins whenever it is nonzero, even when a 32-bit count is set.
  constexpr SectorsCase cases[] = {
      {0, 4000, 4000}, {3000, 0, 3000}, {3000, 4000, 3000}, {4000, 3000, 4000}};
  for (const auto& c : cases) {
    AllocationImage allocation;
    allocation.SetBootField(19, 2, c.sectors16);
    allocation.SetBootField(32, 4, c.sectors32);
    const TempDump dump(allocation.Bytes());
    DumpImage dumpImage;
    dumpImage.Open(dump.Path());
    const std::vector<DumpRegion> regions = dumpImage.NeededRegions();
    ASSERT_EQ(regions.size(), 2u);
    // The end is one past the file offset of the volume's last data byte. For example, 4000
    // sectors of 512 bytes end at data byte 2047999.
    EXPECT_EQ(regions[1].end, dumpImage.Geometry().DataToFileOffset(c.sectors * 512 - 1, 2048) + 1)
        << c.sectors16 << " " << c.sectors32;
  }
}

}  // namespace
