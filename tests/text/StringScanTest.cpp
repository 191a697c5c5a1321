/*
 * Checks how FindStrings and the incremental StringScan split data into FoundString records of
 * offset, byte size and decoded text. A string ends at an end token, an unknown byte or the data's
 * end, and is kept only when its text is long enough. StringScan takes pieces through Feed and
 * hands each string to its callback, with Finish after the last piece.
 */
#include "StringScan.h"

#include <gtest/gtest.h>

#include "CharacterEncoding.h"
#include "TextFixtures.h"

namespace {

TEST(StringScan, StringsEndAtEndTokensAndUnknownBytes) {
  const TranslationTable table = GameTable();
  // Sizes leave out the token that ends a string, so the first string covers bytes 0 to 7. FE, a
  // line break with no table text, reads as \n.
  const Bytes data = {
      0x81, 0x20, 0x12, 0x10, 0x16, 0xFE, 0x80, 0x14, 0xFF,  // "the cat\nthe" then an end token
      0x10, 0x11, 0x12,                                      // "abc": too short
      0x42,                                                  // unknown
      0x81, 0x90, 0x00,                                      // "the!" (MTE counts its letters)
      0xFE, 0xFE, 0xFE, 0xFE,                                // four line breaks
      0x77,                                                  // unknown
      0x13, 0x14, 0x13, 0x10,                                // "deda", cut by the end
  };
  EXPECT_EQ(FindStrings(table, data), (std::vector<FoundString>{
                                          {0, 8, "the cat\nthe"},
                                          {13, 7, "the!\n\n\n\n"},
                                          {21, 4, "deda"},
                                      }));
  // The default minimum drops the three letters of abc yet keeps deda. 12 is longer than every
  // string here, and 3 lets abc in as a fourth.
  EXPECT_EQ(FindStrings(table, data, 12).size(), 0u);
  EXPECT_EQ(FindStrings(table, data, 3).size(), 4u);
}

// Pieces of any size give what the whole data gives, also where a token straddles two pieces.
TEST(StringScan, PiecesGiveTheSameStringsAsTheWhole) {
  const EncodingCodec shiftJis(Encoding::ShiftJis);
  Bytes data;
  for (int i = 0; i < 10; ++i) {
    data.insert(data.end(),
                {0x82, 0xA0, 0x41, 0x82, 0xA2, 0x0A, 0x00, 0x42, 0x43, 0x44, 0x45, 0x00});
  }
  const auto whole = FindStrings(shiftJis, data, 2);
  // Each 12-byte block gives two strings: あAい\n, ended by 00, at bytes 0 to 5, and BCDE, ended by
  // the next 00.
  ASSERT_EQ(whole.size(), 20u);
  EXPECT_EQ(whole[0], (FoundString{0, 6,
                                   "\xE3\x81\x82"
                                   "A\xE3\x81\x84\n"}));
  for (const std::size_t pieceSize : {1u, 2u, 5u}) {
    std::vector<FoundString> strings;
    StringScan scan(shiftJis, 2, [&strings](const FoundString& s) { strings.push_back(s); });
    // A piece size of 1 splits each two-byte Shift_JIS character across two Feed calls.
    for (std::size_t at = 0; at < data.size(); at += pieceSize) {
      scan.Feed(std::span(data).subspan(at, std::min(pieceSize, data.size() - at)));
    }
    scan.Finish();
    EXPECT_EQ(strings, whole) << pieceSize;
  }
}

TEST(StringScan, AVeryLongStringIsGivenInParts) {
  const EncodingCodec ascii(Encoding::Ascii);
  // Ten bytes past MaxStringTextBytes: the first string stops at the cap, and the rest starts a
  // new string at that offset.
  const Bytes data(MaxStringTextBytes + 10, 'x');
  const auto strings = FindStrings(ascii, data);
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].size, static_cast<std::int64_t>(MaxStringTextBytes));
  EXPECT_EQ(strings[1],
            (FoundString{static_cast<std::int64_t>(MaxStringTextBytes), 10, std::string(10, 'x')}));
}

}  // namespace
