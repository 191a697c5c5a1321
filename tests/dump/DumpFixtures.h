#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small dump images built in memory for the engine's tests, and the temporary files that hold
// them.

// Marker of the spare bytes of every page: a byte of it in assembled content means a spare run
// was not dropped.
inline constexpr std::uint8_t SpareMarker = 0x5A;

// A paged image: pages of pageSize bytes, the first dataSize data bytes, the rest spare bytes
// (SpareMarker). Data bytes start as zero. The data stream is counted from the start of page 0.
class PagedImage {
 public:
  PagedImage(std::int64_t pageSize, std::int64_t dataSize, std::int64_t fileSize);

  // File offset of data-stream byte streamOffset.
  std::int64_t FileOffsetOf(std::int64_t streamOffset) const;
  // Data-stream offset of a file offset inside a data run.
  std::int64_t StreamOffsetOf(std::int64_t fileOffset) const;

  // Writes bytes into the data stream from the data byte at fileOffset on, stepping over spare
  // runs. Bytes beyond the end of the image are dropped.
  void WriteData(std::int64_t fileOffset, std::span<const std::uint8_t> bytes);
  // Writes bytes at a plain file offset, spare runs included.
  void WriteRaw(std::int64_t fileOffset, std::span<const std::uint8_t> bytes);
  void WriteWord(std::int64_t fileOffset, std::uint32_t value);  // little-endian, raw

  void Resize(std::int64_t fileSize);
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::int64_t PageSize() const { return pageSize_; }
  std::int64_t DataSize() const { return dataSize_; }

 private:
  std::int64_t pageSize_;
  std::int64_t dataSize_;
  std::vector<std::uint8_t> bytes_;
};

// An allocation-table image: boot sector at 187648 (512 bytes per sector, 32 reserved sectors,
// so the allocation table starts at 206336 unless changed), table entries written where the
// scan and the loads read them, clusters at their data-stream positions.
class AllocationImage : public PagedImage {
 public:
  static constexpr std::int64_t BootSectorOffset = 187648;
  static constexpr std::int64_t DefaultSize = 1400 * 1024;

  explicit AllocationImage(std::int64_t fileSize = DefaultSize);

  // A boot sector field (offset and width as in the sector layout).
  void SetBootField(std::size_t offset, std::size_t width, std::uint32_t value);
  std::int64_t FatOffset() const;  // from the boot sector's reserved sectors x bytes per sector

  // Entry index of the allocation table, placed as the loads read it (a data-stream sequence).
  void SetEntry(std::uint32_t index, std::uint32_t value);
  // Entry index as the scan reads it: from FatOffset, the data part of each read, whose first
  // read ends at the end of FatOffset's page.
  void SetScannedEntry(std::uint32_t index, std::uint32_t value);
  // Consecutive entries from index on.
  void SetEntries(std::uint32_t index, std::initializer_list<std::uint32_t> values);

  std::int64_t ClusterFileOffset(std::uint32_t cluster) const;
  void WriteCluster(std::uint32_t cluster, std::span<const std::uint8_t> bytes);
  // Recognisable content: byte i is (seed + i * 7) & 0x3F, never the spare marker and never
  // the start of a naming signature.
  static std::vector<std::uint8_t> ClusterPattern(std::uint8_t seed, std::size_t size = 1024);
};

// A directory-table image: the recognition text, 32-byte records from data-stream offset 18,
// file data from file offset 15282 on.
class DirectoryImage : public PagedImage {
 public:
  explicit DirectoryImage(std::int64_t fileSize = 64 * 2112);

  void SetRecord(std::size_t index, std::string_view name, std::uint32_t size);
  void SetRecordBytes(std::size_t index, std::span<const std::uint8_t> record);
};

// A file in the temporary folder holding bytes; removed when the object goes.
class TempDump {
 public:
  explicit TempDump(std::span<const std::uint8_t> bytes);
  explicit TempDump(std::string_view text);
  ~TempDump();
  TempDump(const TempDump&) = delete;
  TempDump& operator=(const TempDump&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::uint8_t> BytesOf(std::string_view text);
