#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The page layout of a dump: every page is a run of data bytes followed by a run of spare bytes
// that belong to no file. The stored data (the data stream) is the concatenation of the data
// runs. All offsets are 64-bit: a value read from a damaged dump never wraps into an unrelated
// place of the file, it simply lies beyond the end of the dump.
// A default geometry is that of the allocation-table image.
struct PageGeometry {
  std::int64_t BootSectorOffset = 187648;  // file offset of the boot sector
  std::int64_t DataAreaStart = 993280;     // data-stream offset of cluster 0
  std::int64_t PageDataSize = 1792;        // data bytes at the start of each page
  std::int64_t PageSize = 2048;            // bytes of one page in the file, spare bytes included
  std::int64_t PageSpareSize = 256;        // spare bytes at the end of each page
  std::int64_t DirectoryStart = 18;        // data-stream offset of the first directory record

  // File offset of data-stream offset `offset` (counted from the boot sector) of the
  // allocation-table image; callers pass pageSize = 2048.
  std::int64_t DataToFileOffset(std::int64_t offset, std::int64_t pageSize) const;
  // File offset of the first byte of cluster `cluster` of the allocation-table image.
  std::int64_t ClusterFileOffset(std::uint32_t cluster) const;
  // File offset `count` data bytes after `fileOffset`, which lies inside a data run.
  std::int64_t AdvanceFileOffset(std::int64_t fileOffset, std::int64_t count) const;
  // Of the count data bytes from fileOffset (inside a data run) on, how many lie before the file
  // offset end: how much of a stretch a dump of end bytes holds.
  std::int64_t DataBytesBefore(std::int64_t fileOffset, std::int64_t count, std::int64_t end) const;
  // Data-stream bytes at file offsets below fileOffset: the data runs of the whole pages before
  // it and the part of its own page's data run before it.
  std::int64_t DataBefore(std::int64_t fileOffset) const;
  // The file offset of the first data byte at or after fileOffset: fileOffset itself inside a
  // data run, the start of the next page inside a spare run.
  std::int64_t DataPosition(std::int64_t fileOffset) const;
  // The file offset of the data byte that lies count data bytes after the one DataPosition gives.
  std::int64_t DataPositionAfter(std::int64_t fileOffset, std::int64_t count) const;
};

// Fixed sizes of the allocation-table image: its readers pass the page size and step over the
// spare runs as these constants, which equal the fields of its geometry.
inline constexpr std::int64_t ClusterSize = 1024;
inline constexpr std::int64_t AllocationPageSize = 2048;  // page size its readers pass
inline constexpr std::int64_t AllocationSpareSize = 256;  // spare run its readers step over

// The geometry the opening sets for each kind.
PageGeometry AllocationTableGeometry();
// BootSectorOffset and DataAreaStart are kept from `previous`: this kind never reads them.
PageGeometry DirectoryTableGeometry(const PageGeometry& previous);

// Bytes from fileOffset to the end of its page, spare run included (1 to pageSize).
std::int64_t BytesToPageEnd(std::int64_t fileOffset, std::int64_t pageSize);

// Copies destination.size() bytes of buffer from bufferOffset on; bytes past the end of buffer
// are zero, so no copy ever reads beyond it.
void CopyFromBuffer(std::span<std::uint8_t> destination, std::span<const std::uint8_t> buffer,
                    std::size_t bufferOffset);

// The little-endian unsigned word of `width` (1, 2 or 4) bytes at offset; zero beyond buffer.
std::uint32_t LittleEndianAt(std::span<const std::uint8_t> buffer, std::size_t offset,
                             std::size_t width);
