/*
 * Builds synthetic flash dumps in which each page holds a run of data followed by spare bytes.
 * PagedImage maps data-stream offsets to file offsets and fills new pages as erased flash.
 * AllocationTableImageBuilder lays a FAT32 volume into that stream from its boot sector on.
 * DirectoryTableImageBuilder writes a recognition text, 32-byte name-and-size records and then the
 * files back to back. Content generators make small valid files of several formats, EntryAt and
 * the Sample…Entries functions pick them per position, and each Make…Dump feeds them to a builder
 * whose Build returns the bytes for WriteDump.
 */
#include "SampleDumps.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "DumpFile.h"
#include "IoError.h"

namespace SampleDumps {
namespace {

constexpr int kFatPageDataSize = 1792;
constexpr int kFatPageSpareSize = 256;
constexpr int kTitanPageDataSize = 1792;
constexpr int kTitanPageSpareSize = 320;
// This is a file offset; NextFileOffset and Build turn it into a data-stream offset.
constexpr std::int64_t kTitanFirstFileOffset = 15282;
// Data offset of the first directory record; the recognition text fills the bytes before it.
constexpr std::int64_t kTitanDirectoryStart = 18;
constexpr int kTitanRecordSize = 32;
// Each record holds the name in its first 28 bytes, followed by the size as a little-endian 32-bit
// value.
constexpr int kTitanNameSize = 28;
constexpr char kTitanText[] = "TITAN FILE SYSTEM";

// Data-stream offset of the boot sector: 91 whole data runs and 1280 bytes into the 92nd.
constexpr std::int64_t kBootDataOffset =
    (kBootSectorOffset / 2048) * kFatPageDataSize + kBootSectorOffset % 2048;
// The number of entries in one table copy, at four bytes each.
constexpr std::int64_t kFatEntriesPerCopy = kSectorsPerFat * kBytesPerSector / 4;
// Values of the entries that describe clusters past the end of the sample dump.
constexpr std::uint32_t kClustersBeyondTheDump = 0x100000;

// A small deterministic generator, so every build writes the same samples.
class Random {
 public:
  // Multiplying and adding 1 spreads nearby seeds apart and gives seed 0 a nonzero state, which
  // xorshift needs because a zero state stays zero.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // This takes the remainder, so limit must not be zero.
  std::uint32_t Below(std::uint32_t limit) { return static_cast<std::uint32_t>(Next() % limit); }
  void Fill(std::span<std::uint8_t> bytes) {
    std::size_t i = 0;
    // Each whole eight-byte word takes one Next, low byte first; each leftover byte takes its own
    // Next.
    for (; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t value = Next();
      for (int b = 0; b < 8; ++b) {
        bytes[i + b] = static_cast<std::uint8_t>(value >> (8 * b));
      }
    }
    for (; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(Next());
    }
  }

 private:
  std::uint64_t state_;
};

// Overwrites bytes in place, so out must already reach at+1; the Append helpers grow out instead.
void PutLittle16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLittle32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

void Append(Bytes& out, std::string_view text) {
  for (const char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
  }
}

void AppendLittle(Bytes& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

// The most significant byte goes first, as ID3v2.3 frame sizes are stored.
void AppendBig32(Bytes& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      // Builds the reflected CRC-32 table that gzip uses: each entry is its index run through
      // eight shift-and-xor steps.
      c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

// The spare bytes of every page differ from page to page and from erased flash.
std::uint8_t SpareByte(std::int64_t page, int i) {
  // The value wraps modulo 256: page 0 starts 11 18 1F, and page 1 starts at 2E.
  return static_cast<std::uint8_t>(page * 29 + i * 7 + 0x11);
}

void WriteAll(int file, std::span<const std::uint8_t> bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop resumes after them. It retries when a
    // signal interrupts the write and throws on any other error.
    const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw IoError("Cannot write file", errno, path);
    }
    done += static_cast<std::size_t>(written);
  }
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static constexpr auto kTable = MakeCrcTable();
  // Starting from all ones and inverting the result are both part of the CRC-32 that gzip stores.
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : bytes) {
    crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

}  // namespace

// ---- PagedImage ----

PagedImage::PagedImage(int pageDataSize, int pageSpareSize)
    : pageDataSize_(pageDataSize), pageSpareSize_(pageSpareSize) {}

std::int64_t PagedImage::FileOffsetOf(std::int64_t dataOffset) const {
  // Each page holds pageDataSize_ data bytes and then its spare bytes. Example with FAT pages:
  // data offset 1800 is 8 bytes into page 1's run, which is file offset PageSize() + 8.
  return (dataOffset / pageDataSize_) * PageSize() + dataOffset % pageDataSize_;
}

std::int64_t PagedImage::PageCount() const {
  // A partial page at the file's end is not counted.
  return static_cast<std::int64_t>(file_.size()) / PageSize();
}

void PagedImage::EnsurePages(std::int64_t pageCount) {
  std::int64_t page = PageCount();
  if (page >= pageCount) {
    return;
  }
  // Pages are only ever added. New bytes start as erased flash (FF), and the loop below then
  // stamps each new page's spare area.
  file_.resize(static_cast<std::size_t>(pageCount * PageSize()), 0xFF);
  for (; page < pageCount; ++page) {
    const auto spareStart = static_cast<std::size_t>(page * PageSize() + pageDataSize_);
    for (int i = 0; i < pageSpareSize_; ++i) {
      file_[spareStart + i] = SpareByte(page, i);
    }
  }
}

void PagedImage::WriteData(std::int64_t dataOffset, std::span<const std::uint8_t> bytes) {
  const std::int64_t end = dataOffset + static_cast<std::int64_t>(bytes.size());
  // Rounds up so that the page holding the last byte exists.
  EnsurePages((end + pageDataSize_ - 1) / pageDataSize_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::int64_t at = dataOffset + static_cast<std::int64_t>(done);
    // The copy stops at the end of the current page's data run, so spare areas are skipped.
    // Example: 4 bytes at data offset 1790 of a FAT image put 2 bytes at the end of page 0's run
    // and 2 at the start of page 1's.
    const std::size_t runLeft = static_cast<std::size_t>(pageDataSize_ - at % pageDataSize_);
    const std::size_t take = std::min(runLeft, bytes.size() - done);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), take,
                file_.begin() + FileOffsetOf(at));
    done += take;
  }
}

