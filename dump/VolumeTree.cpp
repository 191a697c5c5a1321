#include "VolumeTree.h"

#include <algorithm>
#include <set>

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
    root.path.push_back('/');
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
      Report({.kind = VolumeProblemKind::FolderTooDeep, .path = folder.path});
      return;
    }
    if (!foldersRead_.insert(folder.firstCluster).second) {
      Report({.kind = VolumeProblemKind::FolderSeenBefore,
              .path = folder.path,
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
    const std::string path = tree_.nodes[index].path;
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
        Report({.kind = VolumeProblemKind::FolderTooLong, .path = path});
        break;
      }
      // Every cluster is read as part of one folder only, so cross-linked folders cannot make
      // the reading grow beyond the volume.
      if (!foldersRead_.insert(chain.clusters[i]).second && i > 0) {
        Report({.kind = VolumeProblemKind::FolderCrossLinked,
                .path = path,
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
        Report({.kind = VolumeProblemKind::FolderBeyondDump, .path = path});
        break;
      }
    }
    if (scan.invalidAt >= 0) {
      if (scan.accepted == 0 && index == 0) {
        return false;
      }
      Report({.kind = VolumeProblemKind::InvalidEntry,
              .path = path,
              .value = static_cast<std::uint32_t>(scan.invalidAt)});
    }
    if (chain.Broken() && !crossLinked) {
      Report({.kind = VolumeProblemKind::FolderChainBroken,
              .path = path,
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
              .path = node.path});
    }
    if (!node.directory && options_.checkFiles) {
      CheckFile(node);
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

  void Rename(VolumeNode& node, const std::string& name) {
    node.name = name;
    node.path = tree_.nodes[node.parent].path + name + (node.directory ? "/" : "");
  }

  // How much of a file the volume can supply: along its chain, up to the first cluster the dump
  // does not hold in full.
  void CheckFile(VolumeNode& node) {
    if (node.size == 0) {
      return;
    }
    const std::int64_t size = node.size;
    const auto needed =
        static_cast<std::size_t>((size + volume_.clusterSize - 1) / volume_.clusterSize);
    const ClusterChain chain = FollowChain(bytes_, volume_, node.firstCluster, needed);
    std::int64_t readable = 0;
    for (const std::uint32_t cluster : chain.clusters) {
      const std::int64_t want = std::min(volume_.clusterSize, size - readable);
      const std::int64_t held =
          std::clamp<std::int64_t>(bytes_.Size() - volume_.ClusterOffset(cluster), 0, want);
      readable += held;
      if (held < want) {
        break;
      }
    }
    node.readable = readable;
    if (chain.clusters.size() < needed) {
      Report({.kind = VolumeProblemKind::FileChainShort,
              .path = node.path,
              .chainEnd = chain.end,
              .value = chain.value,
              .readable = readable,
              .size = size});
    } else if (readable < size) {
      Report({.kind = VolumeProblemKind::FileBeyondDump,
              .path = node.path,
              .readable = readable,
              .size = size});
    }
  }

  void Report(VolumeProblem problem) { tree_.problems.push_back(std::move(problem)); }

  VolumeBytes& bytes_;
  const VolumeTreeOptions& options_;
  VolumeTree& tree_;
  const FatVolume& volume_;
  std::set<std::uint32_t> foldersRead_;  // every cluster read as part of a folder
  std::int64_t entryOffset_ = -1;        // volume offset of the entry being read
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
