/*
 * Computes digests of what a dump holds by feeding a Digester: the raw dump in 1 MiB blocks, the
 * volume as a plain image, or one stored file loaded whole.
 */
#include "DumpDigests.h"

#include <algorithm>
#include <vector>

#include "VolumeImage.h"

FileDigests DigestDump(const DumpImage& image) {
  constexpr std::int64_t kBlock = 1 << 20;
  std::vector<std::uint8_t> block(kBlock);
  Digester digester;
  // The digests' size counts the bytes hashed, so it falls short of DumpSize when a read comes
  // back short.
  for (std::int64_t at = 0; at < image.DumpSize(); at += kBlock) {
    const auto count = static_cast<std::size_t>(std::min(kBlock, image.DumpSize() - at));
    const std::size_t held = image.Reader().ReadAt(at, std::span(block).first(count));
    digester.Update(std::span(block).first(held));
    if (held < count) {
      break;  // the file shrank while being read: hash what it held
    }
  }
  return digester.Finish();
}

std::optional<FileDigests> DigestVolumeImage(const DumpImage& image) {
  if (image.IsDirectoryTable()) {
    return std::nullopt;
  }
  const VolumeImageExtent extent =
      MeasureVolumeImage(image.Geometry(), image.Boot(), image.DumpSize());
  if (extent.available == 0) {
    return std::nullopt;  // the dump ends before the boot sector
  }
  PagedVolumeBytes volume = image.Volume();
  Digester digester;
  // Only extent.imageSize bytes are hashed, as MeasureVolumeImage bounds them from the geometry,
  // the boot sector and the dump size.
  CopyVolumeImage(volume, extent.imageSize,
                  [&digester](std::span<const std::uint8_t> block) { digester.Update(block); });
  return digester.Finish();
}

FileDigests DigestStoredFile(StoredFiles& files, std::size_t file, MemoryStream& scratch) {
  files.Load(file, scratch);
  return DigestsOf(scratch.Bytes());
}
