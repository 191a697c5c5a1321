#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BootSector.h"
#include "VolumeBytes.h"

// A FAT32 volume built in memory for the tests of the volume's tree and its extraction: 512-byte
// sectors and clusters, 32 reserved sectors, one allocation table, the root at cluster 2. Only
// the first stored bytes are kept; the rest of the volume the dump holds (held) reads as zeros,
// so a large volume costs little. Reads are counted, and the volume can be made to shrink after
// a number of reads, as a dump cut short while it is read.
class CraftedVolume : public VolumeBytes {
 public:
  static constexpr std::int64_t kClusterSize = 512;

  CraftedVolume(std::uint32_t clusters, std::int64_t stored);

  BootSector Boot() const;
  std::int64_t ClusterOffset(std::uint32_t cluster) const;

  void SetTableEntry(std::uint32_t cluster, std::uint32_t value);
  // Links count clusters from first on, one after another, and ends the chain.
  void LinkRun(std::uint32_t first, std::uint32_t count);
  // Writes a short entry as entry `index` of the folder whose clusters start at folderCluster
  // and follow one another. name11 is the 8.3 name as stored.
  void SetEntry(std::uint32_t folderCluster, std::size_t index, const std::string& name11,
                std::uint8_t attributes, std::uint32_t firstCluster, std::uint32_t size);
  void SetEntryBytes(std::uint32_t folderCluster, std::size_t index,
                     std::span<const std::uint8_t> bytes);
  void Fill(std::uint32_t cluster, std::uint8_t value);

  // After readsBefore more reads, the volume ends at `end`: later reads give nothing past it,
  // though Size() still gives the size at the start, as a dump's size is taken when it is opened.
  void ShrinkAfter(std::size_t readsBefore, std::int64_t end);

  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override;
  std::int64_t Size() const override { return held_; }

  std::size_t reads = 0;

 private:
  std::uint32_t fatSectors_;
  std::int64_t held_;
  std::vector<std::uint8_t> stored_;
  std::optional<std::size_t> shrinkAt_;
  std::int64_t shrunkEnd_ = 0;
};
