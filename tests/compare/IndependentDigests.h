#pragma once

#include <cstdint>
#include <span>
#include <string>

// What a file's digests must be, computed here with zlib's crc32 and libcrypto's one-shot
// EVP_Digest, in lower-case hexadecimal as md4fw and DAT files write them.
struct ExpectedDigests {
  std::int64_t size = 0;
  std::string crc32;
  std::string md5;
  std::string sha1;
  std::string sha256;
};

ExpectedDigests ExpectedDigestsOf(std::span<const std::uint8_t> bytes);
ExpectedDigests ExpectedDigestsOf(const std::string& bytes);