// ---- allocation-table image ----

std::int64_t FatFileOffset() {
  const PagedImage geometry(kFatPageDataSize, kFatPageSpareSize);
  // The first table copy starts right after the reserved sectors, counted from the boot sector's
  // place in the data stream.
  return geometry.FileOffsetOf(kBootDataOffset + kReservedSectors * kBytesPerSector);
}

std::int64_t ScanEntryCount(std::int64_t fatFileOffset) {
  constexpr std::int64_t kScanLimit = 58720256;
  // The first read runs from the table's offset to the next 2048-byte boundary, and later reads
  // take 2048 bytes. Each read yields (readSize - 256) / 4 entries, rounded up, or none when
  // negative. scanTotal grows by the running sum of reads plus the read itself, and the loop stops
  // once it reaches kScanLimit. Example: a table 1024 bytes into a block first reads 1024 bytes,
  // for (1024 - 256 + 3) / 4 = 192 entries.
  std::int64_t readSize = 2048 - fatFileOffset % 2048;
  std::int64_t readSum = 0;
  std::int64_t scanTotal = 0;
  std::int64_t entries = 0;
  while (scanTotal < kScanLimit) {
    readSum += readSize;
    scanTotal += readSum;
    entries += std::max<std::int64_t>(0, (readSize - 256 + 3) / 4);
    scanTotal += readSize;
    readSize = 2048;
  }
  return entries;
}

AllocationTableImageBuilder::AllocationTableImageBuilder()
    : image_(kFatPageDataSize, kFatPageSpareSize) {
  // The two reserved entries of a FAT32 table; both read as end-of-chain entries.
  SetEntry(0, 0x0FFFFFF8);
  SetEntry(1, kEndOfChain);
}

void AllocationTableImageBuilder::SetEntry(std::uint32_t index, std::uint32_t value) {
  // Entries beyond one copy of the table cannot be stored. entries_ grows on demand, and any gap
  // is filled with zeros, which mark free clusters.
  if (index >= kFatEntriesPerCopy) {
    throw std::out_of_range("allocation-table entry beyond the table");
  }
  if (index >= entries_.size()) {
    entries_.resize(index + 1, 0);
  }
  entries_[index] = value;
}

void AllocationTableImageBuilder::WriteVolumeData(std::int64_t volumeOffset,
                                                  std::span<const std::uint8_t> bytes) {
  // Volume offset 0 is the boot sector, which lies at kBootDataOffset in the data stream.
  image_.WriteData(kBootDataOffset + volumeOffset, bytes);
}

std::int64_t AllocationTableImageBuilder::ClusterFileOffset(std::uint32_t cluster) const {
  // Clusters count from the data area's start without subtracting 2, so clusters 0 and 1 take room
  // there too.
  return image_.FileOffsetOf(kBootDataOffset + kDataAreaStart +
                             static_cast<std::int64_t>(cluster) * kClusterSize);
}

void AllocationTableImageBuilder::WriteClusters(std::uint32_t firstCluster,
                                                std::span<const std::uint8_t> content) {
  WriteVolumeData(kDataAreaStart + static_cast<std::int64_t>(firstCluster) * kClusterSize, content);
}

std::uint32_t AllocationTableImageBuilder::AddFile(std::span<const std::uint8_t> content) {
  // Clusters are handed out in order with no gaps, so every file is one contiguous run.
  const std::uint32_t first = nextCluster_;
  const auto clusters = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, (content.size() + kClusterSize - 1) / kClusterSize));
  // Each cluster's entry points to the next, and the last holds end-of-chain: a file of two and a
  // half clusters gets first → first+1 → first+2 → end.
  for (std::uint32_t i = 0; i + 1 < clusters; ++i) {
    SetEntry(first + i, first + i + 1);
  }
  SetEntry(first + clusters - 1, kEndOfChain);
  // The unused tail of the last cluster is zero, as a file system leaves it.
  Bytes padded(content.begin(), content.end());
  padded.resize(static_cast<std::size_t>(clusters) * kClusterSize, 0);
  WriteClusters(first, padded);
  nextCluster_ = first + clusters;
  return first;
}

