/*
 * Builds a new dump in which one file's bytes are replaced, along one of three paths that
 * InjectFile chooses from the request and the dump. A file of the FAT32 volume tree goes through
 * VolumeFileReplacement, which also rewrites its cluster chain, the allocation tables, the
 * directory entry and the information sector. A list entry's cluster run is overwritten in place,
 * and a directory-table record may change size and shift the data after it. Every change goes into
 * a DumpRewrite as data-stream writes, and the dump is only read. ReplaceFile then writes the new
 * dump with the chosen spare rule and runs the checks on the written file.
 */
#include "FileInjection.h"

#include <algorithm>
#include <limits>

#include "AllocationEntries.h"
#include "ClusterChain.h"
#include "DumpRewrite.h"
#include "DumpVolumeTree.h"
#include "EntryAssembly.h"
#include "FileIdentity.h"
#include "InjectionChecks.h"

namespace {

// The information sector of a FAT32 volume: its three signatures and the two counts it keeps.
constexpr std::uint32_t FsInfoLeadSignature = 0x41615252;
constexpr std::uint32_t FsInfoStructSignature = 0x61417272;
constexpr std::int64_t FsInfoStructOffset = 484;
constexpr std::int64_t FsInfoFreeCountOffset = 488;
constexpr std::int64_t FsInfoNextFreeOffset = 492;
// When the free count holds this value it is left alone. When the next-free hint holds it, a freed
// cluster replaces it.
constexpr std::uint32_t FsInfoUnknown = 0xFFFFFFFF;
// Written as the last cluster's link. SetEntry keeps the word's bits outside ChainEntryMask.
constexpr std::uint32_t ChainEndMark = 0x0FFFFFFF;

// Offsets of a short directory entry's fields.
constexpr std::int64_t EntryClusterHigh = 20;
// Fields of the standard 32-byte short entry. The first cluster is split into a high half at 20
// and a low half at 26.
constexpr std::int64_t EntryTime = 22;
constexpr std::int64_t EntryDate = 24;
constexpr std::int64_t EntryClusterLow = 26;
constexpr std::int64_t EntrySize = 28;

// Bytes beyond width are dropped. For example, 0x12345678 at width 2 gives 78 56.
std::vector<std::uint8_t> LittleEndian(std::uint32_t value, int width) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

// The reader is captured by reference, so the source is usable only while image lives. Both uses
// stay inside InjectFile's call.
ByteSource SourceOf(const DumpImage& image) {
  const DumpReader& reader = image.Reader();
  return ByteSource{image.DumpSize(),
                    [&reader](std::int64_t offset, std::span<std::uint8_t> buffer) {
                      return reader.ReadAt(offset, buffer);
                    },
                    image.DumpPath()};
}

// Runs a write of the plan, turning a place past the dump's last whole page into the fault.
template <typename Write>
void WithinDump(Write&& write) {
  // Only out_of_range is turned into BeyondDump; other exceptions pass through unchanged.
  try {
    write();
  } catch (const std::out_of_range&) {
    throw InjectionError(InjectionFault::BeyondDump,
                         "the place to write lies past the last whole page of the dump");
  }
}

// Replaces a file of the volume's tree: its chain is kept as far as the new size needs it, the
// rest freed, or lengthened with the lowest free clusters; both tables, the directory entry and
// the information sector follow.
class VolumeFileReplacement {
 public:
  VolumeFileReplacement(const DumpImage& image, DumpRewrite& rewrite, InjectionReport& report)
      : image_(image),
        rewrite_(rewrite),
        report_(report),
        volumeStart_(image.Geometry().DataBefore(image.Geometry().BootSectorOffset)) {}

