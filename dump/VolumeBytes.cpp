#include "VolumeBytes.h"

#include <algorithm>

namespace {

// Data-stream bytes that lie before file offset p: the data runs of the whole pages before it
// and the part of its own page's data run before it.
std::int64_t DataBefore(const PageGeometry& geometry, std::int64_t p) {
  return (p / geometry.PageSize) * geometry.PageDataSize +
         std::min(p % geometry.PageSize, geometry.PageDataSize);
}

}  // namespace

std::int64_t VolumeBytesAvailable(const PageGeometry& geometry, std::int64_t dumpSize) {
  if (dumpSize <= geometry.BootSectorOffset) {
    return 0;
  }
  return DataBefore(geometry, dumpSize) - DataBefore(geometry, geometry.BootSectorOffset);
}

std::int64_t VolumeEndFileOffset(const PageGeometry& geometry, std::int64_t end) {
  if (end <= 0) {
    return 0;
  }
  return geometry.DataToFileOffset(end - 1, geometry.PageSize) + 1;
}

PagedVolumeBytes::PagedVolumeBytes(const std::string& dumpPath, const PageGeometry& geometry)
    : file_(dumpPath), geometry_(geometry) {
  available_ = VolumeBytesAvailable(geometry_, file_.Size());
}

std::size_t PagedVolumeBytes::Read(std::int64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size() && offset >= 0) {
    const std::int64_t at = offset + static_cast<std::int64_t>(done);
    const std::int64_t fileOffset = geometry_.DataToFileOffset(at, geometry_.PageSize);
    const std::int64_t runLeft = geometry_.PageDataSize - fileOffset % geometry_.PageSize;
    const auto take = static_cast<std::size_t>(
        std::min<std::int64_t>(runLeft, static_cast<std::int64_t>(out.size() - done)));
    file_.Seek(fileOffset);
    const std::size_t delivered = file_.Read(out.data() + done, take);
    done += delivered;
    if (delivered < take) {
      break;  // the end of the dump
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
  return done;
}
