// Typing into the hex view's stream, with no widget.
#include "HexCursorFixture.h"

namespace {

TEST_F(HexCursorTest, TwoDigitsReplaceTheHighThenTheLowNibble) {
  Load(std::vector<std::uint8_t>(8, 0xFF));
  Type("4");
  EXPECT_EQ(Contents()[0], 0x4F);
  EXPECT_FALSE(cursorState.HighNibble);
  EXPECT_EQ(cursor.Offset(), 0);
  Type("1");
  EXPECT_EQ(Contents()[0], 0x41);
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_EQ(cursor.Offset(), 1);
  Type("aB");  // lower and upper case digits alike
  EXPECT_EQ(Contents()[1], 0xAB);
}

TEST_F(HexCursorTest, RefusedCharacterWritesNothingAndLeavesTheCursor) {
  Load(std::vector<std::uint8_t>(8, 0x00));
  for (const char character : {'G', 'g', ' ', '\b'}) {
    EXPECT_FALSE(cursor.TypeCharacter(character)) << int{character};
  }
  EXPECT_EQ(Contents(), std::vector<std::uint8_t>(8, 0x00));
  EXPECT_EQ(cursor.Offset(), 0);
  EXPECT_TRUE(cursorState.HighNibble);
}

TEST_F(HexCursorTest, TheCharacterColumnWritesTheCodeOfTheCharacterTyped) {
  Load(std::vector<std::uint8_t>(8, 0x00));
  cursorState.InTextColumn = true;
  Type("A\b\r\x02");
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0x41, 0x08, 0x0D, 0x02, 0, 0, 0, 0}));
  EXPECT_EQ(cursor.Offset(), 4);
  EXPECT_EQ(refused, 0);
}

TEST_F(HexCursorTest, DigitsAtTheAppendPositionExtendTheStream) {
  Load(16);
  GotoOffset(16);
  Type("A");
  EXPECT_EQ(stream.Size(), 17);
  EXPECT_EQ(Contents()[16], 0xA0);  // the nibble not typed yet is zero
  Type("7");
  EXPECT_EQ(Contents()[16], 0xA7);
  EXPECT_EQ(cursor.Offset(), 17);
}

TEST_F(HexCursorTest, TextTypedAtTheAppendPositionExtendsTheStream) {
  Load(3);
  GotoOffset(3);
  cursorState.InTextColumn = true;
  Type("xy");
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0, 1, 2, 'x', 'y'}));
  EXPECT_EQ(cursor.Offset(), 5);
}

// Appending in the last cell of the last screen lets the view scroll onto the new row.
TEST_F(HexCursorTest, AppendingInTheLastCellGrowsTheScrollRange) {
  for (const bool textColumn : {false, true}) {
    Load(511);
    EXPECT_EQ(state.TopRowMax, 16);
    Press(VK_END);
    GotoOffset(511);
    ASSERT_EQ(cursorState.CursorRow, 15);
    ASSERT_EQ(cursorState.CursorColumn, 15);
    cursorState.InTextColumn = textColumn;
    Type(textColumn ? "z" : "12");
    EXPECT_EQ(stream.Size(), 512) << textColumn;
    EXPECT_EQ(state.TopRowMax, 17) << textColumn;
    EXPECT_EQ(state.TopRow, 17) << textColumn;
    EXPECT_EQ(cursor.Offset(), 512) << textColumn;
  }
}

// The growth looks at where the last paint left the stream, not at the cursor.
TEST_F(HexCursorTest, TheScrollRangeGrowsOnlyFromTheStreamPositionOfALastScreenPaint) {
  Load(511);
  Press(VK_END);
  GotoOffset(511);
  Type("1");
  stream.Seek(0);  // as the window does after it refills the stream
  Type("2");
  EXPECT_EQ(stream.Size(), 512);
  EXPECT_EQ(state.TopRowMax, 16);
  EXPECT_EQ(state.TopRow, 16);
}

TEST_F(HexCursorTest, TypingInTheLastCellOfAFullScreenWrapsToTheNextRow) {
  Load(1000);
  GotoOffset(255);
  Type("00");
  EXPECT_EQ(state.TopRow, 1);
  EXPECT_EQ(cursorState.CursorRow, 15);
  EXPECT_EQ(cursorState.CursorColumn, 0);
  EXPECT_EQ(cursor.Offset(), 256);
}

}  // namespace