  void Replace(const std::string& path, std::span<const std::uint8_t> content,
               const std::optional<FatTimestamp>& modified) {
    PagedVolumeBytes bytes = image_.Volume();
    // File checks are skipped because only the tree's layout and entry places are needed here.
    const VolumeTree tree = ReadVolumeTree(bytes, image_.Boot(), {.checkFiles = false});
    if (!tree.Readable()) {
      throw InjectionError(InjectionFault::NoVolume, "the dump holds no volume tree to write into");
    }
    volume_ = tree.volume;
    const VolumeNode& node = FindFile(tree, path);
    // The directory entry's size field is 32 bits wide. This and every other failure before
    // WithinDump happen before any write reaches the rewrite.
    if (content.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw InjectionError(InjectionFault::TooLarge, "a FAT32 file holds less than 4 GiB", path,
                           static_cast<std::int64_t>(content.size()));
    }
    report_.oldSize = node.size;
    report_.newSize = static_cast<std::int64_t>(content.size());
    ReadTable(bytes);
    const std::vector<std::uint32_t> oldChain = ChainOf(bytes, node, path);
    const std::vector<std::uint32_t> chain = NewChain(oldChain, content.size());
    WithinDump([&] {
      WriteContent(chain, content);
      // LinkChain must run before UpdateFsInfo, which reads the clustersFreed and clustersTaken
      // counts that LinkChain sets.
      LinkChain(oldChain, chain);
      WriteEntry(node, chain, content.size(), modified);
      UpdateFsInfo(bytes, chain);
    });
  }

 private:
  static const VolumeNode& FindFile(const VolumeTree& tree, const std::string& path) {
    const auto node = std::find_if(tree.nodes.begin(), tree.nodes.end(), [&](const VolumeNode& n) {
      if (n.deleted) {
        return false;
      }
      const std::string nodePath = PathOf(tree, NodeIndex(tree, n));
      // A folder's path may end in '/', so a path naming a folder without the slash is matched and
      // reported as NotAFile rather than NoSuchPath.
      return nodePath == path || (n.directory && nodePath == path + "/");
    });
    if (node == tree.nodes.end()) {
      throw InjectionError(InjectionFault::NoSuchPath, "no file " + path + " in the volume", path);
    }
    if (node->directory) {
      throw InjectionError(InjectionFault::NotAFile, path + " is a folder", path);
    }
    return *node;
  }

  // The table in use, whole: the free clusters are looked for in it.
  void ReadTable(PagedVolumeBytes& bytes) {
    // Entries 0 and 1 are reserved and clusters are numbered from 2. A volume of 1000 clusters
    // therefore needs a table of 1002 entries.
    const std::int64_t tableBytes = (std::int64_t{volume_.clusterCount} + 2) * AllocationEntrySize;
    if (volume_.fatOffset + tableBytes > bytes.Size()) {
      throw InjectionError(InjectionFault::BeyondDump, "the dump ends inside the allocation table");
    }
    table_.resize(static_cast<std::size_t>(tableBytes));
    // This copy reflects the table before any change, which is what NewChain searches for free
    // clusters.
    bytes.Read(volume_.fatOffset, table_);
  }

  std::uint32_t TableWord(std::uint32_t cluster) const {
    return static_cast<std::uint32_t>(LittleEndianAt(table_, std::size_t{cluster} * 4, 4));
  }

  std::vector<std::uint32_t> ChainOf(PagedVolumeBytes& bytes, const VolumeNode& node,
                                     const std::string& path) const {
    // An empty file with no cluster has an empty chain, and all of its new clusters come from the
    // free ones.
    if (node.firstCluster == 0) {
      return {};
    }
    const ClusterChain chain =
        FollowChain(bytes, volume_, node.firstCluster, std::size_t{volume_.clusterCount} + 1);
    const auto needed = static_cast<std::size_t>(
        (std::int64_t{node.size} + volume_.clusterSize - 1) / volume_.clusterSize);
    // A chain shorter than the old size needs is refused. A longer one is accepted, and LinkChain
    // frees the clusters the new size no longer uses. For example, 10000 bytes in 4096-byte
    // clusters need 3 clusters.
    if (chain.Broken() || chain.clusters.size() < needed) {
      throw InjectionError(InjectionFault::ChainBroken,
                           "the cluster chain of " + path + " loops or breaks off", path);
    }
    return chain.clusters;
  }

