// The character column's text for copy, paste and the inspector, through the character table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterCodec.h"
#include "HexCursor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CharacterCodecTest, BytesReadAsTheirWindows1252CharactersInUtf8) {
  const auto table = HexViewState::IdentityTable();
  const CharTableCodec codec(table);
  EXPECT_EQ(codec.Decode(Bytes{'R', 'T', 'S'}), "RTS");
  EXPECT_EQ(codec.Decode(Bytes{0x80, 0xE9, 0x0A}), "\u20AC\u00E9\n");
  EXPECT_EQ(codec.Encode("\u20AC\u00E9\n"), (Bytes{0x80, 0xE9, 0x0A}));
}

TEST(CharacterCodecTest, TextWithACharacterThatHasNoByteIsRefusedWhole) {
  const auto table = HexViewState::IdentityTable();
  const CharTableCodec codec(table);
  EXPECT_EQ(codec.Encode("ab\u03A9"), std::nullopt);  // omega: not in Windows-1252
  EXPECT_EQ(codec.Encode("ab\xFF"), std::nullopt);    // no UTF-8
  EXPECT_EQ(codec.Encode("?"), Bytes{'?'});           // a real question mark is no loss
  EXPECT_EQ(codec.Encode(""), Bytes{});
}

// A table that shows byte 0x01 as 'A' too: a character goes to the first byte showing it, as
// typing in the column does, and one no byte shows has none.
TEST(CharacterCodecTest, TheTableDecidesWhichByteACharacterIs) {
  auto table = HexViewState::IdentityTable();
  table[0x01] = 'A';
  table['B'] = 'b';
  const CharTableCodec codec(table);
  EXPECT_EQ(codec.Decode(Bytes{0x01, 'B'}), "Ab");
  EXPECT_EQ(codec.Encode("A"), Bytes{0x01});
  EXPECT_EQ(codec.Encode("B"), std::nullopt);
}

}  // namespace
