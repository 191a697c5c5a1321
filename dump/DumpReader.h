#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DumpFile.h"
#include "PageGeometry.h"

// The dump as the engine reads it: one file, opened once and held open for every operation that
// follows, and the shared 65536-byte ReadBuffer that every page-wise read fills from its start.
// Holding the one open file means a run always reads the dump it opened, whatever happens to the
// name meanwhile.
// Two kinds of read: the counted reads continue where the last one stopped, as the listing and
// the loads expect; the reads at an offset (the const ones) leave the position, the read-ahead
// and ReadBuffer as they are, so any reader may use them in between without changing what the
// counted reads deliver.
class DumpReader {
 public:
  static constexpr std::size_t ReadBufferSize = 65536;

  DumpReader() : readBuffer_(ReadBufferSize, 0) {}

  // Opens the dump at path in place of the one open before. Throws IoError, and then the dump
  // open before stays open.
  void Open(const std::string& path) { file_ = DumpFile(path); }
  void Close() { file_.Close(); }
  std::int64_t Size() const { return file_.Size(); }
  FileIdentity Identity() const { return file_.Identity(); }
  bool Eof() const { return file_.Eof(); }
  void Seek(std::int64_t position) { file_.Seek(position); }

  // Counted read of count bytes (at most ReadBufferSize) into ReadBuffer from its start,
  // continuing where the last read stopped. The part of the count the dump does not hold (at
  // its end) is set to zero, so no stale bytes of an earlier read are ever taken for data.
  // Returns how many bytes came from the dump.
  std::size_t ReadIntoBuffer(std::size_t count);

  // Counted read into a buffer of the caller's; the rest of the buffer is set to zero.
  std::size_t ReadInto(std::span<std::uint8_t> buffer);

  // Reads buffer.size() bytes at offset into a buffer of the caller's, leaving the position and
  // the read-ahead alone; the part the dump does not hold is set to zero. Returns how many bytes
  // came from the dump.
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) const;

  // Reads at offset into the pieces in turn, as one read of their summed size would fill them,
  // leaving the position and the read-ahead alone; what the dump does not hold is set to zero.
  // Returns how many bytes came from the dump.
  std::size_t ReadPiecesAt(std::int64_t offset,
                           std::span<const std::span<std::uint8_t>> pieces) const;

  // Reads out.size() data bytes from file offset fileOffset on, page by page as geometry lays
  // them out: the data run of each page and never its spare run (a fileOffset inside a spare run
  // starts at the next page). Leaves the position and the read-ahead alone; the part the dump
  // does not hold is set to zero. Returns how many data bytes came from the dump.
  std::size_t ReadDataAt(const PageGeometry& geometry, std::int64_t fileOffset,
                         std::span<std::uint8_t> out) const;

  // Reads count bytes (at most ReadBufferSize) at offset into ReadBuffer from its start, leaving
  // the position and the read-ahead alone; the part of the count the dump does not hold is set to
  // zero. Returns how many bytes came from the dump.
  std::size_t ReadIntoBufferAt(std::int64_t offset, std::size_t count) {
    return ReadAt(offset,
                  std::span<std::uint8_t>(readBuffer_).first(std::min(count, ReadBufferSize)));
  }

  // Advice that count bytes at offset will be read soon (see DumpFile::WillRead).
  void WillRead(std::int64_t offset, std::int64_t count) const { file_.WillRead(offset, count); }

  std::span<const std::uint8_t> ReadBuffer() const { return readBuffer_; }

 private:
  DumpFile file_;
  std::vector<std::uint8_t> readBuffer_;
};
