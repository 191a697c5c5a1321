/*
 * Walks a FAT32 cluster chain from a first cluster, reading each 28-bit entry through
 * ReadChainEntry and collecting clusters until one of seven stops, recorded in the result's end
 * and value. A set of visited clusters catches loops, and limit caps the walk's length.
 */
#include "ClusterChain.h"

#include <unordered_set>

#include "AllocationEntries.h"

namespace {

ClusterChain Stop(ClusterChain chain, ChainEnd end, std::uint32_t value) {
  chain.end = end;
  chain.value = value;
  return chain;
}

}  // namespace

ClusterChain FollowChain(VolumeBytes& bytes, const FatVolume& volume, std::uint32_t first,
                         std::size_t limit) {
  ClusterChain chain;
  if (limit == 0) {
    return Stop(std::move(chain), ChainEnd::Limit, 0);
  }
  if (!volume.HoldsCluster(first)) {
    return Stop(std::move(chain), ChainEnd::PastEnd, first);
  }
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t cluster = first;
  while (true) {
    chain.clusters.push_back(cluster);
    seen.insert(cluster);
    // The cap is checked after the push, so a chain stops with exactly limit clusters and the last
    // one's entry is never read: limit 3 gives three clusters and Limit.
    if (chain.clusters.size() >= limit) {
      return Stop(std::move(chain), ChainEnd::Limit, 0);
    }
    const std::optional<std::uint32_t> entry = ReadChainEntry(bytes, volume.fatOffset, cluster);
    if (!entry) {
      return Stop(std::move(chain), ChainEnd::Unreadable, cluster);
    }
    const std::uint32_t next = *entry;
    if (next >= ChainEndFrom) {
      return Stop(std::move(chain), ChainEnd::Ended, next);
    }
    if (next == ChainBadCluster) {
      return Stop(std::move(chain), ChainEnd::Bad, cluster);
    }
    if (next == 0) {
      return Stop(std::move(chain), ChainEnd::Free, cluster);
    }
    if (!volume.HoldsCluster(next)) {
      return Stop(std::move(chain), ChainEnd::PastEnd, next);
    }
    if (seen.contains(next)) {
      return Stop(std::move(chain), ChainEnd::Loop, next);
    }
    cluster = next;
  }
}
