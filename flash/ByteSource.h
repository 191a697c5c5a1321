#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class DumpFile;

// Reads buffer.size() bytes at offset into buffer and returns how many there were: fewer only
// at the end of the bytes. Failures throw.
using ByteReader = std::function<std::size_t(std::int64_t offset, std::span<std::uint8_t> buffer)>;

// Bytes that can be read at any offset: a dump, a file, or bytes in memory. The flash engine
// reads only through this, so it works on the open dump of a run as well as on test fixtures,
// and never needs the whole of a file in memory.
struct ByteSource {
  std::int64_t size = 0;
  ByteReader read;
  std::string name;  // names the file in errors; empty for bytes in memory
};

// The bytes themselves; they must outlive the source.
ByteSource BytesInMemory(std::span<const std::uint8_t> bytes);

// The open file, read with pread (its position and read-ahead are left alone), named `name` in
// errors; the file must outlive the source.
ByteSource BytesOfFile(const DumpFile& file, const std::string& name);

// Reads exactly buffer.size() bytes at offset; throws IoError when the source holds fewer there,
// as it does when its file shrank while being read.
void ReadExactly(const ByteSource& source, std::int64_t offset, std::span<std::uint8_t> buffer);
