/*
 * Builds paged dump images in memory for the dump tests and writes them to temporary files.
 * PagedImage holds the file bytes and converts between file offsets and data-stream offsets, which
 * skip each page's spare tail. AllocationImage reads its own boot sector fields back to place
 * table entries and clusters. DirectoryImage lays 32-byte records after the recognition text.
 * TempDump puts finished bytes in a uniquely named file that it removes when destroyed.
 */
#include "DumpFixtures.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

PagedImage::PagedImage(std::int64_t pageSize, std::int64_t dataSize, std::int64_t fileSize)
    : pageSize_(pageSize), dataSize_(dataSize) {
  Resize(fileSize);
}

// Only bytes from the old end on are set, so growing keeps earlier writes. A new byte in a page's
// tail, such as offsets 1792 to 2047 of a 2048-byte page, gets SpareMarker, and the other new
// bytes stay zero.
void PagedImage::Resize(std::int64_t fileSize) {
  const auto oldSize = static_cast<std::int64_t>(bytes_.size());
  bytes_.resize(static_cast<std::size_t>(fileSize), 0);
  for (std::int64_t offset = oldSize; offset < fileSize; ++offset) {
    if (offset % pageSize_ >= dataSize_) {
      bytes_[static_cast<std::size_t>(offset)] = SpareMarker;
    }
  }
}

// With 2048-byte pages and 1792 data bytes, stream byte 1800 is byte 8 of the second data run,
// which is file offset 2048 + 8 = 2056.
std::int64_t PagedImage::FileOffsetOf(std::int64_t streamOffset) const {
  return streamOffset / dataSize_ * pageSize_ + streamOffset % dataSize_;
}

// This is the inverse of FileOffsetOf: 2056 gives 1792 + 8 = 1800. A spare offset has no stream
// position.
std::int64_t PagedImage::StreamOffsetOf(std::int64_t fileOffset) const {
  if (fileOffset % pageSize_ >= dataSize_) {
    throw std::logic_error("fixture: file offset in a spare run");
  }
  return fileOffset / pageSize_ * dataSize_ + fileOffset % pageSize_;
}

// Each byte is mapped on its own, so a write that reaches a data run's end goes on at the next
// page's data start.
void PagedImage::WriteData(std::int64_t fileOffset, std::span<const std::uint8_t> bytes) {
  const std::int64_t stream = StreamOffsetOf(fileOffset);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::int64_t target = FileOffsetOf(stream + static_cast<std::int64_t>(i));
    if (target < static_cast<std::int64_t>(bytes_.size())) {
      bytes_[static_cast<std::size_t>(target)] = bytes[i];
    }
  }
}

// Unlike WriteData, this also writes over SpareMarker bytes.
void PagedImage::WriteRaw(std::int64_t fileOffset, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto target = static_cast<std::size_t>(fileOffset) + i;
    if (target < bytes_.size()) {
      bytes_[target] = bytes[i];
    }
  }
}

void PagedImage::WriteWord(std::int64_t fileOffset, std::uint32_t value) {
  const std::uint8_t word[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  WriteRaw(fileOffset, word);
}

AllocationImage::AllocationImage(std::int64_t fileSize) : PagedImage(2048, 1792, fileSize) {
  SetBootField(11, 2, 512);  // bytes per sector
  SetBootField(14, 2, 32);   // reserved sectors
  SetBootField(16, 1, 2);    // number of allocation tables
}

void AllocationImage::SetBootField(std::size_t offset, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * i));
    WriteData(BootSectorOffset + static_cast<std::int64_t>(offset + i),
              std::span<const std::uint8_t>(&byte, 1));
  }
}

// The fields are read back from the image, so later SetBootField calls move the table. By default
// the boot sector is at stream 164352, and adding 512 * 32 gives stream 180736, which is file
// offset 100 * 2048 + 1536 = 206336.
std::int64_t AllocationImage::FatOffset() const {
  const auto& bytes = Bytes();
  const auto field = [&](std::int64_t offset) {
    const auto at =
        static_cast<std::size_t>(FileOffsetOf(StreamOffsetOf(BootSectorOffset) + offset));
    return static_cast<std::int64_t>(bytes[at] | bytes[at + 1] << 8);
  };
  return FileOffsetOf(StreamOffsetOf(BootSectorOffset) + field(11) * field(14));
}

