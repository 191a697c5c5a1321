/*
 * Reads the dump in two ways: counted reads that follow the file position, and reads at an offset
 * that leave it alone. Every read zero-fills whatever the dump does not deliver and returns the
 * count it did deliver. ReadDataAt turns a file offset into a gathered read that drops data runs
 * into the caller's buffer and spare runs into scrap, up to PagesPerRead pages per system call.
 */
#include "DumpReader.h"

#include <algorithm>
#include <vector>

namespace {

// Pages read in one call: each data run goes straight into place and every spare run into one
// scrap buffer, so a long stretch costs a few system calls and no copy.
constexpr std::int64_t PagesPerRead = 256;

}  // namespace

std::size_t DumpReader::ReadIntoBuffer(std::size_t count) {
  // A count above ReadBufferSize is cut to ReadBufferSize.
  return ReadInto(std::span<std::uint8_t>(readBuffer_).first(std::min(count, ReadBufferSize)));
}

std::size_t DumpReader::ReadInto(std::span<std::uint8_t> buffer) {
  const std::size_t delivered = file_.Read(buffer.data(), buffer.size());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(delivered), buffer.end(), std::uint8_t{0});
  return delivered;
}

std::size_t DumpReader::ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) const {
  const std::size_t delivered = file_.ReadAt(buffer.data(), buffer.size(), offset);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(delivered), buffer.end(), std::uint8_t{0});
  return delivered;
}

std::size_t DumpReader::ReadPiecesAt(std::int64_t offset,
                                     std::span<const std::span<std::uint8_t>> pieces) const {
  const std::size_t delivered = file_.ReadPiecesAt(pieces, offset);
  // skip walks the delivered bytes across the pieces: with pieces of 10 and 6 bytes and 12
  // delivered, the first keeps 10, the second keeps 2 and its last 4 are zeroed.
  std::size_t skip = delivered;
  for (const std::span<std::uint8_t> piece : pieces) {
    const std::size_t kept = std::min(skip, piece.size());
    std::fill(piece.begin() + static_cast<std::ptrdiff_t>(kept), piece.end(), std::uint8_t{0});
    skip -= kept;
  }
  return delivered;
}

std::size_t DumpReader::ReadDataAt(const PageGeometry& geometry, std::int64_t fileOffset,
                                   std::span<std::uint8_t> out) const {
  std::vector<std::uint8_t> spare;  // sized when a read first crosses a page end
  std::vector<std::span<std::uint8_t>> pieces;
  // Two extra pages cover a partial first and last page; the reservation is capped at one batch of
  // data and spare pieces.
  const std::int64_t pages = static_cast<std::int64_t>(out.size()) / geometry.PageDataSize + 2;
  pieces.reserve(static_cast<std::size_t>(2 * std::min(pages, PagesPerRead)));  // data and spare
  std::int64_t position = geometry.DataPosition(fileOffset);
  std::size_t filled = 0;
  std::size_t delivered = 0;
  while (filled < out.size()) {
    pieces.clear();
    const std::int64_t readStart = position;
    std::size_t asked = 0;
    for (std::int64_t page = 0; page < PagesPerRead && filled < out.size(); ++page) {
      // Data bytes left in the current page's data run: with a 2048-byte data run in a 2112-byte
      // page, position 4112 leaves 48.
      const auto runLeft =
          static_cast<std::size_t>(geometry.PageDataSize - position % geometry.PageSize);
      const std::size_t take = std::min(runLeft, out.size() - filled);
      pieces.push_back(out.subspan(filled, take));
      filled += take;
      position += static_cast<std::int64_t>(take);
      // A spare piece goes only between data pieces, so the read never runs past the last data
      // byte wanted.
      if (filled < out.size()) {
        spare.resize(static_cast<std::size_t>(geometry.PageSpareSize));
        pieces.push_back(spare);
        position += geometry.PageSpareSize;
      }
    }
    for (const std::span<std::uint8_t> piece : pieces) {
      asked += piece.size();
    }
    const std::size_t read = file_.ReadPiecesAt(pieces, readStart);
    const std::int64_t readEnd = readStart + static_cast<std::int64_t>(read);
    // The difference of DataBefore counts only the data bytes the read covered, leaving out spare
    // bytes and what a short read missed.
    delivered +=
        static_cast<std::size_t>(geometry.DataBefore(readEnd) - geometry.DataBefore(readStart));
    // A short read means the dump ended; the remaining batches would deliver nothing.
    if (read < asked) {
      break;  // the end of the dump
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(delivered), out.end(), std::uint8_t{0});
  return delivered;
}