  // The old chain as far as the new size needs it, then the lowest free clusters.
  std::vector<std::uint32_t> NewChain(const std::vector<std::uint32_t>& oldChain,
                                      std::size_t size) const {
    const auto needed = static_cast<std::size_t>(
        (static_cast<std::int64_t>(size) + volume_.clusterSize - 1) / volume_.clusterSize);
    std::vector<std::uint32_t> chain(oldChain.begin(),
                                     oldChain.begin() + std::min(needed, oldChain.size()));
    // Only clusters marked 0 in the unchanged copy are taken, so old clusters being dropped from
    // the chain are not reused in this run. When the file shrinks, the loop does not run.
    for (std::uint32_t cluster = 2; chain.size() < needed && volume_.HoldsCluster(cluster);
         ++cluster) {
      if ((TableWord(cluster) & ChainEntryMask) == 0) {
        chain.push_back(cluster);
      }
    }
    if (chain.size() < needed) {
      // Every cluster was looked at: the ones taken are all the volume has free.
      const std::size_t kept = std::min(needed, oldChain.size());
      // Reports the clusters still needed beyond the kept ones, and how many free clusters were
      // found.
      throw InjectionError(InjectionFault::NoFreeSpace, "the volume has no room for the file", {},
                           static_cast<std::int64_t>(needed - kept),
                           static_cast<std::int64_t>(chain.size() - kept));
    }
    return chain;
  }

  // Volume offsets count from the boot sector. Adding the data bytes before it gives the offset in
  // the dump's data stream.
  std::int64_t Stream(std::int64_t volumeOffset) const { return volumeStart_ + volumeOffset; }

  void WriteContent(const std::vector<std::uint32_t>& chain,
                    std::span<const std::uint8_t> content) {
    const auto clusterSize = static_cast<std::size_t>(volume_.clusterSize);
    // The last cluster gets the remaining bytes, and the rest of that cluster keeps its old
    // contents. For example, 10000 bytes in 4096-byte clusters are written as 4096, 4096 and 1808
    // bytes. The chain is exactly as long as the content needs, so content.size() - from never
    // wraps.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const std::size_t from = i * clusterSize;
      rewrite_.WriteData(Stream(volume_.ClusterOffset(chain[i])),
                         content.subspan(from, std::min(clusterSize, content.size() - from)));
    }
  }