// By default the table starts at stream 180736, a multiple of 4, and 448 entries fill each
// 1792-byte run. So each entry lies inside one data run, and the raw word write stays in data
// bytes.
void AllocationImage::SetEntry(std::uint32_t index, std::uint32_t value) {
  const std::int64_t stream = StreamOffsetOf(FatOffset()) + std::int64_t{index} * 4;
  WriteWord(FileOffsetOf(stream), value);
}

// By default the table is 1536 bytes into its page. The first read is then 512 bytes, 256 of them
// data, giving 64 entries (rounded up). Index 64 lands at 206848, the next page start, and every
// further 448 entries add one page.
void AllocationImage::SetScannedEntry(std::uint32_t index, std::uint32_t value) {
  const std::int64_t fat = FatOffset();
  const std::int64_t firstRead = PageSize() - fat % PageSize();
  const std::int64_t firstEntries = std::max<std::int64_t>(0, (firstRead - 256 + 3) / 4);
  if (index < firstEntries) {
    WriteWord(fat + std::int64_t{index} * 4, value);
    return;
  }
  const std::int64_t j = index - firstEntries;
  WriteWord(fat + firstRead + j / 448 * PageSize() + j % 448 * 4, value);
}

void AllocationImage::SetEntries(std::uint32_t index, std::initializer_list<std::uint32_t> values) {
  for (const std::uint32_t value : values) {
    SetEntry(index++, value);
  }
}

std::int64_t AllocationImage::ClusterFileOffset(std::uint32_t cluster) const {
  // Cluster n starts 993280 + 1024 * n data-stream bytes past the boot sector.
  return FileOffsetOf(StreamOffsetOf(BootSectorOffset) + 993280 + std::int64_t{cluster} * 1024);
}

void AllocationImage::WriteCluster(std::uint32_t cluster, std::span<const std::uint8_t> bytes) {
  WriteData(ClusterFileOffset(cluster), bytes);
}

std::vector<std::uint8_t> AllocationImage::ClusterPattern(std::uint8_t seed, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // Masking with 0x3F keeps each byte in 0..63, below 0x5A. Seed 0 gives 0, 7, ..., 63, and then
    // 70 & 63 = 6.
    bytes[i] = static_cast<std::uint8_t>((seed + i * 7) & 0x3F);
  }
  return bytes;
}

DirectoryImage::DirectoryImage(std::int64_t fileSize) : PagedImage(2112, 1792, fileSize) {
  // The 17 text bytes leave byte 17 zero before the records at 18.
  WriteData(0, BytesOf("TITAN FILE SYSTEM"));
}

void DirectoryImage::SetRecord(std::size_t index, std::string_view name, std::uint32_t size) {
  std::vector<std::uint8_t> record(32, 0);
  // Names longer than 28 bytes are cut, and shorter ones are zero-padded.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 28), record.begin());
  for (int i = 0; i < 4; ++i) {
    record[static_cast<std::size_t>(28 + i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  SetRecordBytes(index, record);
}

void DirectoryImage::SetRecordBytes(std::size_t index, std::span<const std::uint8_t> record) {
  WriteData(FileOffsetOf(18 + static_cast<std::int64_t>(index) * 32), record);
}

namespace {

std::string NewTempPath() {
  static std::atomic<int> counter{0};
  const char* folder = std::getenv("TMPDIR");
  // The process id and an atomic counter keep names distinct across parallel test processes and
  // across calls.
  return std::string(folder != nullptr ? folder : "/tmp") + "/md4-dump-test-" +
         std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".bin";
}

}  // namespace

TempDump::TempDump(std::span<const std::uint8_t> bytes) : path_(NewTempPath()) {
  // The stream closes when the constructor ends, so the bytes are on disk before Path is used.
  std::ofstream file(path_, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    throw std::runtime_error("fixture: cannot write " + path_);
  }
}

TempDump::TempDump(std::string_view text) : TempDump(BytesOf(text)) {}

TempDump::~TempDump() {
  // The result is ignored. After a test renames another TempDump's file over this path, the
  // other's removal finds nothing, and this one removes the renamed file.
  std::remove(path_.c_str());
}

std::vector<std::uint8_t> BytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}
