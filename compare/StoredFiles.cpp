/*
 * Lists the files a dump offers for comparing and hashing, in one of two modes: one StoredFile per
 * list entry, or one per live non-folder node of a volume tree. Each file gets a key for matching,
 * a UTF-8 label for display and a DAT name. NameClaims keeps the DAT names unique per folder. Load
 * and ListIndexOf lead back from a StoredFile to its bytes or its list position through the index
 * it keeps.
 */
#include "StoredFiles.h"

#include <map>
#include <set>

#include "DumpVolumeTree.h"
#include "Extraction.h"
#include "ExtractionFolder.h"
#include "TextEncoding.h"
#include "VolumeExtraction.h"

namespace {

// Gives every name the numbered form extraction gives a second file of the same name in the
// same folder, so that DAT names are unique as the extracted files are.
class NameClaims {
 public:
  // Tries copies 1, 2, 3 and so on in order, and keeps the first full path not yet in taken_.
  std::string Claim(const std::string& folder, const std::string& cleanName) {
    for (int copy = 1;; ++copy) {
      std::string path = folder + NumberedName(cleanName, copy);
      if (taken_.insert(path).second) {
        return path;
      }
    }
  }

 private:
  std::set<std::string> taken_;
};

// Makes keys that repeat unique: the second "NAME" becomes "NAME" + '\n' + "2".
class KeyCounts {
 public:
  std::string Unique(const std::string& key) {
    // Counts each key. The first use returns the key as it is; the third "A" returns "A" + '\n' +
    // "3".
    const int seen = ++counts_[key];
    return seen == 1 ? key : key + '\n' + std::to_string(seen);
  }

 private:
  std::map<std::string, int> counts_;
};

std::string TrimmedRecordName(const std::string& name) {
  // Only trailing spaces are cut. A name of spaces alone gives "".
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? "" : name.substr(0, end + 1);
}

// The cleaned components of a volume path ("/a/b/c.txt" gives "a/b/", "c.txt").
std::pair<std::string, std::string> CleanVolumePath(const VolumeTree& tree,
                                                    const VolumeNode& node) {
  std::vector<std::string> folders;
  // Walks the parents up to node 0 but not including it, then joins them in reverse. For
  // "/a/b/c.txt" it collects b, a and gives "a/b/".
  for (int parent = node.parent; parent > 0;
       parent = tree.nodes[static_cast<std::size_t>(parent)].parent) {
    folders.push_back(CleanVolumeName(tree.nodes[static_cast<std::size_t>(parent)].name));
  }
  std::string folder;
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    folder += *it + '/';
  }
  return {folder, CleanVolumeName(node.name)};
}

}  // namespace

std::optional<VolumeTree> ReadableVolumeTree(const DumpImage& image) {
  // A directory-table dump has no volume, so it has no tree.
  if (image.IsDirectoryTable()) {
    return std::nullopt;
  }
  VolumeTree tree = ReadDumpVolumeTree(image);
  if (!tree.Readable()) {
    return std::nullopt;
  }
  return tree;
}

StoredFiles::StoredFiles(DumpImage& image) : image_(image) {
  NameClaims names;
  KeyCounts keys;
  const std::vector<DumpEntry>& entries = image.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DumpEntry& entry = entries[i];
    const std::string name = Windows1252ToUtf8(ExtractionEntryName(entry));
    std::string folder = FolderNameFor(entry.position, entry.kind, false);
    if (!folder.empty()) {
      folder += '/';
    }
    StoredFile file;
    file.index = i;
    // The DAT name is built from the raw entry name through CleanEntryName, while the label uses
    // the UTF-8 conversion.
    file.datName = names.Claim(folder, CleanEntryName(ExtractionEntryName(entry)));
    if (entry.kind == DumpKind::DirectoryTable) {
      file.label = Windows1252ToUtf8(TrimmedRecordName(entry.name));
      // A record's key is its raw name alone, so records of one name pair up by order. A list
      // entry's key adds its position.
      file.key = keys.Unique(entry.name);
    } else {
      file.label = std::to_string(entry.position) + ' ' + name;
      file.key = keys.Unique(std::to_string(entry.position) + '\n' + entry.name);
    }
    files_.push_back(std::move(file));
  }
}

StoredFiles::StoredFiles(DumpImage& image, VolumeTree tree)
    : image_(image), tree_(std::move(tree)), volume_(image.Volume()) {
  NameClaims names;
  // Node 0 is the root, as the parent walk above also treats it.
  for (std::size_t i = 1; i < tree_->nodes.size(); ++i) {
    const VolumeNode& node = tree_->nodes[i];
    if (node.directory || node.deleted) {
      continue;
    }
    const auto [folder, name] = CleanVolumePath(*tree_, node);
    const std::string path = PathOf(*tree_, i);
    // The key and the label are both the volume path.
    files_.push_back({path, path, names.Claim(folder, name), i});
  }
}

void StoredFiles::Load(std::size_t file, MemoryStream& stream) {
  const std::size_t index = files_.at(file).index;
  if (tree_) {
    LoadVolumeFile(*volume_, tree_->volume, tree_->nodes[index], stream);
  } else {
    image_.LoadEntry(static_cast<int>(index), stream);
  }
  // Rewinds the stream, so readers start at the first byte.
  stream.Seek(0);
}

std::optional<std::size_t> StoredFiles::ListIndexOf(std::size_t file) const {
  const std::size_t index = files_.at(file).index;
  if (!tree_) {
    return index;
  }
  const std::uint32_t first = tree_->nodes[index].firstCluster;
  const std::vector<DumpEntry>& entries = image_.Entries();
  // Picks the first list entry whose run starts at the file's first cluster. A file with first
  // cluster 0 matches no entry.
  for (std::size_t i = 0; i < entries.size() && first != 0; ++i) {
    if (entries[i].firstCluster == first) {
      return i;
    }
  }
  return std::nullopt;
}
