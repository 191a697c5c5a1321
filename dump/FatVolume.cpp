/*
 * Reads a FAT32 volume's layout from its boot sector: sector and cluster sizes, where the
 * allocation table in use and the data area start, how many clusters exist and how large the
 * volume is. DescribeFatVolume computes every field first and only then runs its checks in a fixed
 * order, so a reading that fails at any check still carries the whole layout. TotalSectors is the
 * single rule for sector counts, and VolumeSizeOf builds on it.
 */
#include "FatVolume.h"

#include <algorithm>
#include <bit>

#include "AllocationEntries.h"

namespace {

// Bit 7 of the extended flags turns mirroring off; the low four bits then name the table in use.
constexpr std::uint16_t kMirroringOff = 0x80;
constexpr std::uint16_t kActiveTableMask = 0x0F;

bool IsSectorSize(std::int64_t size) {
  return size == 512 || size == 1024 || size == 2048 || size == 4096;
}

}  // namespace

std::int64_t TotalSectors(const BootSector& bootSector) {
  return bootSector.TotalSectors16 != 0 ? bootSector.TotalSectors16 : bootSector.TotalSectors32;
}

std::optional<std::int64_t> VolumeSizeOf(const BootSector& bootSector) {
  // Size is 0 or less when both sector counts are 0 or the sector size is 0, and the caller then
  // gets nothing.
  const std::int64_t size = TotalSectors(bootSector) * bootSector.BytesPerSector;
  if (size <= 0) {
    return std::nullopt;
  }
  return size;
}

FatVolumeReading DescribeFatVolume(const BootSector& b) {
  FatVolumeReading reading;
  FatVolume& v = reading.volume;
  v.bytesPerSector = b.BytesPerSector;
  v.clusterSize = v.bytesPerSector * b.SectorsPerCluster;
  v.fatSize = std::int64_t{b.SectorsPerFat32} * v.bytesPerSector;
  // The index is clamped to the last copy. For example, ExtFlags 0x82 with two tables gives min(2,
  // 1) = 1, the second copy. With no tables the max keeps the bound at 0.
  const std::int64_t tableInUse =
      (b.ExtFlags & kMirroringOff) != 0
          ? std::min<std::int64_t>(b.ExtFlags & kActiveTableMask, std::max(b.NumberOfFats - 1, 0))
          : 0;
  v.fatOffset = std::int64_t{b.ReservedSectors} * v.bytesPerSector + tableInUse * v.fatSize;
  // The data area lies after every copy of the table, whichever copy is in use.
  v.dataOffset =
      (std::int64_t{b.ReservedSectors} + std::int64_t{b.NumberOfFats} * b.SectorsPerFat32) *
      v.bytesPerSector;
  v.rootCluster = b.RootCluster;
  // A missing size becomes 0, so the NoDataArea check below rejects it.
  v.volumeSize = VolumeSizeOf(b).value_or(0);

  // Returns a copy of the reading with the fault set, keeping the fields already filled.
  const auto fail = [&reading](FatVolumeFault fault) {
    reading.fault = fault;
    return reading;
  };
  if (!IsSectorSize(v.bytesPerSector)) {
    return fail(FatVolumeFault::BadSectorSize);
  }
  // This check must come before the division below, which uses clusterSize as a divisor.
  if (b.SectorsPerCluster == 0 || !std::has_single_bit(b.SectorsPerCluster)) {
    return fail(FatVolumeFault::BadClusterSize);
  }
  if (b.ReservedSectors == 0 || b.NumberOfFats == 0 || b.SectorsPerFat32 == 0) {
    return fail(FatVolumeFault::NoAllocationTable);
  }
  if (b.RootEntries != 0 || b.SectorsPerFat16 != 0) {
    return fail(FatVolumeFault::NotFat32);
  }
  if (v.volumeSize <= v.dataOffset) {
    return fail(FatVolumeFault::NoDataArea);
  }
  // A table too small for the data area limits the clusters to those it describes.
  const std::int64_t dataClusters = (v.volumeSize - v.dataOffset) / v.clusterSize;
  // The first two table entries describe no cluster, hence the minus 2.
  const std::int64_t described = v.fatSize / AllocationEntrySize - 2;
  // The clamp keeps the count at 0 when a table holds fewer than two entries, and keeps it within
  // the fixed upper bound.
  v.clusterCount = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::min(dataClusters, described), 0, 0x0FFFFFF5));
  // The root must be one of clusters 2 to clusterCount + 1.
  if (!v.HoldsCluster(v.rootCluster)) {
    return fail(FatVolumeFault::RootOutsideVolume);
  }
  return reading;
}
