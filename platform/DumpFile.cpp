/*
 * Wraps one read-only file descriptor and reads it by byte offset. Open fixes the size and a
 * device-and-inode identity once, and Close or a move releases them. Read advances a private
 * position and serves small reads from one lazily allocated read-ahead window. ReadAt and
 * ReadPiecesAt take an explicit offset and leave both the position and the window alone. Every
 * read goes through ReadVectorsThrough, which repeats preadv until the buffers are full or the
 * file ends.
 */
#include "DumpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "IoError.h"

DumpFile::~DumpFile() {
  if (file_ >= 0) {
    ::close(file_);
  }
}

DumpFile::DumpFile(DumpFile&& other) noexcept {
  *this = std::move(other);
}

DumpFile& DumpFile::operator=(DumpFile&& other) noexcept {
  if (this != &other) {
    Close();
    // Leaving -1 behind stops the source's destructor or Close from closing the descriptor this
    // object now owns.
    file_ = std::exchange(other.file_, -1);
    path_ = std::move(other.path_);
    position_ = std::exchange(other.position_, 0);
    size_ = std::exchange(other.size_, 0);
    identity_ = other.identity_;
    readAhead_ = std::move(other.readAhead_);
    readAheadOffset_ = other.readAheadOffset_;
    readAheadLength_ = std::exchange(other.readAheadLength_, 0);
  }
  return *this;
}

void DumpFile::Open(const std::string& path) {
  Close();
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    throw IoError("Cannot open file", errno, path);
  }
  // fstat on the opened descriptor, so the size and identity describe the file actually opened
  // rather than whatever the path names later.
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    const int error = errno;
    ::close(file);
    throw IoError("Cannot open file", error, path);
  }
  // A read-only open succeeds on a directory, so it is refused here with EISDIR.
  if (S_ISDIR(status.st_mode)) {
    ::close(file);
    throw IoError("Cannot open file", EISDIR, path);
  }
  file_ = file;
  path_ = path;
  position_ = 0;
  // Size() always returns this value, so growth of the file after Open goes unseen.
  size_ = status.st_size;
  identity_ = {static_cast<std::uint64_t>(status.st_dev),
               static_cast<std::uint64_t>(status.st_ino)};
  // Drops any window left from a previously opened file.
  readAheadLength_ = 0;
}

void DumpFile::Close() {
  if (file_ >= 0) {
    ::close(file_);
  }
  file_ = -1;
  position_ = 0;
  size_ = 0;
  readAheadLength_ = 0;
}

std::int64_t DumpFile::Size() const {
  RequireOpen("Cannot get the size of");
  return size_;
}

FileIdentity DumpFile::Identity() const {
  RequireOpen("Cannot identify");
  return identity_;
}

void DumpFile::Seek(std::int64_t position) {
  RequireOpen("Cannot seek in");
  // Positions past the end are accepted; a later Read there delivers 0 bytes.
  if (position < 0) {
    throw IoError("Cannot seek in file", EINVAL, path_);
  }
  position_ = position;
}

std::size_t DumpFile::Read(void* buffer, std::size_t count) {
  RequireOpen("Cannot read");
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t delivered = 0;
  // A read at least as large as the window would gain nothing from buffering, so it goes straight
  // to the file.
  if (count >= kReadAheadSize) {
    delivered = ReadThrough(out, count, position_);
  } else {
    while (delivered < count) {
      const std::int64_t offset = position_ + static_cast<std::int64_t>(delivered);
      const bool inWindow = offset >= readAheadOffset_ &&
                            offset < readAheadOffset_ + static_cast<std::int64_t>(readAheadLength_);
      if (!inWindow) {
        // A read starting right at the window's end counts as sequential and gets a full window;
        // any other miss, say 10 bytes elsewhere, fetches max(kScatteredReadSize, 10).
        const bool sequential =
            readAheadLength_ > 0 &&
            offset == readAheadOffset_ + static_cast<std::int64_t>(readAheadLength_);
        FillReadAhead(
            offset, sequential ? kReadAheadSize : std::max(kScatteredReadSize, count - delivered));
        // An empty window means no bytes exist at offset, so the read ends short.
        if (readAheadLength_ == 0) {
          break;  // end of file
        }
      }
      const auto start = static_cast<std::size_t>(offset - readAheadOffset_);
      // When the window runs out mid-read, the next pass refills at its end, which counts as
      // sequential.
      const std::size_t take = std::min(count - delivered, readAheadLength_ - start);
      std::memcpy(out + delivered, readAhead_.get() + start, take);
      delivered += take;
    }
  }
  // Only delivered bytes move the position, so a short read leaves it at the last byte read.
  position_ += static_cast<std::int64_t>(delivered);
  return delivered;
}

