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
// That holds only when the list's clusters are the volume's: the same size, and cluster 0 at the
// same place. A volume made with another cluster size shares no cluster numbers with the list,
// and then nothing is joined.

// Reads the tree of the dump image holds (an allocation-table image). Throws IoError.
VolumeTree ReadDumpVolumeTree(const DumpImage& image, const VolumeTreeOptions& options = {});

// True when the volume's clusters are the list's: cluster size ClusterSize and cluster 0 at the
// list's data area start.
bool ListSharesClusters(const FatVolume& volume, const PageGeometry& geometry);

struct VolumeListJoin {
  bool joined = false;  // the list and the volume share clusters (see ListSharesClusters)
  // For every node of the tree, the one-based list positions of the entries whose run starts at
  // its first cluster (none for files without clusters).
  std::vector<std::vector<int>> positions;
  // List positions whose first cluster no node of the tree starts at: runs no entry points at.
  std::vector<int> orphanPositions;
  // Nodes whose first cluster starts no list entry (files without clusters and deleted entries
  // aside, which have no chain to list).
  std::vector<int> unlistedNodes;
};

// The join; when the list and the volume do not share clusters, joined is false, every node has
// no positions and nothing is orphaned or unlisted.
VolumeListJoin JoinVolumeTree(const VolumeTree& tree, std::span<const DumpEntry> entries,
                              const PageGeometry& geometry);

// The index of the first file or folder of the tree (deleted ones aside) that starts at each
// cluster, the root included; empty when the list and the volume do not share clusters.
std::map<std::uint32_t, int> VolumeNodesByCluster(const VolumeTree& tree,
                                                  const PageGeometry& geometry);
