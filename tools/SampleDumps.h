#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Synthetic flash dumps of our own making, laid out as the console stores them: pages of data
// bytes followed by spare bytes, an allocation-table volume with its boot sector at a fixed
// offset, or a directory table behind the "TITAN FILE SYSTEM" text. Tests, benchmarks, fuzz
// seeds and the make-sample-dumps tool build their dumps with these.
namespace SampleDumps {

using Bytes = std::vector<std::uint8_t>;

// A dump under construction, addressed by its data stream (the data runs of all pages one after
// another, counted from the first byte of the file). Pages not written yet hold erased flash
// (0xFF) in their data run and a spare pattern that differs from page to page, so that a reader
// that does not step over the spare bytes is caught.
class PagedImage {
 public:
  PagedImage(int pageDataSize, int pageSpareSize);

  int PageSize() const { return pageDataSize_ + pageSpareSize_; }
  std::int64_t FileOffsetOf(std::int64_t dataOffset) const;
  // Writes bytes from data-stream offset dataOffset on, stepping over the spare runs.
  void WriteData(std::int64_t dataOffset, std::span<const std::uint8_t> bytes);
  // Grows the file to at least pageCount whole pages.
  void EnsurePages(std::int64_t pageCount);
  std::int64_t PageCount() const;
  const Bytes& File() const { return file_; }
  Bytes TakeFile() { return std::move(file_); }

 private:
  int pageDataSize_;
  int pageSpareSize_;
  Bytes file_;
};

// The geometry of the allocation-table image and the boot sector the builder writes.
inline constexpr std::int64_t kBootSectorOffset = 187648;
inline constexpr std::int64_t kDataAreaStart = 993280;
inline constexpr int kClusterSize = 1024;
inline constexpr std::uint16_t kBytesPerSector = 512;
inline constexpr std::uint16_t kReservedSectors = 32;
inline constexpr std::uint8_t kNumberOfFats = 2;
inline constexpr std::uint32_t kSectorsPerFat = 954;  // two tables fill the gap up to cluster 0
inline constexpr std::uint32_t kEndOfChain = 0x0FFFFFFF;

// How many allocation-table entries the listing's scan reads when the table starts at the
// given file offset (the scan's extent does not depend on the table's size).
std::int64_t ScanEntryCount(std::int64_t fatFileOffset);
// File offset of the first allocation-table entry of the images this builder makes.
std::int64_t FatFileOffset();

// Builds an allocation-table image: a FAT32 boot sector, two copies of the allocation table and
// files stored in consecutive clusters, each chain ending in an end-of-chain entry.
class AllocationTableImageBuilder {
 public:
  AllocationTableImageBuilder();

  // Stores a file in consecutive clusters from NextCluster() on (an empty file still takes one
  // cluster) and chains them; returns the first cluster.
  std::uint32_t AddFile(std::span<const std::uint8_t> content);
  std::uint32_t NextCluster() const { return nextCluster_; }
  // Sets an allocation-table entry directly (both copies).
  void SetEntry(std::uint32_t index, std::uint32_t value);
  // Writes content from the first byte of the cluster on, without touching the table.
  void WriteClusters(std::uint32_t firstCluster, std::span<const std::uint8_t> content);
  std::int64_t ClusterFileOffset(std::uint32_t cluster) const;

  // The dump: the boot sector and both tables written, the file padded to whole pages and to at
  // least minimumFileSize bytes. The builder is left empty.
  Bytes Build(std::int64_t minimumFileSize = 0);

 private:
  void WriteBootSector();
  void WriteVolumeData(std::int64_t volumeOffset, std::span<const std::uint8_t> bytes);

  PagedImage image_;
  std::vector<std::uint32_t> entries_;
  std::uint32_t nextCluster_ = 2;
};

// Builds a directory-table image: the recognition text, one 32-byte record per file and the
// files' data one after another from file offset 15282 on.
class DirectoryTableImageBuilder {
 public:
  // name is Windows-1252 bytes, at most 28 of them.
  void AddFile(const std::string& name, std::span<const std::uint8_t> content);
  // The file offset at which the next added file's data will start.
  std::int64_t NextFileOffset() const;
  Bytes Build() const;

 private:
  struct File {
    std::string name;
    Bytes content;
  };
  std::vector<File> files_;
};

// Contents with the signatures the listing recognises; seed varies the bytes.
Bytes MakeBitmap(int width, int height, std::uint32_t seed);  // a valid 24-bit Windows BMP
Bytes MakeGzip(const std::string& storedName, std::span<const std::uint8_t> content);
Bytes MakeWave(std::size_t sampleCount, std::uint32_t seed);
Bytes MakeMp3(std::size_t frameCount, std::uint32_t seed);
Bytes MakeExecutable(std::size_t size, std::uint32_t seed);
Bytes MakeFolderRecords(int fileCount, std::uint32_t firstCluster);
Bytes MakeText(const std::string& text);
// Bytes that start with no recognised signature.
Bytes MakeOther(std::size_t size, std::uint32_t seed);

// One file of the allocation-table sample: its list position (1-based), the name the listing
// gives it and the bytes stored (before any correction the loader applies).
struct SampleEntry {
  int position;
  std::string name;  // Windows-1252
  Bytes content;
};

// The files of sample-fat.bin in list order, from position 3 on (positions 1 and 2 are the
// table's two reserved entries, clusters 0 and 1, which hold erased flash).
std::vector<SampleEntry> SampleFatEntries();
// The bytes of "domino.bms.gz" as they should be; the dump holds them with one bit flipped at
// the offset the loader corrects.
Bytes DominoGzip();
inline constexpr std::int64_t kDominoFixOffset = 8263;

Bytes MakeSampleFatDump();
Bytes MakeSampleTitanDump();
// The files of sample-titan.bin in directory order.
std::vector<SampleEntry> SampleTitanEntries();

// A full-size allocation-table dump for measurements: a table covering the whole extent of the
// scan, files totalling at least 100 MiB (the largest of largestFileSize bytes) and the file
// padded to at least 128 MiB.
inline constexpr std::int64_t kLargeDumpSize = 128LL << 20;
Bytes MakeLargeFatDump(std::int64_t largestFileSize = 16LL << 20);

// Writes bytes to a file, replacing it. Throws IoError.
void WriteDump(const std::string& path, std::span<const std::uint8_t> bytes);

// Lays a plain volume image (a file that starts with its boot sector, such as mkfs.fat makes)
// into the page layout of an allocation-table dump and writes the dump to dumpPath: the data
// runs of the pages hold erased flash (0xFF) up to the boot sector at file offset 187648, then
// the volume byte for byte, then erased flash to the end of the last page; every spare run holds
// the pattern of the other samples. The volume's own layout decides where its clusters land:
// scripts/make-fat-dump makes volumes whose clusters lie where the listing expects them.
// Streams: memory does not grow with the volume. Throws IoError.
void LayVolumeIntoPages(const std::string& volumePath, const std::string& dumpPath);

}  // namespace SampleDumps