void AllocationTableImageBuilder::WriteBootSector() {
  // Fields sit at the FAT32 boot sector offsets: 11 bytes per sector, 13 sectors per cluster, 14
  // reserved sectors, 16 table count, 21 media, 24 and 26 sectors per track and heads, 32 total
  // sectors, 36 sectors per table.
  Bytes sector(512, 0);
  const std::uint8_t jump[] = {0xEB, 0x58, 0x90};
  std::copy(std::begin(jump), std::end(jump), sector.begin());
  std::copy_n("MSWIN4.1", 8, sector.begin() + 3);
  PutLittle16(sector, 11, kBytesPerSector);
  sector[13] = kClusterSize / kBytesPerSector;
  PutLittle16(sector, 14, kReservedSectors);
  sector[16] = kNumberOfFats;
  sector[21] = 0xF8;  // fixed disk
  PutLittle16(sector, 24, 63);
  PutLittle16(sector, 26, 255);
  // The volume runs from the boot sector to the end of the last page, so this needs the final page
  // count; Build writes the boot sector last for that reason.
  const std::int64_t volumeBytes = image_.PageCount() * kFatPageDataSize - kBootDataOffset;
  PutLittle32(sector, 32, static_cast<std::uint32_t>(volumeBytes / kBytesPerSector));
  PutLittle32(sector, 36, kSectorsPerFat);
  PutLittle32(sector, 44, 2);  // root cluster
  PutLittle16(sector, 48, 1);  // FS information sector
  PutLittle16(sector, 50, 6);  // backup boot sector
  // Offsets 64, 66 and 67 hold the drive number, extended boot signature and volume ID; 71 and 82
  // hold the label and type text.
  sector[64] = 0x80;
  sector[66] = 0x29;
  PutLittle32(sector, 67, 0x1234ABCD);
  std::copy_n("MD4 FLASH  ", 11, sector.begin() + 71);
  std::copy_n("FAT32   ", 8, sector.begin() + 82);
  sector[510] = 0x55;
  sector[511] = 0xAA;
  WriteVolumeData(0, sector);
}

Bytes AllocationTableImageBuilder::Build(std::int64_t minimumFileSize) {
  // The whole table is written: entries of free clusters hold zero.
  Bytes table(static_cast<std::size_t>(kFatEntriesPerCopy) * 4, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    PutLittle32(table, i * 4, entries_[i]);
  }
  // Every table copy gets the same bytes, laid one after another after the reserved sectors.
  for (int copy = 0; copy < kNumberOfFats; ++copy) {
    WriteVolumeData((kReservedSectors + copy * std::int64_t{kSectorsPerFat}) * kBytesPerSector,
                    table);
  }
  // Pads the image up to minimumFileSize, rounded up to whole pages; when the image is already
  // that big, nothing is added.
  image_.EnsurePages((minimumFileSize + image_.PageSize() - 1) / image_.PageSize());
  WriteBootSector();
  // Resets the table so that the builder starts again from cluster 2; the image's bytes leave
  // through TakeFile.
  entries_.clear();
  nextCluster_ = 2;
  return image_.TakeFile();
}

// ---- directory-table image ----

void DirectoryTableImageBuilder::AddFile(const std::string& name,
                                         std::span<const std::uint8_t> content) {
  // A name of exactly 28 bytes fills its field with no terminating zero.
  if (name.size() > static_cast<std::size_t>(kTitanNameSize)) {
    throw std::invalid_argument("directory-table names hold at most 28 bytes");
  }
  files_.push_back({name, Bytes(content.begin(), content.end())});
}

std::int64_t DirectoryTableImageBuilder::NextFileOffset() const {
  const PagedImage geometry(kTitanPageDataSize, kTitanPageSpareSize);
  // kTitanFirstFileOffset is a file offset, and its page number and place in the page turn it into
  // a data-stream offset. Files follow one another with no alignment, so their sizes add up to the
  // next start.
  std::int64_t dataOffset = (kTitanFirstFileOffset / geometry.PageSize()) * kTitanPageDataSize +
                            kTitanFirstFileOffset % geometry.PageSize();
  for (const File& file : files_) {
    dataOffset += static_cast<std::int64_t>(file.content.size());
  }
  return geometry.FileOffsetOf(dataOffset);
}

Bytes DirectoryTableImageBuilder::Build() const {
  PagedImage image(kTitanPageDataSize, kTitanPageSpareSize);
  const std::int64_t firstFileData =
      (kTitanFirstFileOffset / image.PageSize()) * kTitanPageDataSize +
      kTitanFirstFileOffset % image.PageSize();
  // This counts the records that fit between the directory start and the first file's data. The >=
  // test keeps at least one record free for the all-zero record that ends the directory.
  const std::int64_t recordsRoom = (firstFileData - kTitanDirectoryStart) / kTitanRecordSize;
  if (static_cast<std::int64_t>(files_.size()) >= recordsRoom) {
    throw std::length_error("too many files for the directory table");
  }
  // Everything from the recognition text up to the first file's data is written, so the record
  // after the last file is all zeros and ends the directory.
  Bytes head(static_cast<std::size_t>(firstFileData), 0);
  // Copies the 17 characters only, without the string's terminating zero.
  std::copy_n(kTitanText, 17, head.begin());
  std::size_t at = kTitanDirectoryStart;
  for (const File& file : files_) {
    // The name is copied without padding; the rest of its field is already zero.
    std::copy(file.name.begin(), file.name.end(), head.begin() + static_cast<std::ptrdiff_t>(at));
    PutLittle32(head, at + kTitanNameSize, static_cast<std::uint32_t>(file.content.size()));
    at += kTitanRecordSize;
  }
  // head covers data offsets 0 up to the first file, so one write lays out the text, the records
  // and the zero gaps.
  image.WriteData(0, head);
  std::int64_t dataOffset = firstFileData;
  for (const File& file : files_) {
    image.WriteData(dataOffset, file.content);
    dataOffset += static_cast<std::int64_t>(file.content.size());
  }
  return image.TakeFile();
}

