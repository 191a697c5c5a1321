/*
 * Computes the size, CRC-32 through zlib, and MD5, SHA-1 and SHA-256 through OpenSSL's EVP
 * interface in one pass over the bytes. Digester keeps its three contexts behind a pointer to
 * Contexts. Start readies them all, Update gives each the same bytes, and Finish reads them out
 * and calls Start again, so one Digester can hash one input after another. Any failed library call
 * throws std::runtime_error.
 */
#include "FileDigests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context NewContext() {
  Context context(EVP_MD_CTX_new());
  if (!context) {
    throw std::bad_alloc();
  }
  return context;
}

// The EVP calls return 1 on success.
void Require(int result, const char* what) {
  if (result != 1) {
    throw std::runtime_error(std::string("the hash library failed to ") + what);
  }
}

template <std::size_t N>
void FinishInto(EVP_MD_CTX* context, std::array<std::uint8_t, N>& out) {
  unsigned int length = 0;
  Require(EVP_DigestFinal_ex(context, out.data(), &length), "finish a digest");
  if (length != N) {
    throw std::runtime_error("the hash library gave a digest of an unexpected length");
  }
}

}  // namespace

struct Digester::Contexts {
  Context md5 = NewContext();
  Context sha1 = NewContext();
  Context sha256 = NewContext();
};

// Contexts are created first and Start then initialises them, so a new Digester is ready for
// Update.
Digester::Digester() : contexts_(std::make_unique<Contexts>()) {
  Start();
}

Digester::~Digester() = default;

void Digester::Start() {
  Require(EVP_DigestInit_ex(contexts_->md5.get(), EVP_md5(), nullptr), "start MD5");
  Require(EVP_DigestInit_ex(contexts_->sha1.get(), EVP_sha1(), nullptr), "start SHA-1");
  Require(EVP_DigestInit_ex(contexts_->sha256.get(), EVP_sha256(), nullptr), "start SHA-256");
  size_ = 0;
  // crc32 with a null buffer returns zlib's starting value for a new CRC.
  crc32_ = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
}

void Digester::Update(std::span<const std::uint8_t> bytes) {
  size_ += static_cast<std::int64_t>(bytes.size());
  // zlib takes at most a uInt at a time.
  constexpr std::size_t kCrcPiece = std::numeric_limits<uInt>::max() / 2 + 1;
  for (std::span<const std::uint8_t> rest = bytes; !rest.empty();) {
    const std::size_t piece = std::min(rest.size(), kCrcPiece);
    crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, rest.data(), static_cast<uInt>(piece)));
    rest = rest.subspan(piece);
  }
  Require(EVP_DigestUpdate(contexts_->md5.get(), bytes.data(), bytes.size()), "hash");
  Require(EVP_DigestUpdate(contexts_->sha1.get(), bytes.data(), bytes.size()), "hash");
  Require(EVP_DigestUpdate(contexts_->sha256.get(), bytes.data(), bytes.size()), "hash");
}

// size_ and crc32_ are read before Start resets them along with the contexts.
FileDigests Digester::Finish() {
  FileDigests digests;
  digests.size = size_;
  digests.crc32 = crc32_;
  FinishInto(contexts_->md5.get(), digests.md5);
  FinishInto(contexts_->sha1.get(), digests.sha1);
  FinishInto(contexts_->sha256.get(), digests.sha256);
  Start();
  return digests;
}

FileDigests DigestsOf(std::span<const std::uint8_t> bytes) {
  Digester digester;
  digester.Update(bytes);
  return digester.Finish();
}

// Lowercase, high nibble first: {0xAB, 0x01} gives "ab01".
std::string HexDigits(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::string Crc32Text(std::uint32_t crc32) {
  // Most significant byte first with leading zeros kept, so 0x00AB12CD gives "00ab12cd".
  const std::array<std::uint8_t, 4> bytes = {
      static_cast<std::uint8_t>(crc32 >> 24), static_cast<std::uint8_t>(crc32 >> 16),
      static_cast<std::uint8_t>(crc32 >> 8), static_cast<std::uint8_t>(crc32)};
  return HexDigits(bytes);
}
