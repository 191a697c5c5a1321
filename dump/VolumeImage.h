#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "BootSector.h"
#include "PageGeometry.h"
#include "VolumeBytes.h"

// The volume of an allocation-table dump as a plain image: the data stream from the boot sector
// on, the spare run of every page removed, as far as the volume reaches.

struct VolumeImageExtent {
  std::optional<std::int64_t> volumeSize;  // from the boot sector's total sectors
  std::int64_t available = 0;              // volume bytes the dump holds
  std::int64_t imageSize = 0;  // the volume as far as the dump holds it; without a size, all of it
  std::int64_t dataEnd = 0;    // file offset just past the volume's last byte (of its full size)

  bool CutShort() const { return volumeSize && *volumeSize > available; }
};

VolumeImageExtent MeasureVolumeImage(const PageGeometry& geometry, const BootSector& bootSector,
                                     std::int64_t dumpSize);

// Receives the image in order, a block at a time.
using VolumeImageSink = std::function<void(std::span<const std::uint8_t> block)>;
// Called after every block with the bytes written so far and the image size.
using VolumeImageProgress = std::function<void(std::int64_t written, std::int64_t total)>;

// Streams the first imageSize bytes of the volume to sink, a block of at most 1 MiB at a time,
// so memory does not grow with the dump. Returns the bytes written (fewer than imageSize only
// when the volume holds fewer than it was measured to). Throws IoError.
std::int64_t CopyVolumeImage(VolumeBytes& volume, std::int64_t imageSize,
                             const VolumeImageSink& sink, const VolumeImageProgress& progress = {});