// ---- contents ----

Bytes MakeBitmap(int width, int height, std::uint32_t seed) {
  // Rows of 24-bit pixels are padded to a multiple of 4 bytes: a width of 10 takes 30 bytes,
  // stored as 32.
  const int stride = (width * 3 + 3) & ~3;
  const auto imageSize = static_cast<std::uint32_t>(stride * height);
  // 54 header bytes (a 14-byte file header and a 40-byte info header) come before the pixels.
  Bytes out(54 + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLittle32(out, 2, static_cast<std::uint32_t>(out.size()));
  PutLittle32(out, 10, 54);
  PutLittle32(out, 14, 40);
  PutLittle32(out, 18, static_cast<std::uint32_t>(width));
  // A positive height stores rows bottom-up.
  PutLittle32(out, 22, static_cast<std::uint32_t>(height));
  PutLittle16(out, 26, 1);
  PutLittle16(out, 28, 24);
  PutLittle32(out, 34, imageSize);
  PutLittle32(out, 38, 2835);
  PutLittle32(out, 42, 2835);
  // A diagonal colour gradient with a cross, different for every seed.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t pixel = 54 + static_cast<std::size_t>(y * stride + x * 3);
      const bool cross = x == width / 2 || y == height / 2;
      // Pixels are stored blue, green, red. max(1, …) keeps a one-pixel width or height from
      // dividing by zero.
      out[pixel] = static_cast<std::uint8_t>(cross ? 255 : x * 255 / std::max(1, width - 1));
      out[pixel + 1] = static_cast<std::uint8_t>(cross ? 255 : y * 255 / std::max(1, height - 1));
      // The value wraps modulo 256 in the cast.
      out[pixel + 2] = static_cast<std::uint8_t>(cross ? 255 : seed * 53 + (x ^ y) * 4);
    }
  }
  return out;
}

Bytes MakeGzip(const std::string& storedName, std::span<const std::uint8_t> content) {
  // The header stores the name (flag FNAME) and no extra field, so the name starts at byte 10.
  Bytes out = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0x00, 0x03};
  Append(out, storedName);
  out.push_back(0);
  // Stored deflate blocks need no compressor and still make a valid gzip file.
  std::size_t done = 0;
  // do-while, so that empty content still gets one final stored block of length 0.
  do {
    const std::size_t take = std::min<std::size_t>(65535, content.size() - done);
    const bool last = done + take == content.size();
    // The block's first byte holds BFINAL in bit 0 and block type 00 (stored) in the next two
    // bits. The remaining bits are the padding to a byte boundary that stored blocks need, so LEN
    // and NLEN follow at once.
    out.push_back(last ? 1 : 0);
    AppendLittle(out, static_cast<std::uint32_t>(take), 2);
    AppendLittle(out, static_cast<std::uint32_t>(~take & 0xFFFF), 2);
    out.insert(out.end(), content.begin() + static_cast<std::ptrdiff_t>(done),
               content.begin() + static_cast<std::ptrdiff_t>(done + take));
    done += take;
  } while (done < content.size());
  AppendLittle(out, Crc32(content), 4);
  // The trailer holds the CRC, then ISIZE, the content length modulo 2^32.
  AppendLittle(out, static_cast<std::uint32_t>(content.size()), 4);
  return out;
}

Bytes MakeWave(std::size_t sampleCount, std::uint32_t seed) {
  Bytes out;
  Append(out, "RIFF");
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the samples.
  AppendLittle(out, static_cast<std::uint32_t>(36 + sampleCount), 4);
  Append(out, "WAVEfmt ");
  AppendLittle(out, 16, 4);
  AppendLittle(out, 1, 2);     // PCM
  AppendLittle(out, 1, 2);     // mono
  AppendLittle(out, 8000, 4);  // samples per second
  AppendLittle(out, 8000, 4);  // bytes per second
  // Block align 1 and 8 bits per sample mean one unsigned byte per sample.
  AppendLittle(out, 1, 2);
  AppendLittle(out, 8, 2);
  Append(out, "data");
  AppendLittle(out, static_cast<std::uint32_t>(sampleCount), 4);
  // The seed picks a period between 20 and 59 samples.
  const std::size_t period = 20 + seed % 40;
  for (std::size_t i = 0; i < sampleCount; ++i) {
    const std::size_t phase = i % period;
    const std::size_t level = phase < period / 2 ? phase : period - phase;  // a triangle wave
    // Samples run upwards from 68: with period 20, phase 5 gives level 5 and sample 68 + 5 * 120 /
    // 20 = 98.
    out.push_back(static_cast<std::uint8_t>(128 - 60 + level * 120 / period));
  }
  return out;
}

