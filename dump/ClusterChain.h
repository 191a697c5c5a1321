#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FatVolume.h"
#include "VolumeBytes.h"

// How the walk along a chain of clusters ended.
enum class ChainEnd {
  Ended,       // an end-of-chain entry
  Limit,       // the caller needed no more clusters
  Loop,        // the next cluster was already in the chain (value: that cluster)
  Free,        // a free entry inside the chain (value: the cluster whose entry it is)
  Bad,         // an entry marking a bad cluster (value: the cluster whose entry it is)
  PastEnd,     // a cluster number the volume does not have (value: that number)
  Unreadable,  // the dump ends before the table entry (value: the cluster whose entry it is)
};

struct ClusterChain {
  std::vector<std::uint32_t> clusters;
  ChainEnd end = ChainEnd::Ended;
  std::uint32_t value = 0;

  // The walk stopped at a fault of the table, not at the end of the chain or at the limit.
  bool Broken() const { return end != ChainEnd::Ended && end != ChainEnd::Limit; }
};

// Follows the chain from first through the allocation table, collecting at most limit clusters.
// Every cluster is collected once: a chain that comes back to one of its clusters stops there.
ClusterChain FollowChain(VolumeBytes& bytes, const FatVolume& volume, std::uint32_t first,
                         std::size_t limit);
