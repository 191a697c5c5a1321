#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PageGeometry.h"

// The parameter block of the FAT32-style boot sector of an allocation-table image. Every field
// is little-endian and unsigned; the byte ranges are counted from the first byte of the sector.
struct BootSector {
  std::uint16_t BytesPerSector = 0;               // 11-12
  std::uint8_t SectorsPerCluster = 0;             // 13
  std::uint16_t ReservedSectors = 0;              // 14-15
  std::uint8_t NumberOfFats = 0;                  // 16
  std::uint16_t RootEntries = 0;                  // 17-18
  std::uint16_t TotalSectors16 = 0;               // 19-20
  std::uint8_t MediaDescriptor = 0;               // 21
  std::uint16_t SectorsPerFat16 = 0;              // 22-23
  std::uint16_t SectorsPerTrack = 0;              // 24-25
  std::uint16_t NumberOfHeads = 0;                // 26-27
  std::uint32_t HiddenSectors = 0;                // 28-31
  std::uint32_t TotalSectors32 = 0;               // 32-35
  std::uint32_t SectorsPerFat32 = 0;              // 36-39
  std::uint16_t ExtFlags = 0;                     // 40-41
  std::uint16_t FsVersion = 0;                    // 42-43
  std::uint32_t RootCluster = 0;                  // 44-47
  std::uint16_t FsInfoSector = 0;                 // 48-49
  std::uint16_t BackupBootSector = 0;             // 50-51
  std::uint8_t DriveNumber = 0;                   // 64
  std::uint8_t ReservedByte = 0;                  // 65
  std::uint8_t BootSignature = 0;                 // 66
  std::uint32_t VolumeSerial = 0;                 // 67-70
  std::array<std::uint8_t, 11> VolumeLabel{};     // 71-81
  std::array<std::uint8_t, 11> FileSystemType{};  // 82-92
};

// Bytes of the sector the record is filled from.
inline constexpr std::size_t BootSectorFieldBytes = 93;

// Fills the record from the start of bytes; bytes the span does not hold count as zero.
BootSector ParseBootSector(std::span<const std::uint8_t> bytes);

// The file offsets of the main regions of the volume, as the parameter tab shows them.
struct RegionOffsets {
  std::int64_t BootSector = 0;
  std::int64_t BackupBootSector = 0;
  std::int64_t Fat = 0;  // also the FatOffset the scan starts from
  std::int64_t BackupFat = 0;
  std::int64_t Root = 0;
  std::int64_t FirstDataSector = 0;
};
RegionOffsets ComputeRegionOffsets(const BootSector& bootSector, const PageGeometry& geometry);

// One value box of the parameter tab: the control's name and the text it shows (Windows-1252).
// The front ends own the captions.
struct BootSectorValue {
  std::string_view controlName;
  std::string text;
};

// Every value box of the tab in the order of the tab (left column top to bottom, then the right
// column with the six region offsets last), with the texts an opening shows.
std::vector<BootSectorValue> BootSectorTexts(const BootSector& bootSector,
                                             const PageGeometry& geometry);
// The same boxes as they read at program start: every one "0".
std::vector<BootSectorValue> InitialBootSectorTexts();

// "FDD 3 1/2" for 240, "HDD" for 248, else the decimal value.
std::string MediaDescriptorText(std::uint8_t mediaDescriptor);
// "0x" and at least six upper-case hexadecimal digits, never cut.
std::string RegionOffsetText(std::int64_t offset);
