#pragma once

#include <cstdint>
#include <optional>

#include "BootSector.h"

// The FAT32 volume an allocation-table image holds, as its own boot sector describes it. Every
// offset is a volume offset: a data-stream offset counted from the first byte of the boot sector.
struct FatVolume {
  std::int64_t bytesPerSector = 0;
  std::int64_t clusterSize = 0;
  std::int64_t fatOffset =
      0;                     // the allocation table in use (the first copy unless mirroring is off)
  std::int64_t fatSize = 0;  // bytes of one copy
  std::int64_t dataOffset = 0;     // cluster 2, the first cluster that holds data
  std::uint32_t clusterCount = 0;  // clusters 2 to clusterCount + 1 exist
  std::uint32_t rootCluster = 0;
  std::int64_t volumeSize = 0;

  bool HoldsCluster(std::uint32_t cluster) const {
    return cluster >= 2 && cluster - 2 < clusterCount;
  }
  std::int64_t ClusterOffset(std::uint32_t cluster) const {
    return dataOffset + (std::int64_t{cluster} - 2) * clusterSize;
  }
};

// Why a boot sector describes no FAT32 volume that can be read.
enum class FatVolumeFault {
  None,
  BadSectorSize,      // bytes per sector not 512, 1024, 2048 or 4096
  BadClusterSize,     // sectors per cluster not a power of two
  NoAllocationTable,  // no reserved sector, no table, or a table of no sectors
  NotFat32,           // a FAT12/16 layout: a fixed root directory or a 16-bit table size
  NoDataArea,         // the volume ends before its first cluster
  RootOutsideVolume,  // the root cluster is none of the volume's clusters
  // Found when the root is read:
  RootBeyondDump,    // the dump ends before the root cluster
  RootNotDirectory,  // the root cluster holds no directory entries
};

struct FatVolumeReading {
  FatVolumeFault fault = FatVolumeFault::None;
  FatVolume volume;  // filled as far as the boot sector allows, also when there is a fault
};

// Reads the volume's layout from its boot sector.
FatVolumeReading DescribeFatVolume(const BootSector& bootSector);

// The volume's total sectors, as FAT reads them: the 16-bit count when it is not 0, else the
// 32-bit count. Every size and region of the volume is taken from this one rule.
std::int64_t TotalSectors(const BootSector& bootSector);

// The size of the volume in bytes, from its TotalSectors; nothing when the boot sector gives no
// size.
std::optional<std::int64_t> VolumeSizeOf(const BootSector& bootSector);
