#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DumpFile.h"

// The dump as the engine reads it: one file, reopened from its path by every operation, and the
// shared 65536-byte ReadBuffer that every page-wise read fills from its start.
class DumpReader {
 public:
  static constexpr std::size_t ReadBufferSize = 65536;

  DumpReader() : readBuffer_(ReadBufferSize, 0) {}

  // Opens the dump again from path (closing it first). Throws IoError.
  void Open(const std::string& path) { file_.Open(path); }
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  std::int64_t Size() const { return file_.Size(); }
  std::int64_t Position() const { return file_.Position(); }
  bool Eof() const { return file_.Eof(); }
  void Seek(std::int64_t position) { file_.Seek(position); }

  // Counted read of count bytes (at most ReadBufferSize) into ReadBuffer from its start,
  // continuing where the last read stopped. The part of the count the dump does not hold (at
  // its end) is set to zero, so no stale bytes of an earlier read are ever taken for data.
  // Returns how many bytes came from the dump.
  std::size_t ReadIntoBuffer(std::size_t count);

  // Counted read into a buffer of the caller's; the rest of the buffer is set to zero.
  std::size_t ReadInto(std::span<std::uint8_t> buffer);

  std::span<const std::uint8_t> ReadBuffer() const { return readBuffer_; }

 private:
  DumpFile file_;
  std::vector<std::uint8_t> readBuffer_;
};
