#include "VolumePieces.h"

#include <algorithm>

#include "ClusterChain.h"

namespace {

// Clusters from..to (both included) of a node's chain, piece number piece.
struct PieceSpan {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  VolumePiece piece;
};

// The chain of node cut into runs of consecutive clusters.
std::vector<PieceSpan> SpansOf(const std::vector<std::uint32_t>& clusters, int node) {
  std::vector<PieceSpan> spans;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (spans.empty() || clusters[i] != spans.back().to + 1) {
      spans.push_back({clusters[i], clusters[i], {node, static_cast<int>(spans.size()) + 1, 0}});
    } else {
      spans.back().to = clusters[i];
    }
  }
  for (PieceSpan& span : spans) {
    span.piece.pieces = static_cast<int>(spans.size());
  }
  return spans;
}

}  // namespace

bool ListGeometryMatches(const FatVolume& volume, const PageGeometry& geometry) {
  return volume.clusterSize == ClusterSize &&
         volume.dataOffset == geometry.DataAreaStart + 2 * ClusterSize;
}

std::vector<VolumePiece> FindVolumePieces(const VolumeTree& tree, VolumeBytes& bytes,
                                          const PageGeometry& geometry,
                                          std::span<const DumpEntry> entries) {
  std::vector<VolumePiece> found(entries.size());
  if (!tree.Readable() || !ListGeometryMatches(tree.volume, geometry)) {
    return found;
  }
  std::vector<PieceSpan> spans;
  std::size_t budget = 2 * std::size_t{tree.volume.clusterCount};
  for (std::size_t node = 0; node < tree.nodes.size() && budget > 0; ++node) {
    const VolumeNode& volumeNode = tree.nodes[node];
    if (volumeNode.deleted || !tree.volume.HoldsCluster(volumeNode.firstCluster)) {
      continue;
    }
    const ClusterChain chain = FollowChain(bytes, tree.volume, volumeNode.firstCluster, budget);
    budget -= std::min(budget, chain.clusters.size());
    const auto nodeSpans = SpansOf(chain.clusters, static_cast<int>(node));
    spans.insert(spans.end(), nodeSpans.begin(), nodeSpans.end());
  }
  // The first node to claim a cluster keeps it, as the list's volume paths do.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const PieceSpan& a, const PieceSpan& b) { return a.from < b.from; });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t cluster = entries[i].firstCluster;
    // The last span that starts at or before cluster; an earlier one may still hold it when
    // spans overlap (cross-linked chains), which is checked only as far as that one.
    auto after = std::upper_bound(
        spans.begin(), spans.end(), cluster,
        [](std::uint32_t value, const PieceSpan& span) { return value < span.from; });
    if (after == spans.begin()) {
      continue;
    }
    const auto first = std::lower_bound(
        spans.begin(), after, (after - 1)->from,
        [](const PieceSpan& span, std::uint32_t value) { return span.from < value; });
    for (auto span = first; span != after; ++span) {
      if (cluster <= span->to) {
        found[i] = span->piece;
        break;
      }
    }
  }
  return found;
}

std::vector<VolumePiece> FindVolumePieces(const DumpImage& image, const VolumeTree& tree) {
  if (image.IsDirectoryTable()) {
    return std::vector<VolumePiece>(image.Entries().size());
  }
  PagedVolumeBytes bytes = image.Volume();
  return FindVolumePieces(tree, bytes, image.Geometry(), image.Entries());
}
