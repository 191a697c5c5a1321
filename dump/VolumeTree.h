#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BootSector.h"
#include "ClusterChain.h"
#include "FatDirectoryEntry.h"
#include "FatVolume.h"
#include "VolumeBytes.h"

// The volume's own FAT32 directory tree, read from its root cluster along the cluster chains of
// its allocation table. Names are UTF-8.

// Folders nested deeper than this are listed but not read.
inline constexpr int MaxFolderDepth = 64;
// A folder holds at most this many entries (the limit of the file system itself).
inline constexpr std::int64_t MaxFolderEntries = 65536;

// One file or folder of the volume, the root included. A node keeps its own name and its folder,
// never its whole path: a volume of deep folders and many entries would otherwise hold a long
// path for each of them (see PathOf).
struct VolumeNode {
  std::string name;       // the long name, else the short name; empty for the root
  std::string shortName;  // the 8.3 name as text
  int parent = -1;        // index of the folder that holds it; -1 for the root
  int depth = 0;          // 0 for the root
  std::uint8_t attributes = 0;
  bool directory = false;
  bool deleted = false;
  std::uint32_t size = 0;  // as the entry records it
  std::uint32_t firstCluster = 0;
  std::optional<FatTimestamp> modified;
  std::int64_t readable = 0;  // bytes of a file the volume can supply: along its chain, in the dump
  std::int64_t entryOffset = -1;  // volume offset of its short directory entry; -1 for the root
};

// What was found wrong while reading; the tree holds everything read up to it.
enum class VolumeProblemKind {
  FolderChainBroken,  // a folder's chain ends at a fault (chainEnd, value); read up to there
  FolderBeyondDump,   // the dump ends inside a folder's clusters; read up to there
  FolderTooLong,      // a folder with more entries than a folder can hold; read up to the limit
  FolderTooDeep,      // a folder nested deeper than MaxFolderDepth: not read
  FolderSeenBefore,   // a folder whose first cluster was read already as another folder: not read
  FolderCrossLinked,  // a folder's chain runs into a cluster of another folder (value); read up
                      // to there
  InvalidEntry,       // a folder whose entries stop making sense at entry `value`; read up to it
  LongNameMismatch,   // a long name whose checksum is another entry's: the short name is used
  LongNameBroken,     // the parts of a long name missing or out of order: the short name is used
  FileChainShort,     // a file larger than its chain (chainEnd, value): readable of size bytes
  FileBeyondDump,     // a file whose clusters lie past the end of the dump: readable of size bytes
  FileCrossLinked,    // a file whose chain shares clusters with an earlier file's (other), or
                      // (other -1) runs into cluster `value` of an earlier file's chain
  FileCutByDump,      // the dump shrank while the file was read: readable of size bytes were there
};

// What a problem concerns: the node `folder`, or the entry `name` inside it (a folder's name
// ends in '/'). Names, not paths, for the reason VolumeNode gives.
struct VolumeProblem {
  VolumeProblemKind kind = VolumeProblemKind::FolderChainBroken;
  int folder = 0;
  std::string name{};
  int other = -1;  // the node of the other file of a cross-link, when known
  ChainEnd chainEnd = ChainEnd::Ended;
  std::uint32_t value = 0;
  std::int64_t readable = 0;
  std::int64_t size = 0;
};

struct VolumeTree {
  FatVolumeFault fault = FatVolumeFault::None;  // anything else: no tree could be read
  FatVolume volume;
  std::vector<VolumeNode> nodes;  // the root first, then every folder followed by its contents
  std::vector<VolumeProblem> problems;

  bool Readable() const { return fault == FatVolumeFault::None; }
};

struct VolumeTreeOptions {
  bool includeDeleted = false;  // also list deleted entries (they are never read into)
  bool checkFiles = true;       // follow every file's chain to find what it can supply
};

VolumeTree ReadVolumeTree(VolumeBytes& bytes, const BootSector& bootSector,
                          const VolumeTreeOptions& options = {});

// The path of the node at index: "/", "/FOLDER/", "/FOLDER/file.txt" (folders end in '/'), built
// from the names along its folders.
std::string PathOf(const VolumeTree& tree, std::size_t index);

// The index of a node of tree, given by reference.
inline std::size_t NodeIndex(const VolumeTree& tree, const VolumeNode& node) {
  return static_cast<std::size_t>(&node - tree.nodes.data());
}

// The path of the file or folder a problem concerns.
std::string PathOf(const VolumeTree& tree, const VolumeProblem& problem);
