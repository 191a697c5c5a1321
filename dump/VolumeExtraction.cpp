/*
 * Writes a VolumeTree into a folder. TreeWriter walks the nodes in index order and keeps a stack
 * of open folders, so it expects each node's parent to come before it, with the parent still on
 * that stack. Folder paths are kept only while the folder is open, and a folder's time is set once
 * it is closed. WriteVolumeFile copies a file's cluster chain in runs of consecutive clusters.
 * LoadVolumeFile does the same into a memory stream. The total bytes written are capped in
 * proportion to the volume bytes in the dump.
 */
#include "VolumeExtraction.h"

#include <algorithm>
#include <ctime>

#include "ExtractionFolder.h"

namespace {

// Consecutive clusters are read together, up to this many bytes at a time.
constexpr std::int64_t kReadSize = 1 << 20;

class TreeWriter {
 public:
  // The write limit grows with the volume bytes the dump holds. Files whose chains share clusters
  // therefore cannot write without bound.
  TreeWriter(const std::string& folder, std::optional<FileIdentity> dump, const VolumeTree& tree,
             VolumeBytes& bytes)
      : target_(folder, dump),
        tree_(tree),
        bytes_(bytes),
        keys_(tree.nodes.size()),
        writeLimit_(MaxWrittenPerDumpByte * bytes.Size()) {}

  VolumeExtraction Write(const ExtractionProgress& progress) {
    // Counts exactly the nodes the loop saves as files, so progress ends at total.
    const auto total = static_cast<std::size_t>(
        std::count_if(tree_.nodes.begin(), tree_.nodes.end(),
                      [](const VolumeNode& node) { return !node.directory && !node.deleted; }));
    if (progress) {
      progress(0, total);
    }
    // Node 0 stands for the chosen folder itself. Its key stays empty and it is never pushed onto
    // open_.
    for (std::size_t i = 1; i < tree_.nodes.size(); ++i) {
      const VolumeNode& node = tree_.nodes[i];
      if (node.deleted) {
        continue;
      }
      // Closes every open folder that is not the parent, leaving the parent on top of the stack.
      LeaveFoldersUpTo(node.parent);
      const std::string& parent = keys_[static_cast<std::size_t>(node.parent)];
      if (node.directory) {
        // The returned key becomes the parent path for this folder's contents.
        keys_[i] = target_.OpenNamedFolder(parent, node.name);
        open_.push_back(static_cast<int>(i));
        ++result_.folders;
      } else {
        SaveFile(static_cast<int>(i), parent);
        if (progress) {
          progress(result_.files.size(), total);
        }
      }
    }
    // Index 0 is never open, so this closes every remaining folder.
    LeaveFoldersUpTo(0);
    return std::move(result_);
  }

 private:
  void SaveFile(int index, const std::string& parent) {
    const VolumeNode& node = tree_.nodes[static_cast<std::size_t>(index)];
    // Checked before writing, against readable, the most this file can add.
    if (written_ + node.readable > writeLimit_) {
      throw TooMuchToWrite(
          "the files of the volume add up to more than " + std::to_string(MaxWrittenPerDumpByte) +
          " times the " + std::to_string(bytes_.Size()) +
          " bytes of the volume in the dump (files share clusters): stopped before " +
          PathOf(tree_, static_cast<std::size_t>(index)) + ", after " + std::to_string(written_) +
          " bytes");
    }
    std::int64_t size = 0;
    // size is set inside the callback and stays 0 if the callback never runs.
    const SavedFile saved = target_.SaveNamed(parent, node.name, [&](const BlockWriter& write) {
      size = WriteVolumeFile(bytes_, tree_.volume, node, write);
    });
    written_ += size;
    // Times are set only on files actually written.
    if (saved.refusedError == 0) {
      SetTime(saved.path, node);
    }
    // Fewer bytes than readable means the dump ended during the copy.
    if (saved.refusedError == 0 && size < node.readable) {
      result_.problems.push_back({.kind = VolumeProblemKind::FileCutByDump,
                                  .folder = node.parent,
                                  .name = node.name,
                                  .readable = size,
                                  .size = node.size});
    }
    // What the file lacks of its recorded size is reported with the tree's own problems.
    const EntryExtent extent{node.size, size};
    // A refused file counts 0 bytes.
    result_.files.push_back({static_cast<std::size_t>(index), saved.path,
                             saved.refusedError == 0 ? size : 0, extent, saved.sidesteppedDump,
                             saved.refusedError});
  }

