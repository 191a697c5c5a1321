/*
 * Maps every data offset of one dump to an owner name and answers lookups by binary search. The
 * constructor picks a filler by the dump's layout: directory-table records, volume files followed
 * along their cluster chains, or the runs of the allocation-table list. Each filler calls Add,
 * which stores names and joins touching ranges of one owner. The ranges are then stable-sorted by
 * start, and overlaps are trimmed so that the earlier claim keeps the shared bytes. OwnerAt
 * returns the range that holds an offset, or the gap up to the next range as "unused".
 */
#include "PageOwners.h"

#include <algorithm>
#include <limits>

#include "ClusterChain.h"
#include "FatVolume.h"

namespace {

// An open end: the last list entry's run and the region after the volume reach up to it.
constexpr std::int64_t kFarEnd = std::numeric_limits<std::int64_t>::max();

}  // namespace

PageOwners::PageOwners(const StoredFiles& files) {
  const DumpImage& image = files.Image();
  const PageGeometry& geometry = image.Geometry();
  if (image.IsDirectoryTable()) {
    AddDirectoryRecords(files);
  } else {
    // The data offset of the boot sector. Every byte before it is named as lying before the
    // volume.
    const std::int64_t volumeStart = geometry.DataBefore(geometry.BootSectorOffset);
    Add(0, volumeStart, "before the volume");
    // A readable tree gives exact cluster chains. Without one, the list entries' first clusters
    // are all there is to go by.
    if (files.Tree() != nullptr) {
      AddVolumeFiles(files, volumeStart);
    } else {
      AddListRuns(files, volumeStart);
    }
  }
  // The sort is stable, so ranges with equal starts keep the order they were added in. That order
  // decides which claim is met first below.
  std::stable_sort(ranges_.begin(), ranges_.end(),
                   [](const Range& a, const Range& b) { return a.start < b.start; });
  // Bytes that two owners claim (chains that cross) stay with the claim met first.
  std::vector<Range> kept;
  for (const Range& range : ranges_) {
    // With [100,200) kept for A, a range [150,300) for B keeps only [200,300), and a range
    // [150,180) is dropped.
    if (!kept.empty() && range.start < kept.back().end) {
      if (range.end > kept.back().end) {
        kept.push_back({kept.back().end, range.end, range.owner});
      }
      continue;
    }
    kept.push_back(range);
  }
  ranges_ = std::move(kept);
}

// Empty or reversed ranges are dropped. A name is stored only when it differs from the last stored
// name, so the owner is always the last index. A name that comes back after another one gets a
// second index with the same text.
void PageOwners::Add(std::int64_t start, std::int64_t end, const std::string& name) {
  if (start >= end) {
    return;
  }
  if (names_.empty() || names_.back() != name) {
    names_.push_back(name);
  }
  const std::size_t owner = names_.size() - 1;
  // Joining works only when the new range starts exactly where the last one ended and has the same
  // owner index.
  if (!ranges_.empty() && ranges_.back().end == start && ranges_.back().owner == owner) {
    ranges_.back().end = end;  // the next cluster of the same chain
    return;
  }
  ranges_.push_back({start, end, owner});
}

// An allocation-table entry is a run of the table: it holds the clusters from its first cluster
// up to the next entry's first.
void PageOwners::AddListRuns(const StoredFiles& files, std::int64_t volumeStart) {
  const DumpImage& image = files.Image();
  // The data offset where cluster space begins. Each entry's firstCluster counts ClusterSize units
  // from here.
  const std::int64_t clusters = volumeStart + image.Geometry().DataAreaStart;
  Add(volumeStart, clusters, "boot sector and allocation tables");
  const std::vector<DumpEntry>& entries = image.Entries();
  for (const StoredFile& file : files.Files()) {
    const DumpEntry& entry = entries[file.index];
    const std::int64_t start = clusters + std::int64_t{entry.firstCluster} * ClusterSize;
    // Each run ends where the next list entry's run starts, so list order sets the bounds. The
    // last entry runs to kFarEnd. If the next entry starts at a lower cluster, start >= end and
    // Add drops the run.
    const std::int64_t end =
        file.index + 1 < entries.size()
            ? clusters + std::int64_t{entries[file.index + 1].firstCluster} * ClusterSize
            : kFarEnd;
    Add(start, end, file.label);
  }
}

void PageOwners::AddDirectoryRecords(const StoredFiles& files) {
  const DumpImage& image = files.Image();
  const PageGeometry& geometry = image.Geometry();
  // Records are 32 bytes each. The span counts one record more than there are entries.
  const std::int64_t recordsEnd =
      geometry.DirectoryStart + 32 * static_cast<std::int64_t>(image.Entries().size() + 1);
  Add(0, recordsEnd, "directory records");
  for (const StoredFile& file : files.Files()) {
    const DumpEntry& entry = image.Entries()[file.index];
    // Each entry is one contiguous span at its file offset, turned into a data offset.
    const std::int64_t start = geometry.DataBefore(entry.fileOffset);
    Add(start, start + entry.size, file.label);
  }
}

// Every cluster of every file and folder of the tree, along its chain.
void PageOwners::AddVolumeFiles(const StoredFiles& files, std::int64_t volumeStart) {
  const VolumeTree& tree = *files.Tree();
  const FatVolume& volume = tree.volume;
  Add(volumeStart, volumeStart + volume.fatOffset, "boot sector and reserved sectors");
  Add(volumeStart + volume.fatOffset, volumeStart + volume.dataOffset, "allocation tables");
  PagedVolumeBytes bytes = files.Image().Volume();
  // A folder's chain is bounded only by the volume's cluster count.
  const auto maxClusters = static_cast<std::size_t>(volume.clusterCount);
  for (const VolumeNode& node : tree.nodes) {
    // Deleted nodes and nodes with first cluster 0 own no clusters here.
    if (node.deleted || node.firstCluster == 0) {
      continue;
    }
    // A file's chain is bounded by the clusters its size needs, rounded up. A size of 5000 with
    // 4096-byte clusters gives 2.
    const std::size_t limit =
        node.directory
            ? maxClusters
            : static_cast<std::size_t>((std::int64_t{node.size} + volume.clusterSize - 1) /
                                       volume.clusterSize);
    const ClusterChain chain = FollowChain(bytes, volume, node.firstCluster, limit);
    for (const std::uint32_t cluster : chain.clusters) {
      const std::int64_t start = volumeStart + volume.ClusterOffset(cluster);
      // Each cluster is added on its own. Add joins adjacent clusters of the same path, so a
      // fragmented file gives one range per contiguous piece.
      Add(start, start + volume.clusterSize, PathOf(tree, NodeIndex(tree, node)));
    }
  }
  Add(volumeStart + volume.volumeSize, kFarEnd, "after the volume");
}

PageOwners::Stretch PageOwners::OwnerAt(std::int64_t dataOffset) const {
  // upper_bound finds the first range that starts after dataOffset. Ranges do not overlap once the
  // constructor is done, so only the range before it can hold the offset.
  auto next = std::upper_bound(
      ranges_.begin(), ranges_.end(), dataOffset,
      [](std::int64_t offset, const Range& range) { return offset < range.start; });
  if (next != ranges_.begin()) {
    const Range& range = *std::prev(next);
    if (dataOffset < range.end) {
      return {names_[range.owner], range.end};
    }
  }
  // In a gap, or before the first range, the unused stretch ends at the next range's start. Past
  // the last range it ends at kFarEnd.
  return {"unused", next == ranges_.end() ? kFarEnd : next->start};
}
