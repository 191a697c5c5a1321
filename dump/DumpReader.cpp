#include "DumpReader.h"

#include <algorithm>

std::size_t DumpReader::ReadIntoBuffer(std::size_t count) {
  return ReadInto(std::span<std::uint8_t>(readBuffer_).first(std::min(count, ReadBufferSize)));
}

std::size_t DumpReader::ReadInto(std::span<std::uint8_t> buffer) {
  const std::size_t delivered = file_.Read(buffer.data(), buffer.size());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(delivered), buffer.end(), std::uint8_t{0});
  return delivered;
}

std::size_t DumpReader::ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) {
  const std::size_t delivered = file_.ReadAt(buffer.data(), buffer.size(), offset);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(delivered), buffer.end(), std::uint8_t{0});
  return delivered;
}

std::size_t DumpReader::ReadPiecesAt(std::int64_t offset,
                                     std::span<const std::span<std::uint8_t>> pieces) {
  const std::size_t delivered = file_.ReadPiecesAt(pieces, offset);
  std::size_t skip = delivered;
  for (const std::span<std::uint8_t> piece : pieces) {
    const std::size_t kept = std::min(skip, piece.size());
    std::fill(piece.begin() + static_cast<std::ptrdiff_t>(kept), piece.end(), std::uint8_t{0});
    skip -= kept;
  }
  return delivered;
}
