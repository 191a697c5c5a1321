/*
 * Builds ByteSource readers over a span in memory or an open DumpFile, and the read that insists
 * on a full count.
 */
#include "ByteSource.h"

#include <algorithm>
#include <cstring>

#include "DumpFile.h"
#include "IoError.h"

ByteSource BytesInMemory(std::span<const std::uint8_t> bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  return {size,
          [bytes, size](std::int64_t offset, std::span<std::uint8_t> buffer) {
            // Offsets outside the bytes read nothing; otherwise the count stops at the end of the
            // bytes.
            if (offset < 0 || offset >= size) {
              return std::size_t{0};
            }
            const std::size_t count =
                std::min(buffer.size(), static_cast<std::size_t>(size - offset));
            std::memcpy(buffer.data(), bytes.data() + offset, count);
            return count;
          },
          {}};
}

ByteSource BytesOfFile(const DumpFile& file, const std::string& name) {
  return {file.Size(),
          [&file](std::int64_t offset, std::span<std::uint8_t> buffer) {
            return file.ReadAt(buffer.data(), buffer.size(), offset);
          },
          name};
}

void ReadExactly(const ByteSource& source, std::int64_t offset, std::span<std::uint8_t> buffer) {
  // Any short read, including none at all past the end, throws IoError naming the source.
  if (source.read(offset, buffer) != buffer.size()) {
    throw IoError("File shrank while being read", 0, source.name);
  }
}