  // Closes the open folders down to the one at index: their contents are complete, so their
  // times can be set.
  void LeaveFoldersUpTo(int index) {
    // When index is not on the stack, this pops every open folder.
    while (!open_.empty() && open_.back() != index) {
      const auto folder = static_cast<std::size_t>(open_.back());
      open_.pop_back();
      target_.CloseFolder(keys_[folder]);
      SetTime(keys_[folder], tree_.nodes[folder]);
      // Swapping with an empty string frees the path's memory, not just its contents.
      std::string().swap(keys_[folder]);  // only the open folders keep their paths
    }
  }

  void SetTime(const std::string& path, const VolumeNode& node) {
    // No time is set when the entry has none or mktime fails. A failed set is recorded by path.
    if (const auto seconds = node.modified ? LocalTimeOf(*node.modified) : std::nullopt) {
      if (target_.SetModificationTime(path, *seconds) != 0) {
        result_.timesNotSet.push_back(path);
      }
    }
  }

  ExtractionFolder target_;
  const VolumeTree& tree_;
  VolumeBytes& bytes_;
  std::vector<std::string> keys_;  // a folder's path relative to the chosen folder
  std::vector<int> open_;          // the folders being filled, outermost first
  std::int64_t writeLimit_;
  std::int64_t written_ = 0;  // bytes of the files written so far
  VolumeExtraction result_;
};

}  // namespace

std::int64_t WriteVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                             const BlockWriter& write) {
  // Uses readable rather than size: bytes the dump does not hold are never requested.
  const std::int64_t size = file.readable;
  if (size <= 0) {
    return 0;
  }
  // Rounds up. For example, 2500 bytes with 1024-byte clusters needs 3 clusters.
  const auto clusters =
      static_cast<std::size_t>((size + volume.clusterSize - 1) / volume.clusterSize);
  const ClusterChain chain = FollowChain(bytes, volume, file.firstCluster, clusters);
  std::vector<std::uint8_t> buffer;
  std::int64_t done = 0;
  for (std::size_t i = 0; i < chain.clusters.size() && done < size;) {
    // A run of consecutive clusters is one read.
    std::size_t run = 1;
    // The run grows while the next cluster number is one higher and the run stays within
    // kReadSize. For example, clusters 7, 8, 9, 12 make a run of 3, then a run of 1.
    while (i + run < chain.clusters.size() && chain.clusters[i + run] == chain.clusters[i] + run &&
           std::int64_t(run + 1) * volume.clusterSize <= kReadSize) {
      ++run;
    }
    // The last run is trimmed to what remains. For 2500 bytes, a run of 3 clusters reads 2500
    // bytes, not 3072.
    const std::int64_t want = std::min(std::int64_t(run) * volume.clusterSize, size - done);
    buffer.resize(static_cast<std::size_t>(want));
    const std::size_t delivered = bytes.Read(volume.ClusterOffset(chain.clusters[i]), buffer);
    write(std::span<const std::uint8_t>(buffer).first(delivered));
    done += static_cast<std::int64_t>(delivered);
    if (delivered < buffer.size()) {
      break;  // the dump ended here, though it held the file when the tree was read
    }
    i += run;
  }
  return done;
}

std::int64_t LoadVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                            MemoryStream& stream) {
  // Clearing first and seeking to 0 after leaves the stream holding just this file, positioned at
  // its start.
  stream.Clear();
  const std::int64_t size = WriteVolumeFile(
      bytes, volume, file, [&stream](std::span<const std::uint8_t> block) { stream.Write(block); });
  stream.Seek(0);
  return size;
}

std::optional<std::int64_t> LocalTimeOf(const FatTimestamp& stamp) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0.
  local.tm_year = stamp.year - 1900;
  local.tm_mon = stamp.month - 1;
  local.tm_mday = stamp.day;
  local.tm_hour = stamp.hour;
  local.tm_min = stamp.minute;
  local.tm_sec = stamp.second;
  local.tm_isdst = -1;  // whatever the zone's rules say for that day
  const std::time_t seconds = std::mktime(&local);
  // -1 is mktime's failure value.
  if (seconds == static_cast<std::time_t>(-1)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(seconds);
}

VolumeExtraction ExtractVolumeTree(const std::string& folder, const VolumeTree& tree,
                                   VolumeBytes& bytes, const ExtractionProgress& progress,
                                   std::optional<FileIdentity> dump) {
  // The writer lives only for this single Write.
  return TreeWriter(folder, dump, tree, bytes).Write(progress);
}
