#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "FileIdentity.h"

// A dump opened for reading only: absolute seek and counted reads, as the engine's read pattern
// expects. Reads are served from a read-ahead buffer filled with pread, so many small reads of
// neighbouring pages cost one system call; every read returns exactly the bytes of the file.
// A read that continues where the buffer ended fills it whole; one that jumps elsewhere fills
// a 64 KiB window, so scattered small reads do not drag in a megabyte each. The window is wide
// enough that the allocation table's reads for one file after another mostly land in it: few
// of them reach the system between the reads of file data, which it then sees as one sequence
// and reads ahead of, on a cold cache too.
// Every failure throws IoError with the path.
class DumpFile {
 public:
  DumpFile() = default;
  explicit DumpFile(const std::string& path) { Open(path); }
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;
  // Hands the open file over; the file moved from is left closed.
  DumpFile(DumpFile&& other) noexcept;
  DumpFile& operator=(DumpFile&& other) noexcept;

  // Opens the file for reading (closing any file open before) at position 0.
  void Open(const std::string& path);
  void Close();
  // Which file is open, whatever name it is reached by.
  FileIdentity Identity() const;

  std::int64_t Size() const;
  std::int64_t Position() const { return position_; }
  // Absolute seek. A position past the end is allowed: reads there deliver 0 bytes.
  void Seek(std::int64_t position);
  // Reads up to count bytes at the position; returns how many were read (fewer at the end of the
  // file, never an error for that) and advances the position by that many.
  std::size_t Read(void* buffer, std::size_t count);
  // Reads up to count bytes at offset, straight from the file and past the read-ahead; the
  // position stays where it is. Returns how many were read (fewer at the end of the file).
  std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset) const;
  // Reads at offset into the pieces in turn, straight from the file as ReadAt does, as one read
  // of their summed size would fill them: the bytes of the file go to where the caller wants
  // them with no copy in between. Returns how many bytes were read (fewer at the end of the file).
  std::size_t ReadPiecesAt(std::span<const std::span<std::uint8_t>> pieces,
                           std::int64_t offset) const;
  bool Eof() const { return position_ >= Size(); }
  // Tells the system that count bytes at offset will be read soon, so it starts reading them
  // from the disk now, in large requests and alongside other work. Only advice: nothing fails.
  void WillRead(std::int64_t offset, std::int64_t count) const;

 private:
  void RequireOpen(const char* operation) const;
  std::size_t ReadThrough(void* buffer, std::size_t count, std::int64_t offset) const;
  std::size_t ReadVectorsThrough(std::span<iovec> vectors, std::int64_t offset) const;
  void FillReadAhead(std::int64_t offset, std::size_t length);

  static constexpr std::size_t kReadAheadSize = 1 << 20;
  static constexpr std::size_t kScatteredReadSize = 64 << 10;

  int file_ = -1;
  std::string path_;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  FileIdentity identity_;
  std::unique_ptr<std::uint8_t[]> readAhead_;  // not zero-filled: only what pread wrote is read
  std::int64_t readAheadOffset_ = 0;
  std::size_t readAheadLength_ = 0;
};