  // The new chain's links and end, and a free mark for every old cluster it no longer holds, in
  // every table the volume keeps in step; the reserved top bits of each word stay.
  void LinkChain(const std::vector<std::uint32_t>& oldChain,
                 const std::vector<std::uint32_t>& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      SetEntry(chain[i], i + 1 < chain.size() ? chain[i + 1] : ChainEndMark);
    }
    for (const std::uint32_t cluster : oldChain) {
      if (std::find(chain.begin(), chain.end(), cluster) == chain.end()) {
        SetEntry(cluster, 0);
        ++report_.clustersFreed;
        freed_ = std::min(freed_, cluster);
      }
    }
    // Counts the clusters the chain gained. For example, old 3 and new 5 with none freed gives 2,
    // while old 5 and new 2 with 3 freed gives 0.
    report_.clustersTaken = static_cast<std::int64_t>(chain.size()) -
                            static_cast<std::int64_t>(oldChain.size()) + report_.clustersFreed;
  }

  void SetEntry(std::uint32_t cluster, std::uint32_t value) {
    const std::uint32_t word = (TableWord(cluster) & ~ChainEntryMask) | value;
    const std::vector<std::uint8_t> bytes = LittleEndian(word, 4);
    // The copy is kept in step with what is written, so later reads of the word see the new link.
    std::copy(bytes.begin(), bytes.end(), table_.begin() + std::size_t{cluster} * 4);
    for (const std::int64_t table : Tables()) {
      rewrite_.WriteData(Stream(table + std::int64_t{cluster} * AllocationEntrySize), bytes);
    }
  }

  // The tables kept in step: all of them, or with mirroring off the one in use.
  std::vector<std::int64_t> Tables() const {
    const BootSector& boot = image_.Boot();
    constexpr std::uint16_t mirroringOff = 0x80;
    // With mirroring off, only the active table, the one at fatOffset, is written.
    if ((boot.ExtFlags & mirroringOff) != 0) {
      return {volume_.fatOffset};
    }
    std::vector<std::int64_t> tables;
    for (int k = 0; k < boot.NumberOfFats; ++k) {
      // Each copy follows the reserved sectors, one table size apart. For example, 32 reserved
      // sectors of 512 bytes give copies at 16384, 16384 + fatSize, and so on.
      tables.push_back(std::int64_t{boot.ReservedSectors} * volume_.bytesPerSector +
                       k * volume_.fatSize);
    }
    return tables;
  }

  void WriteEntry(const VolumeNode& node, const std::vector<std::uint32_t>& chain, std::size_t size,
                  const std::optional<FatTimestamp>& modified) {
    const std::int64_t entry = Stream(node.entryOffset);
    // An empty file gets first cluster 0.
    const std::uint32_t first = chain.empty() ? 0 : chain.front();
    rewrite_.WriteData(entry + EntryClusterHigh, LittleEndian(first >> 16, 2));
    rewrite_.WriteData(entry + EntryClusterLow, LittleEndian(first & 0xFFFF, 2));
    rewrite_.WriteData(entry + EntrySize, LittleEndian(static_cast<std::uint32_t>(size), 4));
    if (modified) {
      const FatTimestamp& t = *modified;
      // FAT packs time at two-second resolution, so 45 seconds is stored as 22. The date field
      // counts years from 1980.
      const auto time = static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
      const auto date = static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
      rewrite_.WriteData(entry + EntryTime, LittleEndian(time, 2));
      rewrite_.WriteData(entry + EntryDate, LittleEndian(date, 2));
    }
  }

  // The free count and the next-free hint, when the volume has an information sector that says
  // so by its signatures; a count the sector marks unknown stays unknown.
  void UpdateFsInfo(PagedVolumeBytes& bytes, const std::vector<std::uint32_t>& chain) {
    const std::uint16_t sector = image_.Boot().FsInfoSector;
    // A sector number of 0 or 0xFFFF means the volume has no information sector. In that case
    // fsInfoUpdated stays false.
    if (sector == 0 || sector == 0xFFFF) {
      return;
    }
    const std::int64_t at = std::int64_t{sector} * volume_.bytesPerSector;
    std::vector<std::uint8_t> info(512);
    // A short read or a wrong signature also leaves the sector untouched.
    if (bytes.Read(at, info) < info.size() || LittleEndianAt(info, 0, 4) != FsInfoLeadSignature ||
        LittleEndianAt(info, FsInfoStructOffset, 4) != FsInfoStructSignature) {
      return;
    }
    const std::uint32_t freeCount = LittleEndianAt(info, FsInfoFreeCountOffset, 4);
    if (freeCount != FsInfoUnknown) {
      // For example, 1000 free clusters with 2 taken and none freed gives 998. The result is
      // clamped at 0 so it cannot wrap when written as unsigned.
      const std::int64_t count =
          std::int64_t{freeCount} + report_.clustersFreed - report_.clustersTaken;
      rewrite_.WriteData(
          Stream(at + FsInfoFreeCountOffset),
          LittleEndian(static_cast<std::uint32_t>(std::max<std::int64_t>(count, 0)), 4));
    }
    std::uint32_t hint = LittleEndianAt(info, FsInfoNextFreeOffset, 4);
    if (report_.clustersTaken > 0) {
      // clustersTaken > 0 means the new chain is longer than the kept part, so the chain is not
      // empty. The hint points past the chain's last cluster and wraps to 2 at the volume's end.
      const std::uint32_t next = chain.back() + 1;
      hint = volume_.HoldsCluster(next) ? next : 2;
    } else if (report_.clustersFreed > 0 && (hint == FsInfoUnknown || freed_ < hint)) {
      hint = freed_;
    }
    // The hint is written even when it is unchanged.
    rewrite_.WriteData(Stream(at + FsInfoNextFreeOffset), LittleEndian(hint, 4));
    report_.fsInfoUpdated = true;
  }

  const DumpImage& image_;
  DumpRewrite& rewrite_;
  InjectionReport& report_;
  std::int64_t volumeStart_;
  FatVolume volume_;
  std::vector<std::uint8_t> table_;
  // Starts at the maximum so any freed cluster lowers it. UpdateFsInfo reads it only when clusters
  // were freed.
  std::uint32_t freed_ = std::numeric_limits<std::uint32_t>::max();  // lowest cluster freed
};

