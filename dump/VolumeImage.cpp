/*
 * Measures how much of a volume the dump can supply as a plain image, then streams that many bytes
 * through a reused block buffer to the sink, reporting progress after each block.
 */
#include "VolumeImage.h"

#include <algorithm>
#include <vector>

#include "FatVolume.h"

namespace {

constexpr std::int64_t kBlockSize = 1 << 20;

}  // namespace

VolumeImageExtent MeasureVolumeImage(const PageGeometry& geometry, const BootSector& bootSector,
                                     std::int64_t dumpSize) {
  VolumeImageExtent extent;
  extent.volumeSize = VolumeSizeOf(bootSector);
  extent.available = VolumeBytesAvailable(geometry, dumpSize);
  // Without a boot-sector size, the image is all the dump holds; a volume of 10 MiB in a dump
  // holding 8 MiB gives 8 MiB.
  extent.imageSize = std::min(extent.volumeSize.value_or(extent.available), extent.available);
  // Uses the full volume size, so this can lie past the dump's end when the image is cut short.
  extent.dataEnd = VolumeEndFileOffset(geometry, extent.volumeSize.value_or(extent.available));
  return extent;
}

std::int64_t CopyVolumeImage(VolumeBytes& volume, std::int64_t imageSize,
                             const VolumeImageSink& sink, const VolumeImageProgress& progress) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(kBlockSize, imageSize)));
  std::int64_t written = 0;
  while (written < imageSize) {
    const auto want = static_cast<std::size_t>(std::min(kBlockSize, imageSize - written));
    const std::size_t delivered = volume.Read(written, std::span(block).first(want));
    if (delivered > 0) {
      sink(std::span(block).first(delivered));
    }
    written += static_cast<std::int64_t>(delivered);
    if (progress) {
      progress(written, imageSize);
    }
    // A short read means the volume ended early; stopping here returns fewer than imageSize.
    if (delivered < want) {
      break;
    }
  }
  return written;
}
