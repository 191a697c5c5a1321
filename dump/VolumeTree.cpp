#include "VolumeTree.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

// How a folder's entries are read: the parts of long names gathered so far, and the count of
// entries that made sense.
struct FolderScan {
  LongNameParts longName;
  DeletedLongNameParts deletedLongName;
  std::int64_t entryIndex = 0;
  std::int64_t accepted = 0;
  std::int64_t invalidAt = -1;  // the first entry that makes no sense
  bool ended = false;           // met the end-of-directory mark or an entry that makes no sense
};

class TreeReader {
 public:
  TreeReader(VolumeBytes& bytes, const VolumeTreeOptions& options, VolumeTree& tree)
      : bytes_(bytes), options_(options), tree_(tree), volume_(tree.volume) {}

  void ReadRoot() {
    if (volume_.ClusterOffset(volume_.rootCluster) >= bytes_.Size()) {
      tree_.fault = FatVolumeFault::RootBeyondDump;
      return;
    }
    VolumeNode root;
    root.directory = true;
    root.attributes = FatAttribute::Directory;
    root.firstCluster = volume_.rootCluster;
    tree_.nodes.push_back(root);
    foldersRead_.insert(volume_.rootCluster);
    std::vector<VolumeNode> entries;
    if (!ReadFolder(0, entries)) {
      tree_.fault = FatVolumeFault::RootNotDirectory;
      tree_.nodes.clear();
      return;
    }
    AddEntries(entries);
    if (options_.checkFiles) {
      CheckFiles();
    }
  }

 private:
  // Adds a folder's entries, each folder followed by its own contents.
  void AddEntries(std::vector<VolumeNode>& entries) {
    for (VolumeNode& entry : entries) {
      tree_.nodes.push_back(std::move(entry));
      const int index = static_cast<int>(tree_.nodes.size()) - 1;
      if (tree_.nodes[index].directory && !tree_.nodes[index].deleted) {
        EnterFolder(index);
      }
    }
  }

  void EnterFolder(int index) {
    const VolumeNode& folder = tree_.nodes[index];
    if (folder.depth >= MaxFolderDepth) {
      Report({.kind = VolumeProblemKind::FolderTooDeep, .folder = index});
      return;
    }
    if (!foldersRead_.insert(folder.firstCluster).second) {
      Report({.kind = VolumeProblemKind::FolderSeenBefore,
              .folder = index,
              .value = folder.firstCluster});
      return;
    }
    std::vector<VolumeNode> entries;
    ReadFolder(index, entries);
    AddEntries(entries);
  }

  // Reads the entries of the folder at index along its chain. False for the root when its
  // entries make no sense from the first on: the root cluster holds no folder.
  bool ReadFolder(int index, std::vector<VolumeNode>& entries) {
    const std::size_t clusterLimit =
        static_cast<std::size_t>((MaxFolderEntries * static_cast<std::int64_t>(DirectoryEntrySize) +
                                  volume_.clusterSize - 1) /
                                 volume_.clusterSize);
    const ClusterChain chain =
        FollowChain(bytes_, volume_, tree_.nodes[index].firstCluster, clusterLimit + 1);
    std::vector<std::uint8_t> cluster(static_cast<std::size_t>(volume_.clusterSize));
    FolderScan scan;
    bool crossLinked = false;
    for (std::size_t i = 0; i < chain.clusters.size() && !scan.ended; ++i) {
      if (i == clusterLimit) {
        Report({.kind = VolumeProblemKind::FolderTooLong, .folder = index});
        break;
      }
      // Every cluster is read as part of one folder only, so cross-linked folders cannot make
      // the reading grow beyond the volume.
      if (!foldersRead_.insert(chain.clusters[i]).second && i > 0) {
        Report({.kind = VolumeProblemKind::FolderCrossLinked,
                .folder = index,
                .value = chain.clusters[i]});
        crossLinked = true;
        break;
      }
      const std::size_t delivered = bytes_.Read(volume_.ClusterOffset(chain.clusters[i]), cluster);
      for (std::size_t at = 0; at + DirectoryEntrySize <= delivered && !scan.ended;
           at += DirectoryEntrySize) {
        entryOffset_ = volume_.ClusterOffset(chain.clusters[i]) + static_cast<std::int64_t>(at);
        ReadEntry(index, EntryBytes(cluster.data() + at, DirectoryEntrySize), scan, entries);
      }
      if (delivered < cluster.size() && !scan.ended) {
        Report({.kind = VolumeProblemKind::FolderBeyondDump, .folder = index});
        break;
      }
    }
    if (scan.invalidAt >= 0) {
      if (scan.accepted == 0 && index == 0) {
        return false;
      }
      Report({.kind = VolumeProblemKind::InvalidEntry,
              .folder = index,
              .value = static_cast<std::uint32_t>(scan.invalidAt)});
    }
    if (chain.Broken() && !crossLinked) {
      Report({.kind = VolumeProblemKind::FolderChainBroken,
              .folder = index,
              .chainEnd = chain.end,
              .value = chain.value});
    }
    return true;
  }

