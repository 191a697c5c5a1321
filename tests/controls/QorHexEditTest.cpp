// Typing through the widget: Qt keys become the characters the view types, refused ones beep,
// and every edit paints. The editing itself is HexCursorEditTest's.
#include "HexViewFixture.h"

namespace {

TEST_F(HexViewTest, TwoDigitsReplaceTheHighThenTheLowNibble) {
  Load(std::vector<std::uint8_t>(8, 0xFF));
  Type("4");
  EXPECT_EQ(Contents()[0], 0x4F);
  EXPECT_FALSE(cursorState.HighNibble);
  EXPECT_EQ(view.CursorOffset(), 0);
  EXPECT_TRUE(AreaIsColor(view.BackBuffer, QRect(78 + 9, 0, 2, 17), clBlack));
  Type("1");
  EXPECT_EQ(Contents()[0], 0x41);
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_EQ(view.CursorOffset(), 1);
  Type("aB");  // lower and upper case digits alike
  EXPECT_EQ(Contents()[1], 0xAB);
}

TEST_F(HexViewTest, RefusedCharacterBeepsWithoutWritingOrPainting) {
  Load(std::vector<std::uint8_t>(8, 0x00));
  std::size_t before = reports.size();
  Type("G");
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(Contents(), std::vector<std::uint8_t>(8, 0x00));
  EXPECT_EQ(view.CursorOffset(), 0);
  EXPECT_EQ(reports.size(), before + 1);  // the key-down paint alone
  before = reports.size();
  Type("5");
  EXPECT_EQ(reports.size(), before + 2);  // key-down paint and the edit's paint
}

TEST_F(HexViewTest, TheCharacterColumnWritesTheCodeOfTheCharacterTyped) {
  Load(std::vector<std::uint8_t>(8, 0x00));
  cursorState.InTextColumn = true;
  Type("A");
  Press(Qt::Key_Backspace);
  Press(Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0x41, 0x08, 0x0D, 0x02, 0, 0, 0, 0}));
  EXPECT_EQ(view.CursorOffset(), 4);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewTest, TypedTextIsStoredAsWindows1252) {
  Load(std::vector<std::uint8_t>(4, 0x00));
  cursorState.InTextColumn = true;
  TypeText(QString::fromUtf8("\xE2\x82\xAC"));  // euro sign
  TypeText(QString::fromUtf8("\xC3\xA9"));      // e acute
  EXPECT_EQ(Contents()[0], 0x80);
  EXPECT_EQ(Contents()[1], 0xE9);
}

TEST_F(HexViewTest, EditingKeysTypeNoCharacter) {
  Load(std::vector<std::uint8_t>(4, 0x00));
  cursorState.InTextColumn = true;
  Press(Qt::Key_Delete);
  Press(Qt::Key_Insert);
  Press(Qt::Key_F2);
  EXPECT_EQ(Contents(), std::vector<std::uint8_t>(4, 0x00));
  EXPECT_EQ(prompts.beeps, 0);
}

// Appending in the last cell of the last screen lets the view scroll onto the new row (the
// editing itself is HexCursorEditTest's); the scroll bar's own range stays.
TEST_F(HexViewTest, AppendingInTheLastCellGrowsTheScrollRange) {
  for (const bool textColumn : {false, true}) {
    Load(511);
    Press(Qt::Key_End);
    view.GotoOffset(511);
    cursorState.InTextColumn = textColumn;
    Type(textColumn ? "z" : "12");
    EXPECT_EQ(view.TopRow, 17) << textColumn;
    EXPECT_EQ(view.CursorOffset(), 512) << textColumn;
    EXPECT_EQ(view.VerticalScrollBar().maximum(), 16);
  }
}

TEST_F(HexViewTest, KeyPressHandlerSeesTheCharacterFirst) {
  Load(4);
  std::string seen;
  view.OnKeyPress = [&seen](QObject*, char& key) {
    seen += key;
    if (key == 'x') {
      key = '9';
    }
  };
  Type("x");
  Type("1");
  EXPECT_EQ(seen, "x1");
  EXPECT_EQ(Contents()[0], 0x91);
}

}  // namespace
