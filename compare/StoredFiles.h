#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "DumpImage.h"
#include "MemoryStream.h"
#include "VolumeBytes.h"
#include "VolumeTree.h"

// The files of an open dump, as comparing and hashing see them: the entries of its list, or the
// files of its volume's own tree.

enum class FileNaming {
  ListEntries,  // the file list as the window shows it
  VolumeTree,   // the volume's own files, by path
};

struct StoredFile {
  // What meets the same file of another dump: the volume path; an allocation-table entry's list
  // position and name; a directory-table record's name (the n-th record of a name meets the n-th
  // record of that name). Unique within a dump.
  std::string key;
  // How it is shown (UTF-8): "/music/a.mp3", "5 DATA.BIN", or the record's name.
  std::string label;
  // Its name in a DAT file (UTF-8): the path, relative to the chosen folder, where md4fw
  // extract (with --tree for the volume's files) writes it. Unique within a dump.
  std::string datName;
  std::size_t index = 0;  // list index, or the index of its node in the tree
};

// The volume tree of an allocation-table dump when it has one that can be read. Throws IoError.
std::optional<VolumeTree> ReadableVolumeTree(const DumpImage& image);

class StoredFiles {
 public:
  // The list entries of image, which must stay open while this lives.
  explicit StoredFiles(DumpImage& image);
  // The files of the tree (deleted entries and folders aside) of image's volume.
  StoredFiles(DumpImage& image, VolumeTree tree);

  FileNaming Naming() const { return tree_ ? FileNaming::VolumeTree : FileNaming::ListEntries; }
  const std::vector<StoredFile>& Files() const { return files_; }
  const DumpImage& Image() const { return image_; }
  const VolumeTree* Tree() const { return tree_ ? &*tree_ : nullptr; }

  // Fills stream (emptied first) with the bytes of Files()[file] as the dump holds them: a list
  // entry as a click on its line loads it, a volume file as md4fw extract --tree writes it.
  void Load(std::size_t file, MemoryStream& stream);

  // The zero-based list index of the entry that holds Files()[file]: a list entry itself; for a
  // volume file the entry whose run starts at the file's first cluster, if there is one.
  std::optional<std::size_t> ListIndexOf(std::size_t file) const;

 private:
  DumpImage& image_;
  std::optional<VolumeTree> tree_;
  std::optional<PagedVolumeBytes> volume_;
  std::vector<StoredFile> files_;
};
