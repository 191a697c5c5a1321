/*
 * Judges whether an opened dump looks like a directory table or an allocation-table image with a
 * plausible boot sector at its expected offset, and if not, why. JudgeDump runs its tests in a
 * fixed order, and PlausibleBootSector serves both boot sector checks.
 */
#include "DumpRecognition.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint16_t, 4> SectorSizes = {512, 1024, 2048, 4096};
constexpr std::uint8_t MaxSectorsPerCluster = 128;

// A plain volume image starts with its boot sector, which ends in the bytes 55 AA.
constexpr std::size_t BootSignatureOffset = 510;

bool PlainVolumeAtStart(const DumpReader& reader) {
  std::array<std::uint8_t, BootSignatureOffset + 2> sector{};
  // A file shorter than 512 bytes fails here before the signature is looked at.
  if (reader.ReadAt(0, sector) < sector.size() || sector[BootSignatureOffset] != 0x55 ||
      sector[BootSignatureOffset + 1] != 0xAA) {
    return false;
  }
  return PlausibleBootSector(ParseBootSector(std::span(sector).first(BootSectorFieldBytes)));
}

}  // namespace

bool PlausibleBootSector(const BootSector& bootSector) {
  const std::uint8_t perCluster = bootSector.SectorsPerCluster;
  // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, 6 & 5 is 4. Zero would also give 0, hence
  // the explicit check.
  const bool powerOfTwo = perCluster != 0 && (perCluster & (perCluster - 1)) == 0;
  return std::ranges::find(SectorSizes, bootSector.BytesPerSector) != SectorSizes.end() &&
         powerOfTwo && perCluster <= MaxSectorsPerCluster;
}

DumpDoubt JudgeDump(const DumpReader& reader, DumpKind kind, const BootSector& bootSector,
                    const PageGeometry& geometry) {
  if (reader.Size() == 0) {
    return DumpDoubt::Empty;
  }
  if (kind == DumpKind::DirectoryTable) {
    return DumpDoubt::None;
  }
  // This comes before the offset-0 test, so a plausible boot sector in its place wins over a plain
  // image.
  if (reader.Size() > geometry.BootSectorOffset && PlausibleBootSector(bootSector)) {
    return DumpDoubt::None;
  }
  if (PlainVolumeAtStart(reader)) {
    return DumpDoubt::PlainFatImage;
  }
  return reader.Size() <= geometry.BootSectorOffset ? DumpDoubt::EndsBeforeBootSector
                                                    : DumpDoubt::NoBootSector;
}
