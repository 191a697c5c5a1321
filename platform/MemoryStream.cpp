/*
 * Keeps the stream's bytes in a vector whose size is the stream's size, with a position that may
 * lie past its end. Reads stop at the end and writes grow the vector. Saving hands the whole
 * buffer to ReplaceFile as one block.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "FileReplacement.h"

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Beginning:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = position_;
      break;
    case SeekOrigin::End:
      base = Size();
      break;
  }
  // Only a negative result is clamped; one past the end is kept. From position 10 in a 4-byte
  // stream, Seek(-20, Current) gives 0.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ >= Size()) {
    return 0;
  }
  const auto available = static_cast<std::size_t>(Size() - position_);
  const std::size_t copied = std::min(count, available);
  std::memcpy(buffer, bytes_.data() + position_, copied);
  position_ += static_cast<std::int64_t>(copied);
  return copied;
}

void MemoryStream::Write(const void* buffer, std::size_t count) {
  WriteAt(position_, buffer, count);
  position_ += static_cast<std::int64_t>(count);
}

void MemoryStream::WriteAt(std::int64_t offset, const void* buffer, std::size_t count) {
  if (count == 0) {
    return;
  }
  // A negative offset writes at 0. resize with 0 zeroes every gained byte before memcpy covers
  // start..end, so a gap between the old end and start reads as zeros.
  const auto start = static_cast<std::size_t>(std::max<std::int64_t>(0, offset));
  const std::size_t end = start + count;
  if (end > bytes_.size()) {
    bytes_.resize(end, 0);
  }
  std::memcpy(bytes_.data() + start, buffer, count);
}

void MemoryStream::SetSize(std::int64_t size) {
  bytes_.resize(static_cast<std::size_t>(size), 0);
}

void MemoryStream::SetSizeToOverwrite(std::int64_t size) {
  // With no fill value, the allocator's construct leaves gained bytes unset.
  bytes_.resize(static_cast<std::size_t>(size));
}

void MemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void MemoryStream::SaveToFile(const std::string& path) const {
  ReplaceFile(path, [this](const BlockWriter& write) { write(bytes_); });
}
