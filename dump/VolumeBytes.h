#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "DumpReader.h"
#include "PageGeometry.h"

// The bytes of a volume, addressed by volume offset (0 is the first byte of its boot sector).
class VolumeBytes {
 public:
  virtual ~VolumeBytes() = default;
  // Counted read of out.size() bytes from offset: returns how many the source holds (fewer at
  // its end); the rest of out is set to zero.
  virtual std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // How many bytes the source holds from offset 0 on.
  virtual std::int64_t Size() const = 0;
};

// The volume of an allocation-table dump: the data stream from the boot sector on, the spare
// run of every page stepped over. It reads the open dump through its reader, at offsets only, so
// the counted reads of the listing and the loads deliver what they would without it. Throws
// IoError.
// The volume's tree is read in small pieces (allocation-table entries of 4 bytes, folder clusters
// of a few KiB) that mostly lie close together: reads up to WindowSize bytes are served from a
// window of that many volume bytes read at once, larger ones go straight into place.
class PagedVolumeBytes : public VolumeBytes {
 public:
  static constexpr std::size_t WindowSize = 64 << 10;

  PagedVolumeBytes(const DumpReader& reader, const PageGeometry& geometry);

  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override;
  // The data stream from the boot sector to the end of the dump.
  std::int64_t Size() const override { return available_; }

 private:
  std::size_t ReadFromDump(std::int64_t offset, std::span<std::uint8_t> out) const;

  const DumpReader& reader_;
  PageGeometry geometry_;
  std::int64_t available_ = 0;
  std::vector<std::uint8_t> window_;  // volume bytes from windowStart_ on; empty until a read
  std::int64_t windowStart_ = 0;
  std::size_t windowHeld_ = 0;  // of them, the bytes the dump holds (the rest are zero)
};

// The volume bytes a dump of dumpSize bytes holds from the boot sector on.
std::int64_t VolumeBytesAvailable(const PageGeometry& geometry, std::int64_t dumpSize);

// File offset just past the byte at volume offset end - 1: where a volume of `end` bytes ends in
// the dump. 0 for an empty volume.
std::int64_t VolumeEndFileOffset(const PageGeometry& geometry, std::int64_t end);
