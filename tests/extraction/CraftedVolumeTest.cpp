// Volumes crafted in memory against the volume's tree and its extraction: chains shared by many
// entries, files whose chains share clusters, a dump that shrinks while it is read, overlong
// recovered names, and a volume whose clusters are not the list's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CraftedVolume.h"
#include "DumpVolumeTree.h"
#include "FatDirectoryEntry.h"
#include "TempFolder.h"
#include "VolumeExtraction.h"
#include "VolumeTree.h"

namespace {

constexpr std::uint8_t kFile = 0x20;
constexpr std::uint8_t kFolder = 0x10;
constexpr std::uint32_t kEnd = 0x0FFFFFFF;

// "F" and the number as an 8.3 name: F0000001.BIN
std::string FileName11(std::size_t number) {
  std::string digits = std::to_string(number);
  return "F" + std::string(7 - digits.size(), '0') + digits + "BIN";
}

std::vector<VolumeProblem> ProblemsOf(const VolumeTree& tree, VolumeProblemKind kind) {
  std::vector<VolumeProblem> found;
  std::copy_if(tree.problems.begin(), tree.problems.end(), std::back_inserter(found),
               [kind](const VolumeProblem& problem) { return problem.kind == kind; });
  return found;
}

// Many entries on one long chain: the chain is walked once, however many entries start it, and
// every entry after the first is named as sharing the first one's clusters.
TEST(CraftedVolumeTest, AChainSharedByManyEntriesIsWalkedOnce) {
  constexpr std::size_t kEntries = 2000;
  constexpr std::uint32_t kFolderClusters = kEntries * 32 / CraftedVolume::kClusterSize;
  constexpr std::uint32_t kChainStart = 200;
  constexpr std::uint32_t kChainLength = 1000;
  CraftedVolume volume(kChainStart + kChainLength, 300 * 1024);
  volume.LinkRun(2, kFolderClusters);
  volume.LinkRun(kChainStart, kChainLength);
  for (std::size_t i = 0; i < kEntries; ++i) {
    volume.SetEntry(2, i, FileName11(i), kFile, kChainStart,
                    kChainLength * CraftedVolume::kClusterSize);
  }
  const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
  ASSERT_EQ(tree.nodes.size(), kEntries + 1);
  // One walk of the chain and one read per folder cluster; walking it for every entry would
  // take kEntries times as many.
  EXPECT_LT(volume.reads, 2 * kChainLength + 4 * kFolderClusters);
  EXPECT_TRUE(std::all_of(tree.nodes.begin() + 1, tree.nodes.end(),
                          [](const VolumeNode& node) { return node.readable == node.size; }));
  const auto shared = ProblemsOf(tree, VolumeProblemKind::FileCrossLinked);
  ASSERT_EQ(shared.size(), kEntries - 1);
  EXPECT_EQ(shared.front().other, 1);
  EXPECT_EQ(PathOf(tree, shared.back()), "/F0001999.BIN");
}

// Which files share clusters, as fsck.fat finds them: each case links two files (and a folder)
// and names the file that is told to share, and with what.
TEST(CraftedVolumeTest, FilesWhoseChainsShareClustersAreNamed) {
  struct ShareCase {
    const char* name;
    std::uint32_t secondFirst;    // the second file's first cluster
    std::uint32_t secondLinksTo;  // where its one-cluster chain goes: 0 ends it
    int expectedOther;            // -2: no cross-link reported
    std::uint32_t expectedCluster;
  };
  const std::vector<ShareCase> cases = {
      {"separate chains", 20, 0, -2, 0},
      {"the same first cluster", 10, 0, 1, 0},
      {"running into the first file's chain", 20, 11, -1, 11},
      {"running into a folder's cluster", 20, 3, -1, 3},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    CraftedVolume volume(40, 64 * 1024);
    volume.SetEntry(2, 0, "FIRST   BIN", kFile, 10, 2 * CraftedVolume::kClusterSize);
    volume.LinkRun(10, 2);
    volume.SetEntry(2, 1, "SECOND  BIN", kFile, c.secondFirst, 2 * CraftedVolume::kClusterSize);
    volume.SetEntry(2, 2, "FOLDER     ", kFolder, 3, 0);
    volume.SetTableEntry(3, kEnd);
    if (c.secondFirst != 10) {
      volume.SetTableEntry(c.secondFirst, c.secondLinksTo == 0 ? kEnd : c.secondLinksTo);
    }
    const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
    const auto shared = ProblemsOf(tree, VolumeProblemKind::FileCrossLinked);
    if (c.expectedOther == -2) {
      EXPECT_TRUE(shared.empty());
      continue;
    }
    ASSERT_EQ(shared.size(), 1U);
    EXPECT_EQ(PathOf(tree, shared[0]), "/SECOND.BIN");
    EXPECT_EQ(shared[0].other, c.expectedOther);
    EXPECT_EQ(shared[0].value, c.expectedCluster);
  }
}

TEST(CraftedVolumeTest, NodesKeepTheirNamesAndPathsAreBuiltFromThem) {
  CraftedVolume volume(40, 64 * 1024);
  volume.SetEntry(2, 0, "OUTER      ", kFolder, 3, 0);
  volume.SetTableEntry(3, kEnd);
  volume.SetEntry(3, 0, "INNER      ", kFolder, 4, 0);
  volume.SetTableEntry(4, kEnd);
  volume.SetEntry(4, 0, "DEEP    TXT", kFile, 0, 0);
  const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
  ASSERT_EQ(tree.nodes.size(), 4U);
  EXPECT_EQ(PathOf(tree, 0), "/");
  EXPECT_EQ(PathOf(tree, 2), "/OUTER/INNER/");
  EXPECT_EQ(PathOf(tree, 3), "/OUTER/INNER/DEEP.TXT");
  EXPECT_EQ(tree.nodes[3].name, "DEEP.TXT");
}

// The parts of a deleted long name, last part first, as a folder stores them, then its deleted
// short entry "?LLO    TXT"; units beyond `units` are the end mark and padding.
void SetDeletedLongName(CraftedVolume& volume, int parts, int units) {
  std::array<std::uint8_t, 11> shortName{};
  const std::string name11 = "ELLO    TXT";
  std::copy(name11.begin(), name11.end(), shortName.begin());
  const std::uint8_t checksum = ShortNameChecksum(shortName);
  constexpr std::array<int, 13> kUnitOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (int part = parts; part >= 1; --part) {
    std::vector<std::uint8_t> bytes(32, 0);
    bytes[0] = DeletedMark;
    bytes[11] = 0x0F;
    bytes[13] = checksum;
    for (int i = 0; i < 13; ++i) {
      const int unit = (part - 1) * 13 + i;
      const std::uint16_t value = unit < units ? 'e' : unit == units ? 0x0000 : 0xFFFF;
      bytes[static_cast<std::size_t>(kUnitOffsets[static_cast<std::size_t>(i)])] =
          static_cast<std::uint8_t>(value);
      bytes[static_cast<std::size_t>(kUnitOffsets[static_cast<std::size_t>(i)] + 1)] =
          static_cast<std::uint8_t>(value >> 8);
    }
    volume.SetEntryBytes(2, static_cast<std::size_t>(parts - part), bytes);
  }
  volume.SetEntry(2, static_cast<std::size_t>(parts), "\xE5LLO    TXT", kFile, 0, 0);
}

TEST(CraftedVolumeTest, ARecoveredLongNameIsAtMost255Units) {
  struct NameCase {
    int parts;
    int units;
    std::size_t expectedLength;  // of the name given; 8: the short name "ELLO.TXT"
  };
  const std::vector<NameCase> cases = {{20, 255, 255}, {20, 256, 8}, {20, 260, 8}, {60, 780, 8}};
  for (const NameCase& c : cases) {
    CraftedVolume volume(80, 64 * 1024);
    volume.LinkRun(2, 4);  // room for 60 parts
    SetDeletedLongName(volume, c.parts, c.units);
    const VolumeTree tree = ReadVolumeTree(volume, volume.Boot(), {.includeDeleted = true});
    ASSERT_EQ(tree.nodes.size(), 2U) << c.units;
    EXPECT_TRUE(tree.nodes[1].deleted);
    EXPECT_EQ(tree.nodes[1].name.size(), c.expectedLength) << c.units;
  }
}

TEST(CraftedVolumeTest, AListIsJoinedOnlyToAVolumeWithItsClusters) {
  struct GeometryCase {
    std::int64_t clusterSize;
    std::int64_t dataOffset;
    bool shares;
  };
  const PageGeometry geometry = AllocationTableGeometry();
  const std::vector<GeometryCase> cases = {
      {1024, geometry.DataAreaStart + 2 * 1024, true},
      {512, geometry.DataAreaStart + 2 * 512, false},  // mkfs.fat -s 1
      {1024, geometry.DataAreaStart + 2 * 1024 + 512, false},
  };
  for (const GeometryCase& c : cases) {
    FatVolume volume;
    volume.clusterSize = c.clusterSize;
    volume.dataOffset = c.dataOffset;
    EXPECT_EQ(ListSharesClusters(volume, geometry), c.shares)
        << c.clusterSize << " " << c.dataOffset;
  }
  // A volume of 512-byte clusters: entry 1 of the list starts at the file's cluster number, but
  // not at its bytes, so nothing is joined.
  CraftedVolume volume(40, 64 * 1024);
  volume.SetEntry(2, 0, "F2      TXT", kFile, 5, 10);
  volume.SetTableEntry(5, kEnd);
  const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
  DumpEntry entry;
  entry.position = 1;
  entry.firstCluster = 5;
  const VolumeListJoin join = JoinVolumeTree(tree, std::span(&entry, 1), geometry);
  EXPECT_FALSE(join.joined);
  EXPECT_TRUE(std::all_of(join.positions.begin(), join.positions.end(),
                          [](const auto& positions) { return positions.empty(); }));
  EXPECT_TRUE(join.orphanPositions.empty() && join.unlistedNodes.empty());
  EXPECT_TRUE(VolumeNodesByCluster(tree, geometry).empty());
}

// A dump that shrinks after its tree was read: the file it no longer holds is written up to
// where the dump ended, never padded with zeros, and named as cut short.
TEST(CraftedVolumeTest, AFileTheDumpNoLongerHoldsIsWrittenUpToItsEndAndNamed) {
  CraftedVolume volume(40, 64 * 1024);
  for (std::uint32_t i = 0; i < 3; ++i) {
    volume.SetEntry(2, i, FileName11(i), kFile, 10 + 4 * i, 4 * CraftedVolume::kClusterSize);
    volume.LinkRun(10 + 4 * i, 4);
  }
  for (std::uint32_t cluster = 10; cluster < 22; ++cluster) {
    volume.Fill(cluster, static_cast<std::uint8_t>(cluster));
  }
  const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
  ASSERT_TRUE(tree.problems.empty());
  volume.ShrinkAfter(0, volume.ClusterOffset(16) + 100);  // inside the second file

  const TempFolder out;
  const VolumeExtraction written = ExtractVolumeTree(out.Path().string(), tree, volume);
  const std::vector<std::int64_t> sizes = {2048, 1024 + 100, 0};
  ASSERT_EQ(written.files.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::filesystem::file_size(out.Path() / written.files[i].path),
              static_cast<std::uintmax_t>(sizes[i]))
        << i;
    EXPECT_EQ(written.files[i].size, sizes[i]);
  }
  const std::string second = ReadText(out.Path() / written.files[1].path);
  EXPECT_EQ(second, std::string(512, '\x0E') + std::string(512, '\x0F') + std::string(100, '\x10'));
  ASSERT_EQ(written.problems.size(), 2U);
  EXPECT_EQ(written.problems[0].kind, VolumeProblemKind::FileCutByDump);
  EXPECT_EQ(PathOf(tree, written.problems[0]), "/F0000001.BIN");
  EXPECT_EQ(written.problems[0].readable, 1124);
}

