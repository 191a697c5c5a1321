#include "CharacterCells.h"

#include <gtest/gtest.h>

#include "CharacterEncoding.h"
#include "TextFixtures.h"

namespace {

using Cells = std::vector<std::string>;

TEST(CharacterCells, EachTokenShowsItsFirstCharacterThenContinuationMarks) {
  const TranslationTable table = GameTable();
  const Bytes data = {0x81, 0x90, 0x00, 0x42, 0xFE, 0xFF, 0x16};
  EXPECT_EQ(CellTexts(table, data, 0, data.size()),
            (Cells{"t", "!", "\u00B7", ".", "\u21B5", "\u25A0", "t"}));

  CellMarks marks;
  marks.unknown = "?";
  marks.continuation = "~";
  EXPECT_EQ(CellTexts(table, data, 1, 3, marks), (Cells{"!", "~", "?"}));
  // A request past the end of the data is cut to it.
  EXPECT_EQ(CellTexts(table, data, 5, 10), (Cells{"\u25A0", "t"}));
  EXPECT_EQ(CellTexts(table, data, 7, 1), Cells{});

  // Line breaks and end tokens with texts of their own show them.
  const TranslationTable named(ParseTableFile("*FE=<br>\n/FF=\u25A0end\n").entries);
  EXPECT_EQ(CellTexts(named, Bytes{0xFE, 0xFF}, 0, 2), (Cells{"<", "\u25A0"}));
}

// Shift-JIS text from offset 1 on: decoded from the start of each row, a row would start on the
// second byte of a pair and read the text out of step. Decoded from before the row, the pair
// that straddles the row's start shows a continuation mark there, and the row is in step.
TEST(CharacterCells, RowsAreReadInStepWhateverIsOnScreen) {
  const EncodingCodec shiftJis(Encoding::ShiftJis);
  Bytes data = {0x41};
  for (int i = 0; i < 24; ++i) {
    data.insert(data.end(), {0x82, 0xA0});  // あ
  }
  const std::string a = "\xE3\x81\x82";
  const Cells all = CellTexts(shiftJis, data, 0, data.size());
  EXPECT_EQ(all[15], a);
  EXPECT_EQ(all[16], "\u00B7");
  EXPECT_EQ(all[17], a);
  // Whatever the first cell asked for, each cell has the same text.
  for (std::size_t first = 0; first < data.size(); ++first) {
    const Cells part = CellTexts(shiftJis, data, first, 20);
    for (std::size_t i = 0; i < part.size(); ++i) {
      EXPECT_EQ(part[i], all[first + i]) << first << " " << i;
    }
  }
}

}  // namespace
