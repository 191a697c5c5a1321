#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The size and the four hashes ROM catalogues keep of a file: CRC32 (zlib), MD5, SHA-1 and
// SHA-256 (OpenSSL's libcrypto).
struct FileDigests {
  std::int64_t size = 0;
  std::uint32_t crc32 = 0;
  std::array<std::uint8_t, 16> md5{};
  std::array<std::uint8_t, 20> sha1{};
  std::array<std::uint8_t, 32> sha256{};

  bool operator==(const FileDigests&) const = default;
};

// Takes a file's bytes in pieces, in order, and gives its digests at the end.
class Digester {
 public:
  Digester();
  ~Digester();
  Digester(const Digester&) = delete;
  Digester& operator=(const Digester&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // The digests of everything given since construction or the last Finish, which starts afresh.
  FileDigests Finish();

 private:
  struct Contexts;
  void Start();

  std::unique_ptr<Contexts> contexts_;
  std::int64_t size_ = 0;
  std::uint32_t crc32_ = 0;
};

FileDigests DigestsOf(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal, as DAT files and the sum tools write hashes: "1a2b3c4d".
std::string HexDigits(std::span<const std::uint8_t> bytes);
std::string Crc32Text(std::uint32_t crc32);
