/*
 * Reads the FAT volume tree of an allocation-table dump and matches its nodes with the dump's file
 * list by first cluster. ListSharesClusters gates both the join and the cluster map, and either
 * returns empty results when the clusters differ. JoinVolumeTree indexes list positions by first
 * cluster. It then walks the nodes to record matches and unlisted nodes, and finally collects the
 * list entries no node reached.
 */
#include "DumpVolumeTree.h"

#include <set>

VolumeTree ReadDumpVolumeTree(const DumpImage& image, const VolumeTreeOptions& options) {
  PagedVolumeBytes bytes = image.Volume();
  return ReadVolumeTree(bytes, image.Boot(), options);
}

bool ListSharesClusters(const FatVolume& volume, const PageGeometry& geometry) {
  return volume.clusterSize == ClusterSize && volume.ClusterOffset(0) == geometry.DataAreaStart;
}

VolumeListJoin JoinVolumeTree(const VolumeTree& tree, std::span<const DumpEntry> entries,
                              const PageGeometry& geometry) {
  VolumeListJoin join;
  join.joined = ListSharesClusters(tree.volume, geometry);
  // Sized to the node count even when not joined, so callers can always index positions by node.
  join.positions.resize(tree.nodes.size());
  if (!join.joined) {
    return join;
  }
  // A multimap, since several entries may share a first cluster; two entries starting at cluster
  // 0x40 both join the node that starts there.
  std::multimap<std::uint32_t, int> positionsByCluster;
  for (const DumpEntry& entry : entries) {
    positionsByCluster.emplace(entry.firstCluster, entry.position);
  }
  std::set<int> pointedAt;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    std::vector<int>& positions = join.positions[i];
    if (node.firstCluster == 0) {
      continue;  // a file without clusters
    }
    const auto [first, last] = positionsByCluster.equal_range(node.firstCluster);
    for (auto match = first; match != last; ++match) {
      positions.push_back(match->second);
      pointedAt.insert(match->second);
    }
    // A deleted node without a match is not reported as unlisted.
    if (positions.empty() && !node.deleted) {
      join.unlistedNodes.push_back(static_cast<int>(i));
    }
  }
  for (const DumpEntry& entry : entries) {
    if (!pointedAt.contains(entry.position)) {
      join.orphanPositions.push_back(entry.position);
    }
  }
  return join;
}

std::map<std::uint32_t, int> VolumeNodesByCluster(const VolumeTree& tree,
                                                  const PageGeometry& geometry) {
  std::map<std::uint32_t, int> nodes;
  if (!ListSharesClusters(tree.volume, geometry)) {
    return nodes;
  }
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    if (node.firstCluster != 0 && !node.deleted) {
      // emplace keeps the first node for a cluster; later nodes starting at the same cluster are
      // ignored.
      nodes.emplace(node.firstCluster, static_cast<int>(i));
    }
  }
  return nodes;
}