const DumpEntry& EntryAt(const DumpImage& image, int position) {
  const auto count = static_cast<std::int64_t>(image.Entries().size());
  // Positions count from 1. Position 0, or one past the list, reports the position against the
  // list's length.
  if (position < 1 || position > count) {
    throw InjectionError(InjectionFault::NoSuchEntry, "no such entry in the list", {}, position,
                         count);
  }
  return image.Entries()[static_cast<std::size_t>(position - 1)];
}

// A run of the allocation table takes the new bytes in place, from its first cluster on; the
// rest of the run stays as it was.
void ReplaceListRun(DumpImage& image, int position, std::span<const std::uint8_t> content,
                    DumpRewrite& rewrite, InjectionReport& report) {
  const DumpEntry& entry = EntryAt(image, position);
  const PageGeometry& geometry = image.Geometry();
  const ClusterList list =
      CollectClusters(image.Reader(), geometry, image.Boot(), entry.firstCluster);
  // A run with no end in the dump gets room 0. The sizes are recorded in the report before the
  // throws below.
  const std::int64_t room =
      list.open ? 0 : static_cast<std::int64_t>(list.clusters.size()) * ClusterSize;
  report.oldSize = room;
  report.newSize = static_cast<std::int64_t>(content.size());
  if (list.open) {
    throw InjectionError(InjectionFault::BeyondDump, "the entry's run has no end in the dump");
  }
  if (report.newSize > room) {
    throw InjectionError(InjectionFault::EntryTooSmall, "the file is larger than the entry's run",
                         {}, report.newSize, room);
  }
  WithinDump([&] {
    // The new bytes fill the run's clusters in order, with the last one only partly written.
    // Clusters after the content keep their old bytes, and the run's length does not change.
    for (std::size_t i = 0; i * ClusterSize < content.size(); ++i) {
      const std::size_t from = i * ClusterSize;
      rewrite.WriteData(
          geometry.DataBefore(geometry.ClusterFileOffset(list.clusters[i])),
          content.subspan(from, std::min<std::size_t>(ClusterSize, content.size() - from)));
    }
  });
}

