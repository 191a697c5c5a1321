#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "DumpEntry.h"
#include "DumpImage.h"
#include "VolumeTree.h"

// The volume tree of an open allocation-table dump, and how it meets the file list: a list entry
// and a file or folder of the tree meet when the entry's run starts at the file's first cluster.

// Reads the tree of the dump image holds (an allocation-table image). Throws IoError.
VolumeTree ReadDumpVolumeTree(const DumpImage& image, const VolumeTreeOptions& options = {});

struct VolumeListJoin {
  // For every node of the tree, the one-based list positions of the entries whose run starts at
  // its first cluster (none for files without clusters).
  std::vector<std::vector<int>> positions;
  // List positions whose first cluster no node of the tree starts at: runs no entry points at.
  std::vector<int> orphanPositions;
  // Nodes whose first cluster starts no list entry (files without clusters and deleted entries
  // aside, which have no chain to list).
  std::vector<int> unlistedNodes;
};

VolumeListJoin JoinVolumeTree(const VolumeTree& tree, std::span<const DumpEntry> entries);

// The path of the first file or folder of the tree (deleted ones aside) that starts at each
// cluster, the root included.
std::map<std::uint32_t, std::string> VolumePathsByCluster(const VolumeTree& tree);
