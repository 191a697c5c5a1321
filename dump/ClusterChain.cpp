#include "ClusterChain.h"

#include <unordered_set>

namespace {

constexpr std::uint32_t kEntryMask = 0x0FFFFFFF;  // the top four bits are reserved
constexpr std::uint32_t kBadCluster = 0x0FFFFFF7;
constexpr std::uint32_t kFirstEndOfChain = 0x0FFFFFF8;

// The table entry of cluster, or nothing when the dump ends before it.
bool ReadEntry(VolumeBytes& bytes, const FatVolume& volume, std::uint32_t cluster,
               std::uint32_t& value) {
  std::uint8_t entry[4] = {};
  if (bytes.Read(volume.fatOffset + std::int64_t{cluster} * 4, entry) < sizeof entry) {
    return false;
  }
  value = (entry[0] | entry[1] << 8 | entry[2] << 16 | std::uint32_t{entry[3]} << 24) & kEntryMask;
  return true;
}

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
    if (chain.clusters.size() >= limit) {
      return Stop(std::move(chain), ChainEnd::Limit, 0);
    }
    std::uint32_t next = 0;
    if (!ReadEntry(bytes, volume, cluster, next)) {
      return Stop(std::move(chain), ChainEnd::Unreadable, cluster);
    }
    if (next >= kFirstEndOfChain) {
      return Stop(std::move(chain), ChainEnd::Ended, next);
    }
    if (next == kBadCluster) {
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