// A chain shared by many files makes files that add up to far more than the dump: the run stops
// before it writes more than four times the dump, with an error that says so.
TEST(CraftedVolumeTest, SharedChainsStopBeforeFourTimesTheDump) {
  CraftedVolume volume(100, 64 * 1024);
  const std::int64_t fileSize = 90 * CraftedVolume::kClusterSize;
  for (std::size_t i = 0; i < 12; ++i) {
    volume.SetEntry(2, i, FileName11(i), kFile, 5, static_cast<std::uint32_t>(fileSize));
  }
  volume.LinkRun(5, 90);
  const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
  const TempFolder out;
  try {
    ExtractVolumeTree(out.Path().string(), tree, volume);
    FAIL() << "no error";
  } catch (const TooMuchToWrite& error) {
    EXPECT_NE(std::string(error.what()).find("4 times"), std::string::npos) << error.what();
  }
  std::uintmax_t total = 0;
  for (const auto& item : std::filesystem::directory_iterator(out.Path())) {
    total += item.file_size();
  }
  EXPECT_LE(total, static_cast<std::uintmax_t>(MaxWrittenPerDumpByte * volume.Size()));
  EXPECT_GT(total + static_cast<std::uintmax_t>(fileSize),
            static_cast<std::uintmax_t>(MaxWrittenPerDumpByte * volume.Size()));
}

}  // namespace