Bytes MakeMp3(std::size_t frameCount, std::uint32_t seed) {
  // ID3v2.3 header: version 3.0 and no flags, then four size bytes of 7 bits each.
  Bytes out = {'I', 'D', '3', 3, 0, 0};
  const std::string title = "Faixa " + std::to_string(seed);
  // The tag size counts the TIT2 frame: its 10-byte header, the encoding byte and the title.
  const auto tagSize = static_cast<std::uint32_t>(10 + 1 + title.size());
  for (int shift = 21; shift >= 0; shift -= 7) {
    out.push_back(static_cast<std::uint8_t>((tagSize >> shift) & 0x7F));  // sync-safe size
  }
  Append(out, "TIT2");
  AppendBig32(out, static_cast<std::uint32_t>(1 + title.size()));
  // These are the frame's two flag bytes, both zero.
  out.push_back(0);
  out.push_back(0);
  out.push_back(0);  // ISO-8859-1 text
  Append(out, title);
  Random random(seed);
  for (std::size_t frame = 0; frame < frameCount; ++frame) {
    // MPEG-1 layer III, 128 kbit/s, 44100 Hz: 417 bytes per frame.
    const std::size_t start = out.size();
    // A fixed frame header; the 413 bytes after it are random.
    out.insert(out.end(), {0xFF, 0xFB, 0x90, 0x64});
    out.resize(start + 417);
    random.Fill(std::span(out).subspan(start + 4));
  }
  return out;
}

Bytes MakeExecutable(std::size_t size, std::uint32_t seed) {
  // The file is at least 128 bytes, so the 64-byte header and the stub after it fit. Random bytes
  // fill from offset 64, and the stub then overwrites their start.
  Bytes out(std::max<std::size_t>(size, 128), 0);
  Random(seed).Fill(std::span(out).subspan(64));
  out[0] = 'M';
  out[1] = 'Z';
  // These MZ header words are the bytes in the last 512-byte page, then the page count rounded up:
  // a size of 1503 gives 479 and 3.
  PutLittle16(out, 2, static_cast<std::uint32_t>(out.size() % 512));
  PutLittle16(out, 4, static_cast<std::uint32_t>((out.size() + 511) / 512));
  PutLittle16(out, 8, 4);  // header paragraphs
  // Offset 24 holds the relocation table's offset.
  PutLittle16(out, 24, 0x40);
  const std::string stub = "This program cannot be run in DOS mode.\r\n$";
  std::copy(stub.begin(), stub.end(), out.begin() + 64);
  return out;
}

