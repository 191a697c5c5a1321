/*
 * Maps offsets between the data stream and the file of a paged dump, where each page is a data run
 * followed by a spare run. Mapping forward (DataToFileOffset, AdvanceFileOffset,
 * DataPositionAfter) counts the data runs a stretch crosses and adds one spare run per crossing.
 * DataBefore maps back. Both directions rely on PageDataSize + PageSpareSize equalling PageSize.
 * Also builds the geometries of the two table kinds, and provides buffer readers that zero-fill
 * past the buffer's end.
 */
#include "PageGeometry.h"

#include <algorithm>
#include <cstring>

std::int64_t PageGeometry::DataToFileOffset(std::int64_t offset, std::int64_t pageSize) const {
  // The boot sector's position inside its page is added so that runs are counted from the page
  // start. With the defaults, 187648 % 2048 = 1280, so offset 600 gives (600 + 1280) / 1792 = 1
  // run passed, and the file offset is 187648 + 600 + 256 = 188504.
  const std::int64_t dataRunsPassed = (offset + BootSectorOffset % pageSize) / PageDataSize;
  return BootSectorOffset + offset + dataRunsPassed * PageSpareSize;
}

std::int64_t PageGeometry::ClusterFileOffset(std::uint32_t cluster) const {
  // Clusters are counted from cluster 0 at DataAreaStart, using the fixed ClusterSize and
  // AllocationPageSize rather than this geometry's fields.
  return DataToFileOffset(DataAreaStart + std::int64_t{cluster} * ClusterSize, AllocationPageSize);
}

std::int64_t PageGeometry::AdvanceFileOffset(std::int64_t fileOffset, std::int64_t count) const {
  // Example: a position 1780 bytes into a page, moved by 20, crosses (20 + 1780) / 1792 = 1 run
  // and so also skips 256 spare bytes.
  const std::int64_t dataRunsPassed = (count + fileOffset % PageSize) / PageDataSize;
  return fileOffset + count + dataRunsPassed * PageSpareSize;
}

std::int64_t PageGeometry::DataBytesBefore(std::int64_t fileOffset, std::int64_t count,
                                           std::int64_t end) const {
  // An end before fileOffset gives 0, and an end past the stretch gives count.
  return std::clamp<std::int64_t>(DataBefore(end) - DataBefore(fileOffset), 0, count);
}

std::int64_t PageGeometry::DataBefore(std::int64_t fileOffset) const {
  // An offset inside a spare run counts the whole data run of its page. With PageSize 2048, offset
  // 2000 gives 1792.
  return fileOffset / PageSize * PageDataSize + std::min(fileOffset % PageSize, PageDataSize);
}

std::int64_t PageGeometry::DataPosition(std::int64_t fileOffset) const {
  const std::int64_t inPage = fileOffset % PageSize;
  // With PageSize 2048, offset 2000 becomes 2048.
  return inPage < PageDataSize ? fileOffset : fileOffset - inPage + PageSize;
}

std::int64_t PageGeometry::DataPositionAfter(std::int64_t fileOffset, std::int64_t count) const {
  const std::int64_t start = DataPosition(fileOffset);
  // inPage / PageDataSize is the number of whole pages to move, and the remainder is the position
  // inside the last page. For example, 1700 + 200 gives one page forward and byte 108 of that
  // page.
  const std::int64_t inPage = start % PageSize + count;
  return DataPosition(start - start % PageSize + inPage / PageDataSize * PageSize +
                      inPage % PageDataSize);
}

PageGeometry AllocationTableGeometry() {
  return PageGeometry{};
}

PageGeometry DirectoryTableGeometry(const PageGeometry& previous) {
  PageGeometry geometry = previous;
  // Same data run as the allocation image, but a larger spare run, which keeps PageSize = data +
  // spare.
  geometry.PageDataSize = 1792;
  geometry.PageSize = 2112;
  geometry.PageSpareSize = 320;
  geometry.DirectoryStart = 18;
  return geometry;
}

std::int64_t BytesToPageEnd(std::int64_t fileOffset, std::int64_t pageSize) {
  return pageSize - fileOffset % pageSize;
}

void CopyFromBuffer(std::span<std::uint8_t> destination, std::span<const std::uint8_t> buffer,
                    std::size_t bufferOffset) {
  // Zeroing first means any part the buffer cannot supply reads as 0.
  std::fill(destination.begin(), destination.end(), std::uint8_t{0});
  // Also prevents buffer.size() - bufferOffset from wrapping below.
  if (bufferOffset >= buffer.size()) {
    return;
  }
  const std::size_t count = std::min(destination.size(), buffer.size() - bufferOffset);
  std::memcpy(destination.data(), buffer.data() + bufferOffset, count);
}

std::uint32_t LittleEndianAt(std::span<const std::uint8_t> buffer, std::size_t offset,
                             std::size_t width) {
  std::uint8_t bytes[4] = {};
  // Width is capped at 4. Bytes past width stay 0 from the initializer, so width 2 yields a 16-bit
  // value.
  CopyFromBuffer(std::span<std::uint8_t>(bytes, std::min<std::size_t>(width, 4)), buffer, offset);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
