// The selection with no widget: its arithmetic, what a copy takes, and how the cursor's moves,
// clicks and drags make and clear it.
#include <vector>

#include "HexCursorFixture.h"
#include "HexSelection.h"

namespace {

struct RangeCase {
  const char* name;
  std::optional<std::int64_t> anchor;
  std::int64_t cursor;
  std::int64_t size;
  std::optional<ByteRange> range;
};

TEST(HexSelectionTest, RunsFromTheAnchorToTheCursorBothIncluded) {
  // Ranges run from the lower to the higher end, both included, and are cut off at size - 1. For
  // example, cursor 64 in 64 bytes gives 60..63. A range lying wholly on the append position, or
  // in empty data, is no range at all.
  const RangeCase cases[] = {
      {"NoAnchor", std::nullopt, 5, 64, std::nullopt},
      {"Forwards", 4, 7, 64, ByteRange{4, 7}},
      {"Backwards", 7, 4, 64, ByteRange{4, 7}},
      {"OneByte", 9, 9, 64, ByteRange{9, 9}},
      {"CursorOnTheAppendPosition", 60, 64, 64, ByteRange{60, 63}},
      {"BothOnTheAppendPosition", 64, 64, 64, std::nullopt},
      {"EmptyData", 0, 0, 0, std::nullopt},
  };
  for (const RangeCase& c : cases) {
    HexSelection selection;
    if (c.anchor) {
      selection.ExtendFrom(*c.anchor);
    }
    EXPECT_EQ(selection.Range(c.cursor, c.size), c.range) << c.name;
  }
  const ByteRange four{4, 7};
  // Both ends count, so 7 - 4 + 1 = 4.
  EXPECT_EQ(four.Length(), 4);
  EXPECT_TRUE(four.Contains(4) && four.Contains(7));
  EXPECT_FALSE(four.Contains(3) || four.Contains(8));
}

TEST(HexSelectionTest, ExtendingKeepsTheFirstAnchorUntilCleared) {
  HexSelection selection;
  selection.ExtendFrom(10);
  // A second ExtendFrom leaves the anchor at 10; only Clear lets a new anchor be set.
  selection.ExtendFrom(20);
  EXPECT_EQ(selection.Anchor(), 10);
  selection.Clear();
  EXPECT_FALSE(selection.Active());
  selection.ExtendFrom(20);
  EXPECT_EQ(selection.Anchor(), 20);
}

TEST(HexSelectionTest, ACopyTakesTheSelectionOrElseTheByteAtTheCursor) {
  HexSelection none;
  // With nothing selected, a copy takes just the one byte under the cursor, and takes nothing when
  // the cursor sits at size.
  EXPECT_EQ(CopyRange(none, 5, 64), (ByteRange{5, 5}));
  EXPECT_EQ(CopyRange(none, 64, 64), std::nullopt);  // the append position holds no byte
  EXPECT_EQ(CopyRange(none, 0, 0), std::nullopt);
  HexSelection selected;
  selected.ExtendFrom(2);
  EXPECT_EQ(CopyRange(selected, 5, 64), (ByteRange{2, 5}));
}

// ---- Through the cursor ----

// The point of byte offset's hexadecimal cell on a screen shown from the first row.
int CellX(std::int64_t offset) {
  // Rows hold 16 bytes. The hex column starts at x 78 with cells 18 pixels apart, and the added 4
  // lands inside the cell. Offset 5 gives 78 + 90 + 4 = 172.
  return 78 + 18 * static_cast<int>(offset % 16) + 4;
}
int CellY(std::int64_t offset) {
  // Rows are 17 pixels tall and the added 4 lands inside the row. Offset 35 is in row 2, giving 34
  // + 4 = 38. This holds only while the first row is at the top of the screen.
  return 17 * static_cast<int>(offset / 16) + 4;
}

enum class Step { Click, ShiftClick, Key, ShiftKey, Drag, Type, GoTo };

struct Action {
  Step step;
  std::int64_t value;  // the offset clicked, dragged to or gone to; the key; the character
};

struct SelectionCase {
  const char* name;
  std::vector<Action> actions;
  std::optional<ByteRange> range;  // in 64 bytes
  std::int64_t cursor;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
  *os << c.name;
}

class HexCursorSelectionTest : public HexCursorTest,
                               public ::testing::WithParamInterface<SelectionCase> {
 protected:
  void Run(const Action& action) {
    const std::int64_t v = action.value;
    switch (action.step) {
      case Step::Click:
      case Step::ShiftClick:
        // Click and ShiftClick share one call, with the shift flag taken from the step; Key and
        // ShiftKey below do the same.
        cursor.MouseDown(CellX(v), CellY(v), action.step == Step::ShiftClick);
        break;
      case Step::Key:
      case Step::ShiftKey:
        cursor.KeyDown(static_cast<std::uint16_t>(v), action.step == Step::ShiftKey);
        break;
      case Step::Drag:
        cursor.DragTo(CellX(v), CellY(v));
        break;
      case Step::Type:
        cursor.TypeCharacter(static_cast<char>(v));
        break;
      case Step::GoTo:
        // GotoOffset takes a 32-bit offset, so the value is narrowed; the offsets in these cases
        // are small.
        cursor.GotoOffset(static_cast<std::int32_t>(v));
        break;
    }
    Paint();
  }
};

TEST_P(HexCursorSelectionTest, SelectsAsHexEditorsDo) {
  const SelectionCase& c = GetParam();
  // Every case works on 64 bytes, four rows of 16. The expected ranges and the append position 64
  // depend on this size.
  Load(64);
  for (const Action& action : c.actions) {
    Run(action);
  }
  EXPECT_EQ(cursor.SelectedRange(), c.range);
  EXPECT_EQ(cursor.Offset(), c.cursor);
}

// Row moves cross line ends: 14 plus 16 gives 30. A move or drag past the data stops the cursor at
// the append position 64, and the range is cut to 63. The drag to 16 * 6 + 3 = 99 shows this. A
// drag back over its start (33 to 36 to 30) still keeps 33 as the anchor.
INSTANTIATE_TEST_SUITE_P(
    Steps, HexCursorSelectionTest,
    ::testing::Values(
        SelectionCase{"ClickThenShiftRightThrice",
                      {{Step::Click, 5},
                       {Step::ShiftKey, VK_RIGHT},
                       {Step::ShiftKey, VK_RIGHT},
                       {Step::ShiftKey, VK_RIGHT}},
                      ByteRange{5, 8},
                      8},
        SelectionCase{"ShiftLeftSelectsBackwards",
                      {{Step::Click, 20}, {Step::ShiftKey, VK_LEFT}, {Step::ShiftKey, VK_LEFT}},
                      ByteRange{18, 20},
                      18},
        SelectionCase{"ShiftDownTakesARowAcrossTheLineEnd",
                      {{Step::Click, 14}, {Step::ShiftKey, VK_DOWN}},
                      ByteRange{14, 30},
                      30},
        SelectionCase{"ShiftDownPastTheDataEndsOnTheLastByte",
                      {{Step::Click, 50}, {Step::ShiftKey, VK_DOWN}},
                      ByteRange{50, 63},
                      64},
        SelectionCase{"AnUnshiftedMoveClearsIt",
                      {{Step::Click, 5}, {Step::ShiftKey, VK_RIGHT}, {Step::Key, VK_RIGHT}},
                      std::nullopt,
                      7},
        SelectionCase{"AClickClearsIt",
                      {{Step::Click, 5}, {Step::ShiftKey, VK_RIGHT}, {Step::Click, 40}},
                      std::nullopt,
                      40},
        SelectionCase{"AKeyThatMovesNothingKeepsIt",
                      {{Step::Click, 5}, {Step::ShiftKey, VK_RIGHT}, {Step::Key, 0x10}},
                      ByteRange{5, 6},
                      6},
        SelectionCase{"ShiftClickExtendsFromTheCursor",
                      {{Step::Click, 3}, {Step::ShiftClick, 35}},
                      ByteRange{3, 35},
                      35},
        SelectionCase{"ADragSelectsFromWhereItBegan",
                      {{Step::Click, 33}, {Step::Drag, 36}, {Step::Drag, 30}},
                      ByteRange{30, 33},
                      30},
        SelectionCase{"AClickWithoutADragSelectsNothing",
                      {{Step::Click, 33}, {Step::Drag, 33}},
                      std::nullopt,
                      33},
        SelectionCase{"ADragPastTheDataStopsAtTheAppendPosition",
                      {{Step::Click, 60}, {Step::Drag, 16 * 6 + 3}},
                      ByteRange{60, 63},
                      64},
        SelectionCase{"TypingClearsIt",
                      {{Step::Click, 5}, {Step::ShiftKey, VK_RIGHT}, {Step::Type, 'A'}},
                      std::nullopt,
                      6},
        SelectionCase{"GoingToAnOffsetClearsIt",
                      {{Step::Click, 5}, {Step::ShiftKey, VK_RIGHT}, {Step::GoTo, 40}},
                      std::nullopt,
                      40}),
    [](const ::testing::TestParamInfo<SelectionCase>& testCase) { return testCase.param.name; });

TEST_F(HexCursorTest, ShiftWithTheScrollKeysSelectsWhatTheScrollPassesOver) {
  Load(0x400);
  Click(CellX(0x12), CellY(0x12));
  cursor.KeyDown(VK_NEXT, true);  // the screen scrolls by 16 rows; the cursor keeps its place on it
  Paint();
  // The cursor moved 16 rows of 16 bytes, from 0x12 to 0x112, while the anchor stayed at 0x12.
  EXPECT_EQ(cursor.SelectedRange(), (ByteRange{0x12, 0x112}));
  // The range shrinks to 0x12..0x12, so Home brings the cursor back to the anchor while the anchor
  // is kept.
  cursor.KeyDown(VK_HOME, true);
  Paint();
  EXPECT_EQ(cursor.SelectedRange(), (ByteRange{0x12, 0x12}));
}

TEST_F(HexCursorTest, ANewLoadClearsTheSelection) {
  Load(64);
  Click(CellX(5), CellY(5));
  cursor.KeyDown(VK_RIGHT, true);
  ASSERT_TRUE(cursor.SelectedRange());
  // A reload must clear the selection even when the data size stays the same.
  Load(64);
  EXPECT_FALSE(cursor.SelectedRange());
}

}  // namespace