// A record of a directory table takes the new size; the data of the records after it move with
// it, so that each starts where the sizes before it say.
void ReplaceRecord(const DumpImage& image, int position, std::span<const std::uint8_t> content,
                   DumpRewrite& rewrite, InjectionReport& report) {
  const DumpEntry& entry = EntryAt(image, position);
  const PageGeometry& geometry = image.Geometry();
  report.oldSize = entry.size;
  report.newSize = static_cast<std::int64_t>(content.size());
  if (content.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw InjectionError(InjectionFault::TooLarge, "a record's size holds less than 4 GiB", {},
                         report.newSize);
  }
  // The record's data start is given as a data-stream offset.
  const std::int64_t start = geometry.DataBefore(entry.fileOffset);
  std::int64_t usedEnd = 0;
  for (const DumpEntry& each : image.Entries()) {
    if (each.recordCut) {
      throw InjectionError(InjectionFault::BeyondDump, "the dump ends inside the directory");
    }
    // usedEnd is the furthest data end of any record. A cut record anywhere stops the run before
    // any size is trusted.
    usedEnd = std::max(usedEnd, geometry.DataBefore(each.fileOffset) + each.size);
  }
  // For example, usedEnd 100000, old size 4000 and new size 6000 give 102000. The record's data
  // shift is checked against the dump's whole pages before anything is written.
  const std::int64_t grown = usedEnd + report.newSize - entry.size;
  if (grown > rewrite.WritableData()) {
    throw InjectionError(InjectionFault::NoRoomToGrow, "the dump has no room for the larger record",
                         {}, grown - usedEnd,
                         std::max<std::int64_t>(rewrite.WritableData() - usedEnd, 0));
  }
  WithinDump([&] {
    // When the size is unchanged, nothing moves and the size field is left as it was.
    if (report.newSize == entry.size) {
      rewrite.WriteData(start, content);
      return;
    }
    // The new content is inserted at start, followed by the old data from the record's old end up
    // to usedEnd. When the record shrinks, erased bytes fill the freed tail.
    rewrite.MoveData(start, {content.begin(), content.end()}, start + entry.size, usedEnd);
    // The record's directory entry sits at its position times the entry size from DirectoryStart,
    // and its size field is at EntrySize within it.
    const std::int64_t record =
        geometry.DirectoryStart + std::int64_t{position - 1} * std::int64_t{DirectoryEntrySize};
    rewrite.WriteData(record + EntrySize,
                      LittleEndian(static_cast<std::uint32_t>(content.size()), 4));
  });
}

}  // namespace

InjectionReport InjectFile(DumpImage& image, const InjectionRequest& request,
                           const std::string& outputPath, const InjectionProgress& progress) {
  // Runs before anything else so the new dump can never take the place of the dump it is read
  // from.
  if (IdentityOfPath(outputPath) == image.DumpIdentity()) {
    throw InjectionError(InjectionFault::OutputIsDump, "the new dump would replace the dump",
                         outputPath);
  }
  InjectionReport report;
  DumpRewrite rewrite(image.Geometry(), SourceOf(image));
  const bool volumeFile = !request.target.volumePath.empty();
  if (volumeFile) {
    if (image.IsDirectoryTable()) {
      throw InjectionError(InjectionFault::NoVolume, "a directory-table dump holds no volume");
    }
    VolumeFileReplacement(image, rewrite, report)
        .Replace(request.target.volumePath, request.content, request.modified);
  } else if (image.IsDirectoryTable()) {
    ReplaceRecord(image, request.target.entry, request.content, rewrite, report);
  } else {
    ReplaceListRun(image, request.target.entry, request.content, rewrite, report);
  }

  if (request.spare == SparePolicy::Auto) {
    // Detection reads the original dump, not the rewrite. With any other policy the report's
    // detection stays at its defaults and place is empty.
    report.detection = DetectEcc(image.Geometry(), SourceOf(image));
  }
  report.rule = ChooseSpareRule(request.spare, report.detection.place);
  // Counts the pages the run wrote, which are the pages whose spare bytes the rule decides.
  report.pagesWritten = static_cast<std::int64_t>(rewrite.WrittenPages().size());

  ReplaceFile(
      outputPath,
      [&](const BlockWriter& write) { rewrite.WriteNewDump(report.rule, write, progress); },
      [&](const std::string& written) { CheckInjectedDump(image, written, request, volumeFile); });
  return report;
}
