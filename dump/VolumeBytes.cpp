/*
 * Presents a paged dump's data stream, from the boot sector on, as volume bytes. The free
 * functions give the volume's extent in the dump. PagedVolumeBytes maps each volume offset to a
 * file offset through the geometry and reads through DumpReader, serving small reads from one
 * cached window.
 */
#include "VolumeBytes.h"

#include <algorithm>

std::int64_t VolumeBytesAvailable(const PageGeometry& geometry, std::int64_t dumpSize) {
  if (dumpSize <= geometry.BootSectorOffset) {
    return 0;
  }
  // Counts the data bytes before the end of the dump, minus those before the boot sector.
  return geometry.DataBefore(dumpSize) - geometry.DataBefore(geometry.BootSectorOffset);
}

std::int64_t VolumeEndFileOffset(const PageGeometry& geometry, std::int64_t end) {
  if (end <= 0) {
    return 0;
  }
  // Maps the last byte rather than end itself. When end - 1 is the last data byte of a page, the
  // result is the start of that page's spare run, not the next page.
  return geometry.DataToFileOffset(end - 1, geometry.PageSize) + 1;
}

PagedVolumeBytes::PagedVolumeBytes(const DumpReader& reader, const PageGeometry& geometry)
    : reader_(reader),
      geometry_(geometry),
      available_(VolumeBytesAvailable(geometry, reader.Size())) {}

std::size_t PagedVolumeBytes::Read(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return 0;
  }
  // Large reads bypass the window and leave it as it was.
  if (out.size() > WindowSize) {
    return ReadFromDump(offset, out);
  }
  const auto end = offset + static_cast<std::int64_t>(out.size());
  // The window is refilled, starting at offset, whenever the read does not fit wholly inside it.
  if (window_.empty() || offset < windowStart_ ||
      end > windowStart_ + static_cast<std::int64_t>(WindowSize)) {
    window_.resize(WindowSize);
    windowStart_ = offset;
    windowHeld_ = ReadFromDump(offset, window_);
  }
  const auto from = static_cast<std::size_t>(offset - windowStart_);
  std::copy_n(window_.begin() + static_cast<std::ptrdiff_t>(from), out.size(), out.begin());
  // Of the requested bytes, only those within windowHeld_ came from the dump. A start past
  // windowHeld_ gives 0.
  return std::min(out.size(), windowHeld_ - std::min(windowHeld_, from));
}

std::size_t PagedVolumeBytes::ReadFromDump(std::int64_t offset, std::span<std::uint8_t> out) const {
  return reader_.ReadDataAt(geometry_, geometry_.DataToFileOffset(offset, geometry_.PageSize), out);
}
