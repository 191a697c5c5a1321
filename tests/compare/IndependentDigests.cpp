/*
 * Computes reference digests with zlib's crc32 and libcrypto's EVP_Digest. Each digest comes back
 * as lower-case hex text beside the byte size, for tests to compare against.
 */
#include "IndependentDigests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

std::string Hex(const unsigned char* bytes, unsigned int count) {
  std::string text;
  char pair[3];
  for (unsigned int i = 0; i < count; ++i) {
    // Three chars hold the two digits and the terminating null.
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

std::string OneShot(std::span<const std::uint8_t> bytes, const EVP_MD* kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Any result but 1 throws, so a failed digest never becomes an expected value.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr) != 1) {
    throw std::runtime_error("EVP_Digest failed");
  }
  return Hex(digest, length);
}

}  // namespace

ExpectedDigests ExpectedDigestsOf(std::span<const std::uint8_t> bytes) {
  char crc[9];
  const uLong value = ::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
  // %08lx pads to eight digits, so a zero CRC gives 00000000.
  std::snprintf(crc, sizeof crc, "%08lx", value);
  return {static_cast<std::int64_t>(bytes.size()), crc, OneShot(bytes, EVP_md5()),
          OneShot(bytes, EVP_sha1()), OneShot(bytes, EVP_sha256())};
}

ExpectedDigests ExpectedDigestsOf(const std::string& bytes) {
  return ExpectedDigestsOf(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
