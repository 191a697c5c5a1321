/*
 * Checks the program's digests against ExpectedDigestsOf, which computes them separately. It does
 * this once for empty input against known values, and once for data fed to a Digester in uneven
 * pieces. ExpectDigests compares the size and each digest as text.
 */
#include "FileDigests.h"

#include <gtest/gtest.h>

#include "IndependentDigests.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // 131 is odd, so 131 * i alone repeats every 256 bytes. Adding i >> 9 raises bytes by one more
    // per 512, so byte 512 is 1 rather than 0.
    bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  }
  return bytes;
}

void ExpectDigests(const FileDigests& digests, const ExpectedDigests& expected) {
  EXPECT_EQ(digests.size, expected.size);
  EXPECT_EQ(Crc32Text(digests.crc32), expected.crc32);
  EXPECT_EQ(HexDigits(digests.md5), expected.md5);
  EXPECT_EQ(HexDigits(digests.sha1), expected.sha1);
  EXPECT_EQ(HexDigits(digests.sha256), expected.sha256);
}

TEST(FileDigests, KnownAnswersForTheEmptyFile) {
  ExpectDigests(DigestsOf({}),
                {0, "00000000", "d41d8cd98f00b204e9800998ecf8427e",
                 "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"});
}

// Pieces of any size, and a Finish that starts afresh, give the digests of the whole.
TEST(FileDigests, PiecesGiveTheDigestsOfTheWhole) {
  const auto bytes = Pattern(300000);
  Digester digester;
  // Three pieces of 1, 65536 and 234463 bytes cover all 300000.
  digester.Update(std::span(bytes).first(1));
  digester.Update(std::span(bytes).subspan(1, 65536));
  digester.Update(std::span(bytes).subspan(65537));
  ExpectDigests(digester.Finish(), ExpectedDigestsOf(bytes));
  // Finish must start afresh, since only these 1000 bytes are expected.
  digester.Update(std::span(bytes).first(1000));
  ExpectDigests(digester.Finish(), ExpectedDigestsOf(std::span(bytes).first(1000)));
}

}  // namespace
