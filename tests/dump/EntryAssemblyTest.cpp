#include "EntryAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DumpFixtures.h"
#include "DumpImage.h"

namespace {

std::vector<std::uint8_t> Contents(const MemoryStream& stream) {
  return std::vector<std::uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Runs 0 and 1 of one cluster each, then a run of clusters 2, 3 and 4; every cluster holds its
// own pattern.
AllocationImage ChainImage() {
  AllocationImage image;
  image.SetEntries(0, {0x0FFFFFF8, 0x0FFFFFFF, 3, 4, 0x0FFFFFFF});
  for (std::uint8_t cluster = 0; cluster < 6; ++cluster) {
    image.WriteCluster(cluster, AllocationImage::ClusterPattern(cluster));
  }
  return image;
}

DumpEntry ChainEntry(std::uint32_t firstCluster, std::string name = "x.bin") {
  DumpEntry entry;
  entry.firstCluster = firstCluster;
  entry.name = std::move(name);
  entry.named = true;
  return entry;
}

class ChainLoad {
 public:
  explicit ChainLoad(const AllocationImage& image) : dump_(image.Bytes()) {
    reader_.Open(dump_.Path());
  }

  // The entry as extraction streams it: the blocks written, joined.
  std::vector<std::uint8_t> Write(const DumpEntry& entry, EntryExtent& extent) {
    std::vector<std::uint8_t> bytes;
    extent = WriteChainEntry(reader_, AllocationTableGeometry(), Boot(), entry,
                             [&bytes](std::span<const std::uint8_t> block) {
                               EXPECT_LE(block.size(), StreamedBlockSize);
                               bytes.insert(bytes.end(), block.begin(), block.end());
                             });
    return bytes;
  }
  const std::string& Path() const { return dump_.Path(); }

  EntryLoad Load(const DumpEntry& entry, const LoadProgress& progress = {}) {
    return LoadChainEntry(reader_, AllocationTableGeometry(), Boot(), entry, stream, progress);
  }
  std::vector<std::uint32_t> Clusters(std::uint32_t first) { return Chain(first).clusters; }
  ClusterList Chain(std::uint32_t first) {
    return CollectClusters(reader_, AllocationTableGeometry(), Boot(), first);
  }
  EntryExtent Measure(const DumpEntry& entry) {
    return MeasureChainEntry(reader_, AllocationTableGeometry(), Boot(), entry);
  }

  MemoryStream stream;

 private:
  static BootSector Boot() {
    BootSector boot;
    boot.BytesPerSector = 512;
    boot.ReservedSectors = 32;
    return boot;
  }

  TempDump dump_;
  DumpReader reader_;
};

TEST(EntryAssemblyTest, ARunIsAssembledClusterByClusterWithoutSpareBytes) {
  ChainLoad load(ChainImage());
  EXPECT_TRUE(load.Load(ChainEntry(0)).loaded);
  EXPECT_EQ(Contents(load.stream), AllocationImage::ClusterPattern(0));  // exactly 1024 bytes

  load.Load(ChainEntry(2));
  // Cluster 3 starts at byte 1280 of a data run: 512 bytes there, 512 on the next page.
  EXPECT_EQ(Contents(load.stream),
            Concat({AllocationImage::ClusterPattern(2), AllocationImage::ClusterPattern(3),
                    AllocationImage::ClusterPattern(4)}));
  EXPECT_EQ(load.stream.Position(), 0);
}

// A chain may jump back, repeat a cluster right after itself (free entries read as cluster 0
// again and again) and come back to a cluster it had: each place gets its own cluster's bytes.
TEST(EntryAssemblyTest, RepeatedAndBackwardClustersEachGetTheirOwnBytes) {
  AllocationImage image = ChainImage();
  image.SetEntries(6, {0, 0, 5, 5, 1, 0, 0x0FFFFFFF});
  image.WriteCluster(6, AllocationImage::ClusterPattern(6));
  ChainLoad load(image);
  const auto pattern = [](std::uint8_t cluster) {
    return AllocationImage::ClusterPattern(cluster);
  };
  load.Load(ChainEntry(6));
  EXPECT_EQ(Contents(load.stream), Concat({pattern(6), pattern(0), pattern(0), pattern(5),
                                           pattern(5), pattern(1), pattern(0)}));
}

TEST(EntryAssemblyTest, ProgressCountsTheClustersThenStepsThroughThem) {
  ChainLoad load(ChainImage());
  std::vector<std::string> events;
  const LoadProgress progress{
      [&](std::size_t count) { events.push_back("start " + std::to_string(count)); },
      [&] { events.push_back("step"); }, [&] { events.push_back("finish"); }};
  load.Load(ChainEntry(2), progress);
  EXPECT_EQ(events, (std::vector<std::string>{"start 3", "step", "step", "step", "finish"}));
}

// The window repaints its progress bar at each step, and a paint of the hex view that runs with
// it moves the stream's position: the assembled bytes must not follow it.
TEST(EntryAssemblyTest, MovingTheStreamPositionDuringALoadChangesNothing) {
  ChainLoad load(ChainImage());
  const LoadProgress paintEachStep{{}, [&] { load.stream.Seek(0x12); }, {}};
  load.Load(ChainEntry(2), paintEachStep);
  EXPECT_EQ(Contents(load.stream),
            Concat({AllocationImage::ClusterPattern(2), AllocationImage::ClusterPattern(3),
                    AllocationImage::ClusterPattern(4)}));
  EXPECT_EQ(load.stream.Position(), 0);
}

TEST(EntryAssemblyTest, TheEndOfTheDumpEndsOrZeroFillsTheAssembly) {
  struct EndCase {
    std::int64_t sizeAfterCluster3;  // the dump ends this many bytes after cluster 3's start
    std::vector<std::uint8_t> expected;
  };
  auto cut2 = AllocationImage::ClusterPattern(2);
  cut2.back() = 0;  // the last byte of cluster 2 is the last byte before cluster 3
  auto partial3 = AllocationImage::ClusterPattern(3);
  std::fill(partial3.begin() + 100, partial3.end(), 0);
  const std::vector<EndCase> cases = {
      {-1, cut2},  // cluster 3 starts beyond the end: stop
      {0, Concat({AllocationImage::ClusterPattern(2), std::vector<std::uint8_t>(1024, 0)})},
      {100, Concat({AllocationImage::ClusterPattern(2), partial3})},  // then 4 is beyond
  };
  for (const auto& c : cases) {
    AllocationImage image = ChainImage();
    image.Resize(image.ClusterFileOffset(3) + c.sizeAfterCluster3);
    ChainLoad load(image);
    load.Load(ChainEntry(2));
    EXPECT_EQ(Contents(load.stream), c.expected) << c.sizeAfterCluster3;
  }
}

// What the dump holds of an entry, as its load finds it and as measuring it without a load
// does: the bytes of the clusters the assembly reads that lie before the end of the dump.
TEST(EntryAssemblyTest, TheExtentCountsTheBytesOfTheEntryTheDumpHolds) {
  struct ExtentCase {
    std::int64_t sizeAfterCluster3;  // the dump ends this many bytes after cluster 3's start
    std::int64_t available;          // of the run of clusters 2, 3 and 4
  };
  const std::vector<ExtentCase> cases = {
      {1 << 20, 3072},  // whole
      {100, 1124},      // cluster 3 partly, cluster 4 beyond
      {0, 1024},        // cluster 3 starts at the end
      {-1, 1023},       // the end cuts cluster 2 by a byte
  };
  for (const auto& c : cases) {
    AllocationImage image = ChainImage();
    image.Resize(image.ClusterFileOffset(3) + c.sizeAfterCluster3);
    ChainLoad load(image);
    const EntryExtent extent = load.Load(ChainEntry(2)).extent;
    EXPECT_EQ(extent.promised, 3072) << c.sizeAfterCluster3;
    EXPECT_EQ(extent.available, c.available) << c.sizeAfterCluster3;
    EXPECT_FALSE(extent.promiseOpen);
    EXPECT_EQ(extent.Complete(), c.available == 3072);
    const EntryExtent measured = load.Measure(ChainEntry(2));
    EXPECT_EQ(measured.available, extent.available);
    EXPECT_EQ(measured.promised, extent.promised);
  }
}

TEST(EntryAssemblyTest, ATableThatEndsBeforeTheChainLeavesItsLengthOpen) {
  AllocationImage image;
  for (std::uint32_t i = 0; i < 20; ++i) {
    image.SetEntry(i, i + 1);
  }
  image.Resize(image.FatOffset() + 10 * 4 + 2);  // the table is cut inside entry 10
  ChainLoad cut(image);
  EXPECT_TRUE(cut.Chain(0).open);
  const EntryExtent extent = cut.Measure(ChainEntry(0));
  EXPECT_TRUE(extent.promiseOpen);
  EXPECT_EQ(extent.promised, 11 * 1024);  // at least
  EXPECT_FALSE(extent.Complete());

  // A chain longer than anything the dump could hold is open as well.
  ChainLoad free(AllocationImage{});
  EXPECT_TRUE(free.Chain(5).open);
  EXPECT_FALSE(free.Measure(ChainEntry(5)).Complete());
  // An end-of-chain entry closes it.
  ChainLoad whole(ChainImage());
  EXPECT_FALSE(whole.Chain(2).open);
}

TEST(EntryAssemblyTest, CollectingStopsAtTheEndOfTheFile) {
  AllocationImage image;
  for (std::uint32_t i = 0; i < 20; ++i) {
    image.SetEntry(i, i + 1);  // a chain that never ends
  }
  image.Resize(image.FatOffset() + 10 * 4 + 2);
  ChainLoad load(image);
  EXPECT_EQ(load.Clusters(0), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(EntryAssemblyTest, ATableOfFreeEntriesNeverCollectsMoreClustersThanTheDumpHolds) {
  const AllocationImage image;  // every entry zero up to the end of the file
  ChainLoad load(image);
  const auto clusters = load.Clusters(5);
  EXPECT_EQ(clusters.size(), image.Bytes().size() / 1024 + 1);
  EXPECT_EQ(clusters.front(), 5u);
}

// A dump cut short inside a long file whose table is intact: the file's size is the table's, not
// what a dump of that size could hold.
TEST(EntryAssemblyTest, AnIntactTableGivesTheWholeSizeOfAChainThatRunsPastTheDump) {
  AllocationImage image;
  const auto capacity = static_cast<std::uint32_t>(image.Bytes().size() / 1024 + 1);
  const std::uint32_t length = capacity + 500;
  for (std::uint32_t i = 2; i + 1 < 2 + length; ++i) {
    image.SetEntry(i, i + 1);
  }
  image.SetEntry(2 + length - 1, 0x0FFFFFFF);
  ChainLoad load(image);
  const EntryExtent extent = load.Measure(ChainEntry(2));
  EXPECT_FALSE(extent.promiseOpen);
  EXPECT_EQ(extent.promised, std::int64_t{length} * 1024);
  EXPECT_LT(extent.available, extent.promised);
  EXPECT_EQ(load.Load(ChainEntry(2)).extent.promised, extent.promised);
}

TEST(EntryAssemblyTest, DominoGetsItsOneByteCorrection) {
  AllocationImage image;
  image.SetEntries(0, {1, 2, 3, 4, 5, 6, 7, 8, 0x0FFFFFFF, 0x0FFFFFFF});
  for (std::uint8_t cluster = 0; cluster < 10; ++cluster) {
    image.WriteCluster(cluster, AllocationImage::ClusterPattern(cluster));
  }
  ChainLoad load(image);

  load.Load(ChainEntry(0, "Domino.bms.gz"));  // another capitalisation: no change
  auto expected = Contents(load.stream);
  ASSERT_EQ(expected.size(), 9u * 1024);
  load.Load(ChainEntry(0, "domino.bms.gz"));
  expected[8263] = 0x92;
  EXPECT_EQ(Contents(load.stream), expected);
  EXPECT_EQ(load.stream.Position(), 0);

  // A shorter stream grows to hold the byte; the gap reads as zeros.
  load.Load(ChainEntry(9, "domino.bms.gz"));
  auto shortExpected = AllocationImage::ClusterPattern(9);
  shortExpected.resize(8264, 0);
  shortExpected[8263] = 0x92;
  EXPECT_EQ(Contents(load.stream), shortExpected);
}

TEST(EntryAssemblyTest, PreviewOnlyForBitmapsOffTheExclusionLists) {
  struct PreviewCase {
    DumpKind kind;
    std::uint32_t key;  // first cluster or offset
    std::string name;
    bool preview;
  };
  const std::vector<PreviewCase> cases = {
      {DumpKind::AllocationTable, 0x100, "0123-Arquivo.bmp", true},
      {DumpKind::AllocationTable, 0xED03, "0123-Arquivo.bmp", false},  // excluded cluster
      {DumpKind::AllocationTable, 0x100, "x.bmp.gz", false},
      {DumpKind::AllocationTable, 0x100, "x.BMP", false},  // case-sensitive
      {DumpKind::AllocationTable, 0x100, "", false},
      {DumpKind::DirectoryTable, 0x100, "  pic.bmp  ", true},
      {DumpKind::DirectoryTable, 0x017689F6, "pic.bmp", false},  // excluded offset
      {DumpKind::DirectoryTable, 0x100, "pic.gz.bmp", false},
      {DumpKind::DirectoryTable, 0x100, "readme.txt", false},
  };
  for (const auto& c : cases) {
    DumpEntry entry;
    entry.kind = c.kind;
    entry.firstCluster = c.key;
    entry.fileOffset = c.key;
    entry.name = c.name;
    EXPECT_EQ(ShouldPreview(entry), c.preview) << c.name << " " << c.key;
  }
}

// A directory-table image whose data stream, from the first file on, holds a known pattern.
class DirectoryLoad {
 public:
  struct Record {
    std::string name;
    std::uint32_t size;
  };

  explicit DirectoryLoad(std::int64_t fileSize = 40 * 2112, std::vector<Record> records = {})
      : image_(fileSize) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      image_.SetRecord(i, records[i].name, records[i].size);
    }
    for (std::int64_t offset = FirstFileOffset; offset < fileSize; ++offset) {
      if (offset % 2112 < 1792) {
        image_.Bytes()[static_cast<std::size_t>(offset)] = PatternAt(offset);
      }
    }
    dump_ = std::make_unique<TempDump>(image_.Bytes());
    reader_.Open(dump_->Path());
  }

  std::uint8_t PatternAt(std::int64_t fileOffset) const {
    return static_cast<std::uint8_t>((image_.StreamOffsetOf(fileOffset) * 7 + 3) & 0x3F);
  }
  // The data bytes of the stretch, as far as the dump holds them.
  std::vector<std::uint8_t> Expected(std::int64_t fileOffset, std::int64_t size) const {
    std::vector<std::uint8_t> bytes;
    const std::int64_t start = image_.StreamOffsetOf(fileOffset);
    for (std::int64_t i = 0; i < size; ++i) {
      const std::int64_t at = image_.FileOffsetOf(start + i);
      if (at >= static_cast<std::int64_t>(image_.Bytes().size())) {
        break;
      }
      bytes.push_back(PatternAt(at));
    }
    return bytes;
  }
  EntryLoad Load(std::int64_t fileOffset, std::uint32_t size, std::string name = "f.bin") {
    DumpEntry entry;
    entry.kind = DumpKind::DirectoryTable;
    entry.fileOffset = fileOffset;
    entry.size = size;
    entry.name = std::move(name);
    return LoadDirectoryEntry(reader_, DirectoryTableGeometry(AllocationTableGeometry()), entry,
                              stream);
  }

  std::vector<std::uint8_t> Write(std::int64_t fileOffset, std::uint32_t size,
                                  EntryExtent& extent) {
    DumpEntry entry;
    entry.kind = DumpKind::DirectoryTable;
    entry.fileOffset = fileOffset;
    entry.size = size;
    std::vector<std::uint8_t> bytes;
    extent = WriteDirectoryEntry(reader_, DirectoryTableGeometry(AllocationTableGeometry()), entry,
                                 [&bytes](std::span<const std::uint8_t> block) {
                                   EXPECT_LE(block.size(), StreamedBlockSize);
                                   bytes.insert(bytes.end(), block.begin(), block.end());
                                 });
    return bytes;
  }

  const std::string& Path() const { return dump_->Path(); }

  static constexpr std::int64_t FirstFileOffset = 15282;
  MemoryStream stream;

 private:
  DirectoryImage image_;
  std::unique_ptr<TempDump> dump_;
  DumpReader reader_;
};

TEST(EntryAssemblyTest, ADirectoryEntryIsCopiedPageByPageWithoutSpareBytes) {
  struct StretchCase {
    std::int64_t offset;
    std::uint32_t size;
  };
  const std::int64_t page7 = 7 * 2112;
  const std::vector<StretchCase> cases = {
      {page7 + 1700, 200},   // 92 bytes, then 108 from the next page
      {page7 + 1000, 100},   // within one data run
      {page7 + 498, 1294},   // ends exactly at the end of a data run
      {page7 + 498, 0},      // empty
      {page7 + 498, 10000},  // several middle pages
      {page7 + 1791, 2},     // the last data byte of a run, then the next run
  };
  DirectoryLoad load;
  for (const auto& c : cases) {
    EXPECT_TRUE(load.Load(c.offset, c.size).loaded);
    EXPECT_EQ(Contents(load.stream), load.Expected(c.offset, c.size)) << c.offset << "+" << c.size;
    EXPECT_EQ(load.stream.Size(), c.size);
  }
}

TEST(EntryAssemblyTest, ADirectoryEntryRunningPastTheDumpEndsWithIt) {
  DirectoryLoad load(10 * 2112 + 500);
  const std::int64_t offset = 9 * 2112 + 100;
  load.Load(offset, 5000);
  EXPECT_EQ(Contents(load.stream), load.Expected(offset, 5000));
  EXPECT_EQ(load.stream.Size(), 1692 + 500);

  EntryExtent extent = load.Load(offset, 5000).extent;
  EXPECT_EQ(extent.promised, 5000);
  EXPECT_EQ(extent.available, load.stream.Size());
  EXPECT_FALSE(extent.Complete());

  // A damaged size never makes a stream bigger than the dump.
  extent = load.Load(offset, 0xFFFFFFFF).extent;
  EXPECT_EQ(load.stream.Size(), 1692 + 500);
  EXPECT_EQ(extent.available, 1692 + 500);
  EXPECT_EQ(extent.promised, 0xFFFFFFFF);

  load.Load(10 * 2112 + 500, 64);  // the entry starts at the end of the dump
  EXPECT_EQ(load.stream.Size(), 0);
}

TEST(EntryAssemblyTest, ADirectoryEntryOfSixteenMebibytesOrMoreLoadsInFull) {
  const std::uint32_t hugeSize = 0x1000000 + 5;
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
  const std::int64_t afterOffset = geometry.AdvanceFileOffset(15282, hugeSize);
  DirectoryLoad load(afterOffset + 3, {{"huge", hugeSize}, {"after", 3}});
  DumpImage dumpImage;
  dumpImage.Open(load.Path());
  ASSERT_EQ(dumpImage.Entries().size(), 2u);

  MemoryStream stream;
  dumpImage.LoadEntry(0, stream);
  EXPECT_EQ(stream.Size(), hugeSize);
  EXPECT_TRUE(Contents(stream) == load.Expected(15282, hugeSize));
  dumpImage.LoadEntry(1, stream);
  EXPECT_EQ(Contents(stream), load.Expected(afterOffset, 3));
}

TEST(EntryAssemblyTest, DirectoryLoadsRefuseWithAReasonAndLeaveTheStream) {
  DirectoryImage image;
  image.SetRecord(0, "one", 10);
  image.SetRecord(1, "two", 10);
  const TempDump dump(image.Bytes());
  DirectoryImage empty;
  const TempDump emptyDump(empty.Bytes());

  struct RefusalCase {
    const TempDump* dump;
    int selectedIndex;
    LoadRefusal expected;
  };
  const std::vector<RefusalCase> cases = {
      {&emptyDump, 0, LoadRefusal::EmptyList},
      {&dump, -1, LoadRefusal::NoSelection},
      {&dump, 2, LoadRefusal::InvalidSelection},
  };
  for (const auto& c : cases) {
    DumpImage dumpImage;
    dumpImage.Open(c.dump->Path());
    MemoryStream stream;
    stream.Write(BytesOf("kept"));
    const EntryLoad load = dumpImage.LoadDirectoryEntry(c.selectedIndex, stream);
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.refusal, c.expected);
    EXPECT_EQ(Contents(stream), BytesOf("kept"));
  }
}

TEST(EntryAssemblyTest, LoadEntryDispatchesOnTheKind) {
  DirectoryImage image;
  image.SetRecord(0, "pic.bmp", 3);
  image.WriteData(15282, BytesOf("BMx"));
  const TempDump dump(image.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  MemoryStream stream;
  const EntryLoad load = dumpImage.LoadEntry(0, stream);
  EXPECT_TRUE(load.loaded);
  EXPECT_TRUE(load.preview);
  EXPECT_EQ(Contents(stream), BytesOf("BMx"));

  const TempDump chainDump(ChainImage().Bytes());
  dumpImage.Open(chainDump.Path());
  const EntryLoad outside = dumpImage.LoadEntry(-1, stream);
  EXPECT_FALSE(outside.loaded);
  EXPECT_EQ(outside.refusal, LoadRefusal::None);  // nothing to say for this kind
  EXPECT_EQ(Contents(stream), BytesOf("BMx"));
  EXPECT_TRUE(dumpImage.LoadEntry(2, stream).loaded);
  EXPECT_EQ(stream.Size(), 3 * 1024);
}

}  // namespace

bool SameExtent(const EntryExtent& a, const EntryExtent& b) {
  return a.promised == b.promised && a.available == b.available && a.promiseOpen == b.promiseOpen &&
         a.dumpShrank == b.dumpShrank;
}

// Extraction streams an entry in blocks instead of loading it: the bytes and the extent must be
// the load's, also across block boundaries, repeated clusters, the correction and the dump's end.
TEST(EntryAssemblyTest, AStreamedEntryIsTheLoadedOne) {
  constexpr std::uint32_t kLong = 1500;  // more clusters than one block holds
  AllocationImage image(4 * 1024 * 1024);
  for (std::uint32_t cluster = 0; cluster < kLong; ++cluster) {
    image.SetEntry(cluster, cluster + 1 < kLong ? cluster + 1 : 0x0FFFFFFF);
    image.WriteCluster(cluster,
                       AllocationImage::ClusterPattern(static_cast<std::uint8_t>(cluster)));
  }
  image.SetEntries(kLong, {0, 0, 0, 0x0FFFFFFF});  // a free run: cluster 0 again and again
  image.SetEntries(kLong + 10, {0x0FFFFFFF});
  ChainLoad chain(image);
  for (const DumpEntry& entry :
       {ChainEntry(0), ChainEntry(700), ChainEntry(kLong - 1), ChainEntry(kLong),
        ChainEntry(0, "domino.bms.gz"), ChainEntry(kLong + 10, "domino.bms.gz")}) {
    const EntryLoad load = chain.Load(entry);
    EntryExtent extent;
    EXPECT_EQ(chain.Write(entry, extent), Contents(chain.stream)) << entry.firstCluster;
    EXPECT_TRUE(SameExtent(extent, load.extent)) << entry.firstCluster;
  }
  DirectoryLoad directory(600 * 2112);
  const std::int64_t offset = 9 * 2112 + 100;
  for (const std::uint32_t size : {0U, 100U, 5000U, 1100000U, 0xFFFFFFFFU}) {
    const EntryLoad load = directory.Load(offset, size);
    EntryExtent extent;
    EXPECT_EQ(directory.Write(offset, size, extent), Contents(directory.stream)) << size;
    EXPECT_TRUE(SameExtent(extent, load.extent)) << size;
  }
}

// A dump that shrinks after it was opened: a read that gives fewer bytes than its size promised
// is its end. The entry ends there, with no zeros for what is missing, and is cut short, loaded
// or streamed alike.
TEST(EntryAssemblyTest, ADumpThatShrinksEndsTheEntryWhereItEnded) {
  AllocationImage image = ChainImage();
  ChainLoad chain(image);
  const DumpEntry entry = ChainEntry(2);
  chain.Load(entry);
  const std::vector<std::uint8_t> whole = Contents(chain.stream);
  std::filesystem::resize_file(chain.Path(),
                               static_cast<std::uintmax_t>(image.ClusterFileOffset(3) + 100));
  const EntryLoad load = chain.Load(entry);
  EntryExtent extent;
  const std::vector<std::uint8_t> streamed = chain.Write(entry, extent);
  const std::vector<std::uint8_t> before(whole.begin(), whole.begin() + 1024 + 100);
  EXPECT_EQ(Contents(chain.stream), before);
  EXPECT_EQ(streamed, before);
  for (const EntryExtent& cut : {load.extent, extent}) {
    EXPECT_TRUE(cut.dumpShrank);
    EXPECT_EQ(cut.available, 1124);
    EXPECT_FALSE(cut.Complete());
  }

  // Shrunk before anything of it was read: bytes read before the shrink are the dump's bytes.
  DirectoryLoad directory(20 * 2112);
  const std::int64_t offset = 9 * 2112 + 100;
  const std::vector<std::uint8_t> wholeRecord = directory.Expected(offset, 5000);
  std::filesystem::resize_file(directory.Path(), static_cast<std::uintmax_t>(10 * 2112 + 500));
  const EntryExtent loaded = directory.Load(offset, 5000).extent;
  const std::vector<std::uint8_t> cutRecord(wholeRecord.begin(), wholeRecord.begin() + 1692 + 500);
  EXPECT_EQ(Contents(directory.stream), cutRecord);
  EXPECT_EQ(directory.Write(offset, 5000, extent), cutRecord);
  for (const EntryExtent& cut : {loaded, extent}) {
    EXPECT_TRUE(cut.dumpShrank);
    EXPECT_EQ(cut.available, 1692 + 500);
  }
}
