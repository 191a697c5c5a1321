#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "DumpFile.h"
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
// run of every page stepped over. Opens the dump by path and keeps it open. Throws IoError.
class PagedVolumeBytes : public VolumeBytes {
 public:
  PagedVolumeBytes(const std::string& dumpPath, const PageGeometry& geometry);

  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override;
  // The data stream from the boot sector to the end of the dump.
  std::int64_t Size() const override { return available_; }
  FileIdentity Identity() const { return file_.Identity(); }

 private:
  DumpFile file_;
  PageGeometry geometry_;
  std::int64_t available_ = 0;
};

// The volume bytes a dump of dumpSize bytes holds from the boot sector on.
std::int64_t VolumeBytesAvailable(const PageGeometry& geometry, std::int64_t dumpSize);

// File offset just past the byte at volume offset end - 1: where a volume of `end` bytes ends in
// the dump. 0 for an empty volume.
std::int64_t VolumeEndFileOffset(const PageGeometry& geometry, std::int64_t end);
