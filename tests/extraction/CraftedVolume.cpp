/*
 * Builds a sparse FAT32 volume in memory and serves it as volume bytes. The constructor sizes the
 * table and marks the root's one-cluster chain. The setters write table words and 32-byte folder
 * entries into the stored prefix, at offsets from ClusterOffset. Read gives the held size: stored
 * bytes are copied and the rest stays zero, and after the reads set by ShrinkAfter the volume ends
 * earlier.
 */
#include "CraftedVolume.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kSectorSize = 512;
constexpr std::int64_t kReservedSectors = 32;

// Writes value little-endian, lowest byte first; at() throws if the word falls past the stored
// bytes instead of growing them.
void PutWord(std::vector<std::uint8_t>& bytes, std::int64_t offset, std::uint32_t value,
             int width) {
  for (int i = 0; i < width; ++i) {
    bytes.at(static_cast<std::size_t>(offset + i)) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

// The table takes 4 bytes for each entry, counting entries 0 and 1, rounded up to sectors. held_
// ends at the last data cluster and needs fatSectors_ first. With 40 clusters, 168 bytes fit one
// sector, so held_ = 33*512 + 40*512 = 37376.
CraftedVolume::CraftedVolume(std::uint32_t clusters, std::int64_t stored)
    : fatSectors_(static_cast<std::uint32_t>(((clusters + 2) * 4 + kSectorSize - 1) / kSectorSize)),
      held_(ClusterOffset(clusters + 2)),
      stored_(static_cast<std::size_t>(stored), 0) {
  SetTableEntry(0, 0x0FFFFFF8);
  SetTableEntry(1, 0x0FFFFFFF);
  SetTableEntry(2, 0x0FFFFFFF);  // the root: one cluster
}

BootSector CraftedVolume::Boot() const {
  BootSector boot;
  boot.BytesPerSector = static_cast<std::uint16_t>(kSectorSize);
  boot.SectorsPerCluster = 1;
  boot.ReservedSectors = static_cast<std::uint16_t>(kReservedSectors);
  boot.NumberOfFats = 1;
  boot.SectorsPerFat32 = fatSectors_;
  boot.TotalSectors32 = static_cast<std::uint32_t>(held_ / kSectorSize);
  boot.RootCluster = 2;
  return boot;
}

std::int64_t CraftedVolume::ClusterOffset(std::uint32_t cluster) const {
  // The data area follows the reserved sectors and the one table, and cluster 2 is its first
  // cluster.
  return (kReservedSectors + fatSectors_) * kSectorSize +
         (std::int64_t{cluster} - 2) * kClusterSize;
}

void CraftedVolume::SetTableEntry(std::uint32_t cluster, std::uint32_t value) {
  PutWord(stored_, kReservedSectors * kSectorSize + std::int64_t{cluster} * 4, value, 4);
}

void CraftedVolume::LinkRun(std::uint32_t first, std::uint32_t count) {
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    SetTableEntry(first + i, first + i + 1);
  }
  SetTableEntry(first + count - 1, 0x0FFFFFFF);
}

void CraftedVolume::SetEntry(std::uint32_t folderCluster, std::size_t index,
                             const std::string& name11, std::uint8_t attributes,
                             std::uint32_t firstCluster, std::uint32_t size) {
  std::vector<std::uint8_t> entry(32, 0);
  std::copy_n(name11.begin(), std::min<std::size_t>(11, name11.size()), entry.begin());
  entry[11] = attributes;
  // The first cluster is split: the high 16 bits go at bytes 20–21, the low 16 bits at 26–27.
  entry[20] = static_cast<std::uint8_t>(firstCluster >> 16);
  entry[21] = static_cast<std::uint8_t>(firstCluster >> 24);
  entry[26] = static_cast<std::uint8_t>(firstCluster);
  entry[27] = static_cast<std::uint8_t>(firstCluster >> 8);
  for (int i = 0; i < 4; ++i) {
    entry[static_cast<std::size_t>(28 + i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  SetEntryBytes(folderCluster, index, entry);
}

void CraftedVolume::SetEntryBytes(std::uint32_t folderCluster, std::size_t index,
                                  std::span<const std::uint8_t> bytes) {
  const std::int64_t at = ClusterOffset(folderCluster) + static_cast<std::int64_t>(index) * 32;
  std::copy(bytes.begin(), bytes.end(), stored_.begin() + at);
}

void CraftedVolume::Fill(std::uint32_t cluster, std::uint8_t value) {
  const auto at = stored_.begin() + ClusterOffset(cluster);
  std::fill(at, at + kClusterSize, value);
}

void CraftedVolume::ShrinkAfter(std::size_t readsBefore, std::int64_t end) {
  // The count starts from the reads already made, so ShrinkAfter(0, ...) applies from the very
  // next read.
  shrinkAt_ = reads + readsBefore;
  shrunkEnd_ = end;
}

std::size_t CraftedVolume::Read(std::int64_t offset, std::span<std::uint8_t> out) {
  ++reads;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // Taking the minimum with held_ keeps a shrink from ever lengthening the volume.
  const std::int64_t end = shrinkAt_ && reads > *shrinkAt_ ? std::min(held_, shrunkEnd_) : held_;
  const std::int64_t held =
      std::clamp<std::int64_t>(end - offset, 0, static_cast<std::int64_t>(out.size()));
  // Only the part of the held range inside stored_ is copied; the rest of out stays zero from the
  // fill above.
  const std::int64_t stored =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(stored_.size()) - offset, 0, held);
  if (stored > 0) {
    std::memcpy(out.data(), stored_.data() + offset, static_cast<std::size_t>(stored));
  }
  return static_cast<std::size_t>(held);
}
