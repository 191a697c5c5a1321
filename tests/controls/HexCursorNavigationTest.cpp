// The cursor's moves, clicks, scrolling and GotoOffset, with no widget.
#include "HexCursorFixture.h"

namespace {

// A key pressed with the cursor at a place; where the cursor and the top row end.
struct KeyCase {
  // A cell is named by topRow plus row and column on the 16-by-16 screen, so its offset is (topRow
  // + row) * 16 + column.
  const char* name;
  std::size_t size;
  std::int32_t topRow;
  int row;
  int column;
  std::uint16_t key;
  std::int32_t expectedTopRow;
  int expectedRow;
  int expectedColumn;
};

// GoogleTest prints a parameter through PrintTo, so a failure shows the case name.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// 0x74 is the Windows virtual-key code for F5, a key the cursor has no move for.
constexpr std::uint16_t VK_F5 = 0x74;

class HexCursorKeyTest : public HexCursorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HexCursorKeyTest, MovesTheCursorAndScrolls) {
  const KeyCase& c = GetParam();
  Load(c.size);
  cursor.SetTopRow(c.topRow);
  cursorState.CursorRow = static_cast<std::uint8_t>(c.row);
  cursorState.CursorColumn = static_cast<std::uint8_t>(c.column);
  Press(c.key);
  EXPECT_EQ(state.TopRow, c.expectedTopRow);
  EXPECT_EQ(cursorState.CursorRow, c.expectedRow);
  EXPECT_EQ(cursorState.CursorColumn, c.expectedColumn);
}

// With 1000 bytes the append position is on row 62, so the last top row is 62 - 15 = 47. With 1007
// bytes the cell at top 47, row 15, column 15 is offset 1007 itself, so Right has nowhere to go.
// With 20 bytes, Down from offset 8 reaches 24 and is clamped to 20, row 1, column 4. With 300
// bytes the last top row is 18 - 15 = 3. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Keys, HexCursorKeyTest,
    ::testing::Values(
        KeyCase{"LeftAtTheStartDoesNothing", 1000, 0, 0, 0, VK_LEFT, 0, 0, 0},
        KeyCase{"LeftAtTheTopScrollsUpOneRow", 1000, 5, 0, 0, VK_LEFT, 4, 0, 15},
        KeyCase{"LeftWrapsToThePreviousRow", 1000, 0, 3, 0, VK_LEFT, 0, 2, 15},
        KeyCase{"RightAtTheLastCellOfTheLastScreenDoesNothing", 1007, 47, 15, 15, VK_RIGHT, 47, 15,
                15},
        KeyCase{"RightAtTheBottomScrollsDownOneRow", 1000, 5, 15, 15, VK_RIGHT, 6, 15, 0},
        KeyCase{"RightWrapsToTheNextRow", 1000, 0, 3, 15, VK_RIGHT, 0, 4, 0},
        KeyCase{"DownPastTheDataIsClampedToTheAppendPosition", 20, 0, 0, 8, VK_DOWN, 0, 1, 4},
        KeyCase{"DownAtTheBottomScrolls", 1000, 0, 15, 3, VK_DOWN, 1, 15, 3},
        KeyCase{"UpAtTheTopScrolls", 1000, 2, 0, 3, VK_UP, 1, 0, 3},
        KeyCase{"UpAtTheVeryTopDoesNothing", 1000, 0, 0, 3, VK_UP, 0, 0, 3},
        KeyCase{"PageDownStopsAtTheLastTopRow", 300, 0, 2, 2, VK_NEXT, 3, 2, 2},
        KeyCase{"PageDownMovesSixteenRows", 1000, 0, 2, 2, VK_NEXT, 16, 2, 2},
        KeyCase{"PageUpStopsAtTheFirstRow", 1000, 10, 2, 2, VK_PRIOR, 0, 2, 2},
        KeyCase{"EndScrollsToTheLastScreen", 1000, 0, 2, 2, VK_END, 47, 2, 2},
        KeyCase{"HomeScrollsToTheFirstScreen", 1000, 30, 2, 2, VK_HOME, 0, 2, 2},
        KeyCase{"AnyOtherKeyOnlyClampsTheCursor", 20, 0, 5, 5, VK_F5, 0, 1, 4}),
    [](const ::testing::TestParamInfo<KeyCase>& testCase) { return testCase.param.name; });

// Typing 4 over 0xFF writes only the high nibble, giving 0x4F. Right then moves to offset 1 with
// the high nibble next, and byte 0 keeps 0x4F.
TEST_F(HexCursorTest, NavigationKeysStartANewByteLeavingAHalfTypedOneAsItIs) {
  Load(std::vector<std::uint8_t>(32, 0xFF));
  Type("4");
  EXPECT_FALSE(cursorState.HighNibble);
  Press(VK_RIGHT);
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_EQ(Contents()[0], 0x4F);
  EXPECT_EQ(cursor.Offset(), 1);
}