std::size_t DumpFile::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
  RequireOpen("Cannot read");
  if (offset < 0) {
    throw IoError("Cannot read file", EINVAL, path_);
  }
  return ReadThrough(buffer, count, offset);
}

std::size_t DumpFile::ReadPiecesAt(std::span<const std::span<std::uint8_t>> pieces,
                                   std::int64_t offset) const {
  RequireOpen("Cannot read");
  if (offset < 0) {
    throw IoError("Cannot read file", EINVAL, path_);
  }
  // The iovecs point into the caller's pieces; ReadVectorsThrough adjusts these copies, not the
  // spans.
  std::vector<iovec> vectors;
  vectors.reserve(pieces.size());
  for (const std::span<std::uint8_t> piece : pieces) {
    if (!piece.empty()) {
      vectors.push_back({piece.data(), piece.size()});
    }
  }
  return ReadVectorsThrough(vectors, offset);
}

void DumpFile::WillRead(std::int64_t offset, std::int64_t count) const {
  // Only a hint: the result is ignored, and a closed file is skipped rather than refused.
  if (file_ >= 0 && offset >= 0 && count > 0) {
    ::posix_fadvise(file_, offset, count, POSIX_FADV_WILLNEED);
  }
}

void DumpFile::RequireOpen(const char* operation) const {
  if (file_ < 0) {
    throw IoError(std::string(operation) + " a file that is not open", EBADF, path_);
  }
}

std::size_t DumpFile::ReadThrough(void* buffer, std::size_t count, std::int64_t offset) const {
  iovec vector{buffer, count};
  return ReadVectorsThrough(std::span(&vector, 1), offset);
}

// Reads at offset into the vectors in turn until they are full or the file ends, calling again
// after a read that stopped short; returns how many bytes were read. The vectors are used up.
std::size_t DumpFile::ReadVectorsThrough(std::span<iovec> vectors, std::int64_t offset) const {
  std::size_t done = 0;
  std::size_t first = 0;  // the vector the next read starts in
  while (first < vectors.size()) {
    // preadv takes at most IOV_MAX vectors per call; the rest are read on later passes.
    const auto count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
    const ssize_t result =
        ::preadv(file_, vectors.data() + first, count, offset + static_cast<std::int64_t>(done));
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw IoError("Cannot read file", errno, path_);
    }
    if (result == 0) {
      break;
    }
    done += static_cast<std::size_t>(result);
    // Step over the vectors this read filled, and into the one it filled in part.
    auto left = static_cast<std::size_t>(result);
    // For vectors of 4 and 6 bytes and a result of 7, the first is stepped over with 3 left, and
    // the second then starts 3 bytes in with 3 to go.
    while (first < vectors.size() && left >= vectors[first].iov_len) {
      left -= vectors[first].iov_len;
      ++first;
    }
    if (left > 0) {
      vectors[first].iov_base = static_cast<std::uint8_t*>(vectors[first].iov_base) + left;
      vectors[first].iov_len -= left;
    }
  }
  return done;
}

void DumpFile::FillReadAhead(std::int64_t offset, std::size_t length) {
  if (!readAhead_) {
    readAhead_ = std::make_unique_for_overwrite<std::uint8_t[]>(kReadAheadSize);
  }
  readAheadOffset_ = offset;
  // Zeroed before reading, so a throwing read leaves an empty window rather than the old length
  // paired with the new offset.
  readAheadLength_ = 0;
  readAheadLength_ = ReadThrough(readAhead_.get(), std::min(length, kReadAheadSize), offset);
}
