#include "DumpVolumeTree.h"

#include <set>

VolumeTree ReadDumpVolumeTree(const DumpImage& image, const VolumeTreeOptions& options) {
  PagedVolumeBytes bytes = image.Volume();
  return ReadVolumeTree(bytes, image.Boot(), options);
}

VolumeListJoin JoinVolumeTree(const VolumeTree& tree, std::span<const DumpEntry> entries) {
  std::multimap<std::uint32_t, int> positionsByCluster;
  for (const DumpEntry& entry : entries) {
    positionsByCluster.emplace(entry.firstCluster, entry.position);
  }
  VolumeListJoin join;
  std::set<int> pointedAt;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    std::vector<int>& positions = join.positions.emplace_back();
    if (node.firstCluster == 0) {
      continue;  // a file without clusters
    }
    const auto [first, last] = positionsByCluster.equal_range(node.firstCluster);
    for (auto match = first; match != last; ++match) {
      positions.push_back(match->second);
      pointedAt.insert(match->second);
    }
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

std::map<std::uint32_t, std::string> VolumePathsByCluster(const VolumeTree& tree) {
  std::map<std::uint32_t, std::string> paths;
  for (const VolumeNode& node : tree.nodes) {
    if (node.firstCluster != 0 && !node.deleted) {
      paths.emplace(node.firstCluster, node.path);
    }
  }
  return paths;
}