TEST_F(HexCursorTest, TheEndClampKeepsAnEmptyStreamOnItsFirstCell) {
  // With no bytes the append position is offset 0, so row 2, column 7 is clamped to the first
  // cell.
  Load(0);
  cursorState.CursorRow = 2;
  cursorState.CursorColumn = 7;
  Press(VK_F5);
  EXPECT_EQ(cursorState.CursorRow, 0);
  EXPECT_EQ(cursorState.CursorColumn, 0);
}

// A click at a point with 64 bytes shown from the first row and the cursor on row 1, column 1.
struct ClickCase {
  const char* name;
  int x;
  int y;
  bool inTextColumn;
  int row;
  int column;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class HexCursorClickTest : public HexCursorTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(HexCursorClickTest, PutsTheCursorOnTheCellHit) {
  const ClickCase& c = GetParam();
  Load(64);
  cursorState.CursorRow = 1;
  cursorState.CursorColumn = 1;
  // The cursor starts in the other column, so each case shows that the click chose the column.
  cursorState.InTextColumn = !c.inTextColumn;
  Click(c.x, c.y);
  EXPECT_EQ(cursorState.InTextColumn, c.inTextColumn);
  EXPECT_EQ(cursorState.CursorRow, c.row);
  EXPECT_EQ(cursorState.CursorColumn, c.column);
}

// Rows are 17 pixels high, hex cells 18 wide after x 78, and character cells 10 wide from x 370.
// So (395, 40) is character column 2, row 2. (100, 100) is row 5, column 1, which is offset 81,
// past the 64 bytes. y 69 is row 4, offset 64, the append position.
INSTANTIATE_TEST_SUITE_P(
    Clicks, HexCursorClickTest,
    ::testing::Values(ClickCase{"JustInsideTheFirstCell", 79, 0, false, 0, 0},
                      ClickCase{"PastTheLastHexCellIsColumn15", 366, 20, false, 1, 15},
                      ClickCase{"CharacterColumn", 395, 40, true, 2, 2},
                      ClickCase{"LastCharacterCell", 529, 3, true, 0, 15},
                      ClickCase{"BeyondTheDataKeepsTheCursor", 100, 100, false, 1, 1},
                      ClickCase{"OnTheAppendPosition", 80, 4 * 17 + 1, false, 4, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& testCase) { return testCase.param.name; });

TEST_F(HexCursorTest, ClicksOutsideTheCellsSelectNothing) {
  Load(64);
  cursorState.CursorRow = 1;
  cursorState.CursorColumn = 1;
  // x 0 and 78 lie left of the first hex cell, and 530 and 540 lie right of the sixteenth
  // character cell. MouseDown still returns true, yet offset 17 and the hex column stay.
  for (const int x : {0, 78, 530, 540}) {
    EXPECT_TRUE(cursor.MouseDown(x, 40)) << x;  // the view paints as for any click
    EXPECT_EQ(cursor.Offset(), 17) << x;
    EXPECT_FALSE(cursorState.InTextColumn) << x;
  }
}

TEST_F(HexCursorTest, ClickBeyondTheDataChoosesTheColumnButLeavesTheCursor) {
  Load(20);
  cursorState.HighNibble = false;
  // (400, 100) is character column 3 on row 5, offset 83, past the 20 bytes. The column and a
  // fresh high nibble are taken, the cell is not, and false means no paint.
  EXPECT_FALSE(cursor.MouseDown(400, 100));
  EXPECT_TRUE(cursorState.InTextColumn);
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_EQ(cursor.Offset(), 0);
}

// ---- Scrolling ----

TEST_F(HexCursorTest, ScrollingToTheEndClampsTheCursorAndKeepsTheNibble) {
  Load(300);
  cursorState.CursorRow = 15;
  cursorState.CursorColumn = 15;
  cursorState.HighNibble = false;
  // 300 bytes give a last top row of 3. Row 15, column 15 there is offset 303, which is clamped
  // back to 300, row 15, column 12.
  Scroll(scBottom);
  EXPECT_EQ(state.TopRow, 3);
  EXPECT_EQ(cursor.Offset(), 300);
  EXPECT_EQ(cursorState.CursorRow, 15);
  EXPECT_EQ(cursorState.CursorColumn, 12);
  EXPECT_FALSE(cursorState.HighNibble);
}

TEST_F(HexCursorTest, StepsAreMultipliedByTheStepFactor) {
  Load(1000);
  state.LineStep = 2;
  state.PageStep = 5;
  state.StepFactor = 3;
  // Each step is the state's step times StepFactor: 2 * 3 = 6 rows down, then 5 * 3 = 15 more to
  // 21. scEndScroll moves nothing, and two pages up go from 21 to 6, then to 0, clamped.
  Scroll(scLineDown);
  EXPECT_EQ(state.TopRow, 6);
  Scroll(scPageDown);
  EXPECT_EQ(state.TopRow, 21);
  Scroll(scEndScroll);
  EXPECT_EQ(state.TopRow, 21);
  Scroll(scPageUp);
  Scroll(scPageUp);
  EXPECT_EQ(state.TopRow, 0);
}

TEST_F(HexCursorTest, TheThumbPositionIsTakenWithinTheRange) {
  Load(1000);
  // scTrack takes the given position, while scPosition 99 is limited to the last top row, 47. For
  // scLineUp the position is ignored and the row stays 0.
  EXPECT_EQ(cursor.ScrollTarget(scTrack, 20), 20);
  EXPECT_EQ(cursor.ScrollTarget(scPosition, 99), 47);
  EXPECT_EQ(cursor.ScrollTarget(scLineUp, 20), 0);
}

TEST_F(HexCursorTest, SetScrollParamsRejectsAnImpossibleRange) {
  Load(1000);
  // A minimum of 5 above a maximum of 4 is refused, as is a page size of 50 with the range 0 to
  // 47.
  EXPECT_THROW(cursor.SetScrollParams(0, 5, 4), EInvalidOperation);
  state.ScrollPageSize = 50;
  try {
    cursor.SetScrollParams(0, 0, 47);
    FAIL() << "no error";
  } catch (const EInvalidOperation& error) {
    EXPECT_STREQ(error.what(), "Scrollbar property out of range");
  }
  state.ScrollPageSize = 0;
  cursor.SetScrollParams(99, 0, 47);  // the position is limited to the range
  EXPECT_EQ(state.TopRow, 47);
}

TEST_F(HexCursorTest, SetScrollParamsTellsOnlyOfWhatChanged) {
  Load(1000);
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
  std::vector<std::int32_t> topRows;
  // The callbacks are set after Load, so only the calls below are recorded. The repeated
  // SetTopRow(5) and the top row left unchanged by SetScrollParams report nothing.
  cursor.OnRangeChanged = [&ranges](std::int32_t minimum, std::int32_t maximum) {
    ranges.emplace_back(minimum, maximum);
  };
  cursor.OnTopRowChanged = [&topRows](std::int32_t topRow) { topRows.push_back(topRow); };
  cursor.SetTopRow(5);
  cursor.SetTopRow(5);
  cursor.SetScrollParams(5, 0, 60);
  EXPECT_EQ(ranges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 60}}));
  EXPECT_EQ(topRows, std::vector<std::int32_t>{5});
}