Bytes MakeFolderRecords(int fileCount, std::uint32_t firstCluster) {
  // FAT directory records: "." and "..", then 8.3 names of files.
  auto record = [](std::string_view name, std::uint8_t attributes, std::uint32_t cluster,
                   std::uint32_t size) {
    // Each record is 32 bytes: an 11-byte 8.3 name without a dot at 0, attributes at 11, the
    // cluster's high and low halves at 20 and 26, and the size at 28.
    Bytes bytes(32, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    bytes[11] = attributes;
    PutLittle16(bytes, 20, cluster >> 16);
    PutLittle16(bytes, 26, cluster & 0xFFFF);
    PutLittle32(bytes, 28, size);
    return bytes;
  };
  Bytes out;
  const auto add = [&out](const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  // "." points at the folder's own first cluster, and ".." holds 0.
  add(record(".          ", 0x10, firstCluster, 0));
  add(record("..         ", 0x10, 0, 0));
  for (int i = 0; i < fileCount; ++i) {
    char name[24];
    // This gives eleven characters such as "ARQ00001DAT"; the number wraps after 99999 to stay
    // within five digits.
    std::snprintf(name, sizeof name, "ARQ%05dDAT", (i + 1) % 100000);
    // Files get attribute 0x20 (folders above get 0x10), cluster numbers counting up right after
    // the folder's, and sizes of 1000, 1010, 1020 … bytes.
    add(record(name, 0x20, firstCluster + 1 + static_cast<std::uint32_t>(i), 1000U + i * 10U));
  }
  return out;
}

Bytes MakeText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes MakeOther(std::size_t size, std::uint32_t seed) {
  // The buffer holds at least 4 bytes so the tag writes stay in range. resize then cuts it back to
  // size, which drops part of the tag for sizes below 4.
  Bytes out(std::max<std::size_t>(size, 4));
  Random(seed).Fill(out);
  // A tag of our own in front, so no recognised signature starts the file.
  out[0] = 'M';
  out[1] = 'D';
  out[2] = '4';
  out[3] = 0x1A;
  out.resize(size);
  return out;
}

// ---- the allocation-table sample ----

namespace {

// The folder positions and the name tables are written out here again on purpose, rather than
// taken from the engine: the tests compare the engine's listing of the sample with these, so a
// slip in either copy shows up instead of agreeing with itself.
constexpr std::array<int, 49> kDirectoryPositions = {
    37,  47,  59,  70,  80,  92,  104, 115, 126, 137, 147, 159, 170, 188, 198, 209, 219,
    231, 242, 259, 273, 285, 300, 317, 333, 351, 368, 382, 402, 422, 444, 457, 468, 480,
    491, 505, 521, 538, 555, 569, 580, 594, 605, 627, 672, 691, 702, 716, 726};

struct NamedPosition {
  int position;
  const char* name;
};

constexpr NamedPosition kBitmapNames[] = {{179, "hit_area0.bmp"},
                                          {180, "hit_area1.bmp"},
                                          {181, "hit_bar.bmp"},
                                          {183, "idol_power_right.bmp"},
                                          {184, "idol_power_left.bmp"},
                                          {235, "aceofspades.bmp"},
                                          {583, "umamusica_cre.bmp"},
                                          {584, "walkthisway.bmp"},
                                          {606, "x10_animation.bmp"},
                                          {607, "x1_animation.bmp"},
                                          {608, "x2_animation.bmp"},
                                          {609, "x3_animation.bmp"},
                                          {610, "x4_animation.bmp"},
                                          {611, "youvegot.bmp"},
                                          {614, "its.bmp"},
                                          {615, "youvegot_cred.bmp"},
                                          {628, "Play.bmp"},
                                          {629, "Play_All.bmp"},
                                          {630, "Ramdom.bmp"},
                                          {631, "Selected_Music.bmp"}};

constexpr NamedPosition kMp3Names[] = {{581, "umamusica.mp3"}, {612, "youvegot.mp3"}};

constexpr NamedPosition kWaveNames[] = {{595, "wrong_note.wav"},    {596, "wrong_note_01.wav"},
                                        {597, "wrong_note_02.wav"}, {598, "wrong_note_03.wav"},
                                        {599, "wrong_note_04.wav"}, {600, "wrong_note_05.wav"},
                                        {601, "wrong_note_06.wav"}, {602, "wrong_note_07.wav"},
                                        {603, "wrong_note_09.wav"}, {604, "wrong_note_10.wav"}};

constexpr NamedPosition kTextNames[] = {
    {25, "System.ini"}, {582, "umamusica.txt"}, {613, "youvegot.txt"}};

// Positions that get contents outside the name tables, to show every naming rule.
constexpr int kUnnamedBitmap = 200;
constexpr int kUnnamedMp3 = 650;
constexpr int kUnnamedWave = 620;
constexpr int kAllRightText = 30;
constexpr int kExecutables[] = {10, 11, 500};
constexpr int kErasedStarts[] = {40, 41};
constexpr int kAlmostErased = 42;  // FF FF FF 00: no signature
constexpr int kDominoPosition = 150;
constexpr int kTwinGzips[] = {160, 165};  // the same stored name inside one folder
constexpr int kAccentedGzip = 45;
constexpr int kLastFilePosition = 738;

// Returns nullptr when the position is not in the table.
const char* NameAt(std::span<const NamedPosition> table, int position) {
  for (const NamedPosition& entry : table) {
    if (entry.position == position) {
      return entry.name;
    }
  }
  return nullptr;
}

bool Contains(std::span<const int> positions, int position) {
  return std::find(positions.begin(), positions.end(), position) != positions.end();
}

std::string PositionText(int position) {
  char text[16];
  // Four upper-case hex digits: position 150 gives "0096".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(position));
  return text;
}

Bytes DominoContent() {
  // MakeOther is deterministic, so every call builds the same file.
  Bytes content = MakeOther(9000, 0xD0);
  // The byte the loader restores must be 146 in the good file: header (21 bytes) and block
  // header (5 bytes) come before the content.
  content[kDominoFixOffset - 26] = 146;
  return content;
}

// The checks run in order, and the first that holds decides. Position 59 is in kDirectoryPositions
// and also leaves 3 modulo 7, yet it becomes a folder; 150 becomes the domino before any other
// rule is tried.
SampleEntry EntryAt(int position, std::uint32_t firstCluster) {
  const auto seed = static_cast<std::uint32_t>(position);
  const std::string number = PositionText(position);
  if (position == kDominoPosition) {
    Bytes stored = DominoGzip();
    // Only this bit differs from DominoGzip's bytes, so the stored content no longer matches the
    // CRC in its trailer.
    stored[kDominoFixOffset] ^= 0x80;  // a flipped bit in the flash
    return {position, "domino.bms.gz", stored};
  }
  if (Contains(kTwinGzips, position)) {
    return {position, "tema.mid.gz", MakeGzip("tema.mid", MakeOther(1500 + seed, seed))};
  }
  if (position == kAccentedGzip) {
    return {position, "can\xE7\xE3o.mid.gz", MakeGzip("can\xE7\xE3o.mid", MakeOther(700, seed))};
  }
  if (Contains(kDirectoryPositions, position)) {
    // Each folder holds 3 to 42 file records, with its "." pointing at its own first cluster.
    return {position, number + "-Diret\xF3rio.bin",
            MakeFolderRecords(3 + position % 40, firstCluster)};
  }
  if (const char* name = NameAt(kBitmapNames, position)) {
    // Widths run from 16 to 48 in steps of 8, and heights are 12, 22 or 32, both taken from the
    // position.
    return {position, name, MakeBitmap(16 + position % 5 * 8, 12 + position % 3 * 10, seed)};
  }
  if (position == kUnnamedBitmap) {
    return {position, number + "-Arquivo.bmp", MakeBitmap(24, 24, seed)};
  }
  if (const char* name = NameAt(kMp3Names, position)) {
    return {position, name, MakeMp3(6, seed)};
  }
  if (position == kUnnamedMp3) {
    return {position, number + "-Arquivo.mp3", MakeMp3(3, seed)};
  }
  if (const char* name = NameAt(kWaveNames, position)) {
    return {position, name, MakeWave(1800 + position % 7 * 300, seed)};
  }
  if (position == kUnnamedWave) {
    return {position, number + "-Arquivo.WAV", MakeWave(900, seed)};
  }
  // Position 25 is also in kTextNames; this rule comes first and gives it its own contents.
  if (position == 25) {
    return {position, "System.ini",
            MakeText("[boot]\r\nshell=menu.exe\r\nlanguage=pt-BR\r\n\r\n[audio]\r\nvolume=12\r\n")};
  }
  if (const char* name = NameAt(kTextNames, position)) {
    return {position, name,
            MakeText(std::string("Letra de ") + name + "\r\nUma musica, um refrao, um final.\r\n")};
  }
  if (position == kAllRightText) {
    return {position, "allright.txt", MakeText("408 pontos: tudo certo.\r\n")};
  }
  if (Contains(kExecutables, position)) {
    return {position, number + "-Arquivo.execut\xE1vel", MakeExecutable(1500 + seed * 3, seed)};
  }
  if (Contains(kErasedStarts, position)) {
    Bytes content = MakeOther(600, seed);
    std::fill_n(content.begin(), 4, 0xFF);
    return {position, number + "-Raiz.bin", content};
  }
  if (position == kAlmostErased) {
    Bytes content = MakeOther(600, seed);
    std::fill_n(content.begin(), 3, 0xFF);
    content[3] = 0;
    return {position, number + "-Outros.bin", content};
  }
  // Every position left here with remainder 3 modulo 7 gets a gzip-packed .mid of random contents,
  // 300 to 2799 bytes long.
  if (position % 7 == 3) {
    const std::string stored = "musica_" + std::to_string(position) + ".mid";
    return {position, stored + ".gz", MakeGzip(stored, MakeOther(300 + seed * 5 % 2500, seed))};
  }
  // Plain data of 1 to 5 clusters, often ending inside its last cluster.
  return {position, number + "-Outros.bin", MakeOther(200 + seed * 397 % 4900, seed)};
}

}  // namespace

Bytes DominoGzip() {
  return MakeGzip("domino.bms", DominoContent());
}

std::vector<SampleEntry> SampleFatEntries() {
  std::vector<SampleEntry> entries;
  // Cluster numbers follow AddFile's allocation from cluster 2, one or more whole clusters per
  // file in this order. Each entry thus learns the first cluster it will get, which a folder's
  // records need.
  std::uint32_t cluster = 2;
  for (int position = 3; position <= kLastFilePosition; ++position) {
    entries.push_back(EntryAt(position, cluster));
    cluster += static_cast<std::uint32_t>(std::max<std::size_t>(
        1, (entries.back().content.size() + kClusterSize - 1) / kClusterSize));
  }
  return entries;
}

Bytes MakeSampleFatDump() {
  AllocationTableImageBuilder builder;
  // Clusters 0 and 1 (the reserved entries) hold erased flash.
  builder.WriteClusters(0, Bytes(2 * kClusterSize, 0xFF));
  for (const SampleEntry& entry : SampleFatEntries()) {
    // Files go in SampleFatEntries' order, which keeps its predicted clusters right.
    builder.AddFile(entry.content);
  }
  // The scan reads a fixed number of entries, more than the files use. The rest of the table
  // runs on as one chain whose first cluster holds erased flash and whose other clusters lie in
  // flash this dump does not hold; its end-of-chain entry lies just past the scan's extent.
  const std::uint32_t tail = builder.NextCluster();
  // SetEntry throws if this count reaches the size of one table copy.
  const auto scanned = static_cast<std::uint32_t>(ScanEntryCount(FatFileOffset()));
  for (std::uint32_t entry = tail; entry < scanned; ++entry) {
    // Entry tail holds kClustersBeyondTheDump, and each later entry holds one more.
    builder.SetEntry(entry, kClustersBeyondTheDump + (entry - tail));
  }
  builder.SetEntry(scanned, kEndOfChain);
  builder.WriteClusters(tail, Bytes(kClusterSize, 0xFF));
  // The table is written only in Build, so every SetEntry must come before it.
  return builder.Build();
}

// ---- the directory-table sample ----

std::vector<SampleEntry> SampleTitanEntries() {
  std::vector<SampleEntry> entries = {
      {1, "boot.bin", MakeOther(3000, 1)},
      {2, "menu.bmp", MakeBitmap(40, 30, 2)},
      {3, "leiame.txt", MakeText("Cartucho de demonstracao do MD4.\r\n")},
      {4, "vazio.dat", {}},
      {5, "fonte.fnt", MakeOther(4096, 5)},
      {6, "m\xFAsica.mid", MakeOther(1234, 6)},
      {7, "tema.gz", MakeGzip("tema.mid", MakeOther(2000, 7))},
      {8, "config.ini", MakeText("[video]\r\nmodo=ntsc\r\n")},
      {9, "sons.wav", MakeWave(2500, 9)},
      {10, "jogo.exe", MakeExecutable(2600, 10)},
      {11, "dados.bin", {}},
      {12, "fim.txt", MakeText("fim\r\n")}};
  // dados.bin ends exactly at the end of a data run.
  DirectoryTableImageBuilder probe;
  // The probe holds the ten files before dados.bin, so NextFileOffset gives where dados.bin will
  // start.
  for (int i = 0; i < 10; ++i) {
    probe.AddFile(entries[i].name, entries[i].content);
  }
  const std::int64_t start = probe.NextFileOffset();
  // start modulo the page size is its place in the page, and runLeft is what remains of that
  // page's data run. One full run more makes the file end exactly at the next run's last byte.
  const std::int64_t runLeft =
      kTitanPageDataSize - start % (kTitanPageDataSize + kTitanPageSpareSize);
  entries[10].content = MakeOther(static_cast<std::size_t>(runLeft + kTitanPageDataSize), 11);
  return entries;
}

Bytes MakeSampleTitanDump() {
  DirectoryTableImageBuilder builder;
  for (const SampleEntry& entry : SampleTitanEntries()) {
    builder.AddFile(entry.name, entry.content);
  }
  return builder.Build();
}

// ---- the full-size dump ----

Bytes MakeLargeFatDump(std::int64_t largestFileSize) {
  AllocationTableImageBuilder builder;
  builder.WriteClusters(0, Bytes(2 * kClusterSize, 0xFF));
  const auto scanned = static_cast<std::uint32_t>(ScanEntryCount(FatFileOffset()));
  // A fixed seed keeps the large dump the same on every run.
  Random random(2026);
  // A few large files first, then files of 1 KiB to 256 KiB up to the end of the scan's extent;
  // the last one takes exactly the clusters that are left.
  std::vector<std::int64_t> sizes = {largestFileSize, largestFileSize / 2, largestFileSize / 4,
                                     largestFileSize / 4, largestFileSize / 8};
  std::size_t next = 0;
  while (builder.NextCluster() < scanned) {
    const std::int64_t clustersLeft = scanned - builder.NextCluster();
    // The first five files take the fixed sizes; the rest get 1 byte to 256 clusters' worth of
    // random bytes.
    std::int64_t size = next < sizes.size()
                            ? sizes[next++]
                            : 1 + static_cast<std::int64_t>(random.Below(256 * kClusterSize));
    const std::int64_t clusters = (size + kClusterSize - 1) / kClusterSize;
    // A file that would reach the last cluster, or leave fewer than two, takes every cluster left,
    // so the files end exactly at scanned. Example: with 5 clusters left, a 4-cluster file becomes
    // 5.
    if (clusters >= clustersLeft || clustersLeft - clusters < 2) {
      size = clustersLeft * kClusterSize;
    }
    Bytes content(static_cast<std::size_t>(size));
    random.Fill(content);
    content[0] = 'M';
    content[1] = 'D';
    builder.AddFile(content);
  }
  // The run the scan adds last starts at the first entry it did not read: one cluster.
  builder.SetEntry(scanned, kEndOfChain);
  // Build pads the image up to kLargeDumpSize.
  return builder.Build(kLargeDumpSize);
}

void WriteDump(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Creates or truncates the file with mode 0644; O_CLOEXEC keeps the descriptor from passing to
  // child processes.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) {
    throw IoError("Cannot create file", errno, path);
  }
  try {
    WriteAll(file, bytes, path);
  } catch (...) {
    ::close(file);
    throw;
  }
  // close can report a write error that write itself did not, so its failure counts as a failed
  // write.
  if (::close(file) != 0) {
    throw IoError("Cannot write file", errno, path);
  }
}

// ---- a plain volume laid into pages ----

void LayVolumeIntoPages(const std::string& volumePath, const std::string& dumpPath) {
  // Pages go out 512 at a time, so only one block of pages is held in memory, never the whole
  // volume.
  constexpr std::int64_t kPagesPerBlock = 512;
  DumpFile volume(volumePath);
  const std::int64_t volumeSize = volume.Size();
  // The volume's byte 0 lands at kBootDataOffset in the data stream, where the boot sector of a
  // built dump lies.
  const std::int64_t dataEnd = kBootDataOffset + volumeSize;
  const std::int64_t pageCount = (dataEnd + kFatPageDataSize - 1) / kFatPageDataSize;
  const int file = ::open(dumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) {
    throw IoError("Cannot create file", errno, dumpPath);
  }
  try {
    Bytes block;
    for (std::int64_t first = 0; first < pageCount; first += kPagesPerBlock) {
      const std::int64_t pages = std::min(kPagesPerBlock, pageCount - first);
      // Each block starts as erased flash, so bytes before the volume and after its end stay FF.
      block.assign(static_cast<std::size_t>(pages * (kFatPageDataSize + kFatPageSpareSize)), 0xFF);
      for (std::int64_t page = first; page < first + pages; ++page) {
        std::uint8_t* data = block.data() + (page - first) * (kFatPageDataSize + kFatPageSpareSize);
        // The part of this page's data run that the volume fills.
        const std::int64_t runStart = page * kFatPageDataSize;
        const std::int64_t from = std::max(runStart, kBootDataOffset);
        const std::int64_t to = std::min(runStart + kFatPageDataSize, dataEnd);
        if (from < to) {
          volume.Seek(from - kBootDataOffset);
          if (volume.Read(data + (from - runStart), static_cast<std::size_t>(to - from)) !=
              static_cast<std::size_t>(to - from)) {
            // A short read counts as an I/O error.
            throw IoError("Cannot read file", EIO, volumePath);
          }
        }
        for (int i = 0; i < kFatPageSpareSize; ++i) {
          // The spare bytes match those PagedImage writes, so laid and built dumps share one spare
          // pattern.
          data[kFatPageDataSize + i] = SpareByte(page, i);
        }
      }
      WriteAll(file, block, dumpPath);
    }
  } catch (...) {
    ::close(file);
    ::unlink(dumpPath.c_str());
    throw;
  }
  if (::close(file) != 0) {
    throw IoError("Cannot write file", errno, dumpPath);
  }
}

}  // namespace SampleDumps
