// The volume's own tree on a hostile volume: 65,000 directory entries that all start one chain
// of 125 MB (a dump of some 144 MB). Goal: under 2 s for the whole tree, as each chain is walked
// once however many entries share it.
//
// The volume is built in memory: its allocation table and its root folder are stored, the rest
// of the volume reads as zeros, as a sparse dump would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BootSector.h"
#include "VolumeTree.h"

namespace {

constexpr std::int64_t kSector = 512;  // also the cluster size: the longest chains
constexpr std::int64_t kReserved = 32;
constexpr std::uint32_t kEntries = 65000;
constexpr std::int64_t kChainBytes = 125LL << 20;

class SparseVolume : public VolumeBytes {
 public:
  SparseVolume() {
    const std::uint32_t rootClusters = kEntries * 32 / kSector + 1;
    chainStart_ = 2 + rootClusters;
    const auto chainClusters = static_cast<std::uint32_t>(kChainBytes / kSector);
    clusters_ = rootClusters + chainClusters;
    fatSectors_ = static_cast<std::uint32_t>(((clusters_ + 2) * 4 + kSector - 1) / kSector);
    stored_.resize(static_cast<std::size_t>(ClusterOffset(chainStart_)));
    Link(2, rootClusters);
    Link(chainStart_, chainClusters);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
      std::uint8_t* entry = stored_.data() + ClusterOffset(2) + std::int64_t{i} * 32;
      const std::string digits = std::to_string(i);
      std::string name = "F";  // appended: GCC 12's -O3 -Wrestrict misreads "F" + std::string
      name.append(7 - digits.size(), '0').append(digits).append("BIN");
      std::memcpy(entry, name.data(), 11);
      entry[11] = 0x20;
      Put(entry + 26, chainStart_, 2);
      Put(entry + 20, chainStart_ >> 16, 2);
      Put(entry + 28, static_cast<std::uint32_t>(kChainBytes), 4);
    }
  }

  BootSector Boot() const {
    BootSector boot;
    boot.BytesPerSector = kSector;
    boot.SectorsPerCluster = 1;
    boot.ReservedSectors = kReserved;
    boot.NumberOfFats = 1;
    boot.SectorsPerFat32 = fatSectors_;
    boot.TotalSectors32 = static_cast<std::uint32_t>(Size() / kSector);
    boot.RootCluster = 2;
    return boot;
  }

  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const std::int64_t held =
        std::clamp<std::int64_t>(Size() - offset, 0, static_cast<std::int64_t>(out.size()));
    const std::int64_t stored =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(stored_.size()) - offset, 0, held);
    if (stored > 0) {
      std::memcpy(out.data(), stored_.data() + offset, static_cast<std::size_t>(stored));
    }
    return static_cast<std::size_t>(held);
  }
  std::int64_t Size() const override { return ClusterOffset(clusters_ + 2); }

 private:
  std::int64_t ClusterOffset(std::uint32_t cluster) const {
    return (kReserved + fatSectors_) * kSector + (std::int64_t{cluster} - 2) * kSector;
  }
  static void Put(std::uint8_t* at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
  void Link(std::uint32_t first, std::uint32_t count) {
    std::uint8_t* table = stored_.data() + kReserved * kSector;
    for (std::uint32_t i = 0; i < count; ++i) {
      Put(table + std::int64_t{first + i} * 4, i + 1 < count ? first + i + 1 : 0x0FFFFFFF, 4);
    }
  }

  std::uint32_t clusters_ = 0;
  std::uint32_t chainStart_ = 0;
  std::uint32_t fatSectors_ = 0;
  std::vector<std::uint8_t> stored_;
};

void BM_TreeOfEntriesSharingOneChain(benchmark::State& state) {
  SparseVolume volume;
  for (auto _ : state) {
    const VolumeTree tree = ReadVolumeTree(volume, volume.Boot());
    benchmark::DoNotOptimize(tree.nodes.size());
    state.counters["problems"] = static_cast<double>(tree.problems.size());
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_TreeOfEntriesSharingOneChain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