  void ReadEntry(int folder, EntryBytes entry, FolderScan& scan, std::vector<VolumeNode>& entries) {
    const std::int64_t entryIndex = scan.entryIndex++;
    if (entry[0] == EndOfDirectoryMark) {
      scan.ended = true;
      return;
    }
    const bool deleted = entry[0] == DeletedMark;
    if (IsLongNamePart(entry)) {
      if (deleted) {
        scan.longName.Reset();
        scan.deletedLongName.Add(entry);
      } else {
        scan.deletedLongName.Reset();
        scan.longName.Add(entry);
      }
      return;
    }
    if (!IsPlausibleShortEntry(entry)) {
      scan.invalidAt = entryIndex;
      scan.ended = true;
      return;
    }
    ++scan.accepted;
    if (IsDotEntry(entry) || IsVolumeLabel(entry)) {
      scan.longName.Reset();
      scan.deletedLongName.Reset();
      return;
    }
    if (deleted) {
      scan.longName.Reset();
      if (options_.includeDeleted) {
        entries.push_back(DeletedNode(folder, entry, scan.deletedLongName));
      }
      scan.deletedLongName.Reset();
      return;
    }
    scan.deletedLongName.Reset();
    entries.push_back(LiveNode(folder, entry, scan.longName));
  }

  static bool IsVolumeLabel(EntryBytes entry) {
    return (entry[11] & FatAttribute::VolumeLabel) != 0;
  }

  VolumeNode LiveNode(int folder, EntryBytes entry, LongNameParts& longName) {
    std::string name;
    const LongNameState state = longName.Finish(ShortNameChecksum(entry.first<11>()), name);
    VolumeNode node = NodeOf(folder, entry, ShortNameText(entry));
    if (state == LongNameState::Valid) {
      Rename(node, name);
    } else if (state != LongNameState::None) {
      Report({.kind = state == LongNameState::Mismatch ? VolumeProblemKind::LongNameMismatch
                                                       : VolumeProblemKind::LongNameBroken,
              .folder = folder,
              .name = node.name + (node.directory ? "/" : "")});
    }
    return node;
  }

  VolumeNode DeletedNode(int folder, EntryBytes entry, DeletedLongNameParts& longName) {
    std::uint8_t firstByte = '?';
    const std::optional<std::string> name = longName.Finish(entry, firstByte);
    VolumeNode node = NodeOf(folder, entry, ShortNameText(entry, firstByte));
    node.deleted = true;
    if (name) {
      Rename(node, *name);
    }
    return node;
  }

  VolumeNode NodeOf(int folder, EntryBytes entry, std::string shortName) {
    const VolumeNode& parent = tree_.nodes[folder];
    VolumeNode node;
    node.parent = folder;
    node.depth = parent.depth + 1;
    node.attributes = entry[11];
    node.directory = (entry[11] & FatAttribute::Directory) != 0;
    node.size = node.directory ? 0 : FileSizeOf(entry);
    node.firstCluster = FirstClusterOf(entry);
    node.entryOffset = entryOffset_;
    node.modified = ModificationTime(entry);
    node.shortName = std::move(shortName);
    Rename(node, node.shortName);
    return node;
  }

  static void Rename(VolumeNode& node, const std::string& name) { node.name = name; }

  // What a walk along one chain found, enough to tell every file that starts it how much of it
  // the volume can supply without walking it again.
  struct ChainSummary {
    std::size_t needed = 0;  // the most clusters a file that starts the chain needs
    int owner = -1;          // the first such file: the one that walks it
    std::size_t length = 0;  // clusters walked
    ChainEnd end = ChainEnd::Ended;
    std::uint32_t value = 0;
    std::size_t held = 0;        // leading clusters the dump holds whole
    std::int64_t partial = 0;    // bytes the dump holds of the cluster after them
    std::uint32_t sharedAt = 0;  // the first cluster an earlier chain or a folder holds; 0: none
  };

  std::size_t NeededClusters(std::int64_t size) const {
    return static_cast<std::size_t>((size + volume_.clusterSize - 1) / volume_.clusterSize);
  }

  static bool Checked(const VolumeNode& node) {
    return !node.directory && !node.deleted && node.size > 0;
  }

  // How much of every file the volume can supply, along its chain up to the first cluster the
  // dump does not hold in full, and which files share clusters. Each chain is walked once, as
  // far as its longest file needs, however many files start it.
  void CheckFiles() {
    std::unordered_map<std::uint32_t, ChainSummary> chains;
    for (std::size_t i = 0; i < tree_.nodes.size(); ++i) {
      const VolumeNode& node = tree_.nodes[i];
      if (Checked(node)) {
        ChainSummary& chain = chains[node.firstCluster];
        chain.needed = std::max(chain.needed, NeededClusters(node.size));
        if (chain.owner < 0) {
          chain.owner = static_cast<int>(i);
        }
      }
    }
    for (const std::uint32_t cluster : foldersRead_) {
      Claim(cluster);
    }
    for (std::size_t i = 0; i < tree_.nodes.size(); ++i) {
      if (Checked(tree_.nodes[i])) {
        ChainSummary& chain = chains[tree_.nodes[i].firstCluster];
        if (chain.owner == static_cast<int>(i)) {
          Walk(tree_.nodes[i].firstCluster, chain);
        }
        CheckFile(static_cast<int>(i), chain);
      }
    }
  }