// ---- GotoOffset ----

TEST_F(HexCursorTest, GotoOffsetScrollsOnlyWhenTheTargetIsOffTheScreen) {
  Load(300);
  // 290 is row 18, column 2, below the first screen, so the view scrolls until row 18 is the
  // bottom row: top row 3, cursor row 15. Offset 20 lies above the screen at top 3, so row 1
  // becomes the top row.
  EXPECT_TRUE(GotoOffset(290));
  EXPECT_EQ(state.TopRow, 3);
  EXPECT_EQ(cursorState.CursorRow, 15);
  EXPECT_EQ(cursorState.CursorColumn, 2);
  EXPECT_TRUE(GotoOffset(60));  // on the screen: no scroll
  EXPECT_EQ(state.TopRow, 3);
  EXPECT_EQ(cursorState.CursorRow, 0);
  EXPECT_EQ(cursorState.CursorColumn, 12);
  EXPECT_TRUE(GotoOffset(20));
  EXPECT_EQ(state.TopRow, 1);
  EXPECT_EQ(cursorState.CursorRow, 0);
}

TEST_F(HexCursorTest, GotoOffsetBeyondTheDataKeepsTheCursor) {
  Load(300);
  cursorState.HighNibble = false;
  cursorState.InTextColumn = true;
  EXPECT_TRUE(GotoOffset(300));  // the append position is accepted
  EXPECT_EQ(cursor.Offset(), 300);
  // A refused target moves nothing, yet state.CurrentOffset still takes it, although the fixture
  // paints only after a move.
  for (std::int32_t target : {301, -1}) {
    EXPECT_FALSE(GotoOffset(target));
    EXPECT_EQ(cursor.Offset(), 300);
    EXPECT_EQ(state.CurrentOffset, target);  // stepping would start from the target
  }
  EXPECT_FALSE(cursorState.HighNibble);
  EXPECT_TRUE(cursorState.InTextColumn);
}

}  // namespace