  void Walk(std::uint32_t first, ChainSummary& summary) {
    const ClusterChain chain = FollowChain(bytes_, volume_, first, summary.needed);
    summary.length = chain.clusters.size();
    summary.end = chain.end;
    summary.value = chain.value;
    for (const std::uint32_t cluster : chain.clusters) {
      if (Claim(cluster) && summary.sharedAt == 0) {
        summary.sharedAt = cluster;
      }
    }
    const std::int64_t size = bytes_.Size();
    while (summary.held < summary.length &&
           volume_.ClusterOffset(chain.clusters[summary.held]) + volume_.clusterSize <= size) {
      ++summary.held;
    }
    if (summary.held < summary.length) {
      summary.partial = std::clamp<std::int64_t>(
          size - volume_.ClusterOffset(chain.clusters[summary.held]), 0, volume_.clusterSize);
    }
  }

  // Marks a cluster as used by a file; true when a folder or an earlier file used it already.
  bool Claim(std::uint32_t cluster) {
    if (cluster >= claimed_.size()) {
      claimed_.resize(std::max<std::size_t>(std::size_t{cluster} + 1, claimed_.size() * 2));
    }
    const bool before = claimed_[cluster];
    claimed_[cluster] = true;
    return before;
  }

  void CheckFile(int index, const ChainSummary& chain) {
    VolumeNode& node = tree_.nodes[static_cast<std::size_t>(index)];
    const std::int64_t size = node.size;
    const std::size_t needed = NeededClusters(size);
    const std::size_t used = std::min(needed, chain.length);
    const std::int64_t whole = static_cast<std::int64_t>(chain.held) * volume_.clusterSize;
    node.readable = chain.held >= used
                        ? std::min(size, static_cast<std::int64_t>(used) * volume_.clusterSize)
                        : whole + std::min(chain.partial, size - whole);
    const VolumeProblem about{.folder = node.parent, .name = node.name};
    if (chain.length < needed) {
      VolumeProblem problem = about;
      problem.kind = VolumeProblemKind::FileChainShort;
      problem.chainEnd = chain.end;
      problem.value = chain.value;
      problem.readable = node.readable;
      problem.size = size;
      Report(std::move(problem));
    } else if (node.readable < size) {
      VolumeProblem problem = about;
      problem.kind = VolumeProblemKind::FileBeyondDump;
      problem.readable = node.readable;
      problem.size = size;
      Report(std::move(problem));
    }
    if (chain.length > 0 && (chain.owner != index || chain.sharedAt != 0)) {
      VolumeProblem problem = about;
      problem.kind = VolumeProblemKind::FileCrossLinked;
      problem.other = chain.owner != index ? chain.owner : -1;
      problem.value = chain.sharedAt;
      Report(std::move(problem));
    }
  }

  void Report(VolumeProblem problem) { tree_.problems.push_back(std::move(problem)); }

  VolumeBytes& bytes_;
  const VolumeTreeOptions& options_;
  VolumeTree& tree_;
  const FatVolume& volume_;
  std::set<std::uint32_t> foldersRead_;  // every cluster read as part of a folder
  std::int64_t entryOffset_ = -1;        // volume offset of the entry being read
  std::vector<bool> claimed_;            // every cluster of a folder or of a file checked so far
};

}  // namespace

VolumeTree ReadVolumeTree(VolumeBytes& bytes, const BootSector& bootSector,
                          const VolumeTreeOptions& options) {
  VolumeTree tree;
  const FatVolumeReading reading = DescribeFatVolume(bootSector);
  tree.volume = reading.volume;
  tree.fault = reading.fault;
  if (tree.Readable()) {
    TreeReader(bytes, options, tree).ReadRoot();
  }
  return tree;
}

std::string PathOf(const VolumeTree& tree, std::size_t index) {
  std::vector<const VolumeNode*> chain;
  for (int at = static_cast<int>(index); at > 0;
       at = tree.nodes[static_cast<std::size_t>(at)].parent) {
    chain.push_back(&tree.nodes[static_cast<std::size_t>(at)]);
  }
  std::string path = "/";
  for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
    path += (*node)->name;
    if ((*node)->directory) {
      path += '/';
    }
  }
  return path;
}

std::string PathOf(const VolumeTree& tree, const VolumeProblem& problem) {
  return PathOf(tree, static_cast<std::size_t>(problem.folder)) + problem.name;
}
