#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <array>

#include "HexViewFixture.h"

namespace {

// A key pressed with the cursor at a place; where the cursor and the top row end.
struct KeyCase {
  const char* name;
  std::size_t size;
  std::int32_t topRow;
  int row;
  int column;
  Qt::Key key;
  std::int32_t expectedTopRow;
  int expectedRow;
  int expectedColumn;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class HexViewKeyTest : public HexViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HexViewKeyTest, MovesTheCursorAndScrolls) {
  const KeyCase& c = GetParam();
  Load(c.size);
  view.SetTopRow(c.topRow);
  CursorRow = static_cast<std::uint8_t>(c.row);
  CursorColumn = static_cast<std::uint8_t>(c.column);
  Press(c.key);
  EXPECT_EQ(view.TopRow, c.expectedTopRow);
  EXPECT_EQ(CursorRow, c.expectedRow);
  EXPECT_EQ(CursorColumn, c.expectedColumn);
  EXPECT_EQ(view.CurrentOffset, view.CursorOffset());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HexViewKeyTest,
    ::testing::Values(
        KeyCase{"LeftAtTheStartDoesNothing", 1000, 0, 0, 0, Qt::Key_Left, 0, 0, 0},
        KeyCase{"LeftAtTheTopScrollsUpOneRow", 1000, 5, 0, 0, Qt::Key_Left, 4, 0, 15},
        KeyCase{"LeftWrapsToThePreviousRow", 1000, 0, 3, 0, Qt::Key_Left, 0, 2, 15},
        KeyCase{"RightAtTheLastCellOfTheLastScreenDoesNothing", 1007, 47, 15, 15, Qt::Key_Right, 47,
                15, 15},
        KeyCase{"RightAtTheBottomScrollsDownOneRow", 1000, 5, 15, 15, Qt::Key_Right, 6, 15, 0},
        KeyCase{"RightWrapsToTheNextRow", 1000, 0, 3, 15, Qt::Key_Right, 0, 4, 0},
        KeyCase{"DownPastTheDataIsClampedToTheAppendPosition", 20, 0, 0, 8, Qt::Key_Down, 0, 1, 4},
        KeyCase{"DownAtTheBottomScrolls", 1000, 0, 15, 3, Qt::Key_Down, 1, 15, 3},
        KeyCase{"UpAtTheTopScrolls", 1000, 2, 0, 3, Qt::Key_Up, 1, 0, 3},
        KeyCase{"UpAtTheVeryTopDoesNothing", 1000, 0, 0, 3, Qt::Key_Up, 0, 0, 3},
        KeyCase{"PageDownStopsAtTheLastTopRow", 300, 0, 2, 2, Qt::Key_PageDown, 3, 2, 2},
        KeyCase{"PageDownMovesSixteenRows", 1000, 0, 2, 2, Qt::Key_PageDown, 16, 2, 2},
        KeyCase{"PageUpStopsAtTheFirstRow", 1000, 10, 2, 2, Qt::Key_PageUp, 0, 2, 2},
        KeyCase{"EndScrollsToTheLastScreen", 1000, 0, 2, 2, Qt::Key_End, 47, 2, 2},
        KeyCase{"HomeScrollsToTheFirstScreen", 1000, 30, 2, 2, Qt::Key_Home, 0, 2, 2},
        KeyCase{"AnyOtherKeyOnlyClampsTheCursor", 20, 0, 5, 5, Qt::Key_F5, 0, 1, 4}),
    [](const ::testing::TestParamInfo<KeyCase>& testCase) { return testCase.param.name; });

TEST_F(HexViewTest, NavigationKeysStartANewByteLeavingAHalfTypedOneAsItIs) {
  Load(std::vector<std::uint8_t>(32, 0xFF));
  Type("4");
  EXPECT_FALSE(HighNibble);
  Press(Qt::Key_Right);
  EXPECT_TRUE(HighNibble);
  EXPECT_EQ(Contents()[0], 0x4F);
  EXPECT_EQ(view.CursorOffset(), 1);
}

TEST_F(HexViewTest, KeyDownHandlerRunsFirstAndMayChangeTheKey) {
  Load(64);
  std::vector<std::uint16_t> seen;
  view.OnKeyDown = [&seen](QObject*, std::uint16_t& key, Qt::KeyboardModifiers) {
    seen.push_back(key);
    if (key == VK_DOWN) {
      key = VK_RIGHT;
    }
  };
  Press(Qt::Key_Down);
  EXPECT_EQ(seen, std::vector<std::uint16_t>{VK_DOWN});
  EXPECT_EQ(view.CursorOffset(), 1);
}

// A click at a point with the view showing 64 bytes from the first row.
struct ClickCase {
  const char* name;
  QPoint point;
  Qt::MouseButton button;
  bool inTextColumn;
  int row;
  int column;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class HexViewClickTest : public HexViewTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(HexViewClickTest, PutsTheCursorOnTheCellHit) {
  const ClickCase& c = GetParam();
  Load(64);
  CursorRow = 1;
  CursorColumn = 1;
  InTextColumn = !c.inTextColumn;
  QTest::mouseClick(&view, c.button, Qt::NoModifier, c.point);
  EXPECT_EQ(InTextColumn, c.inTextColumn);
  EXPECT_EQ(CursorRow, c.row);
  EXPECT_EQ(CursorColumn, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, HexViewClickTest,
    ::testing::Values(
        ClickCase{"JustInsideTheFirstCell", {79, 0}, Qt::LeftButton, false, 0, 0},
        ClickCase{"PastTheLastHexCellIsColumn15", {366, 20}, Qt::LeftButton, false, 1, 15},
        ClickCase{"CharacterColumn", {395, 40}, Qt::LeftButton, true, 2, 2},
        ClickCase{"LastCharacterCell", {529, 3}, Qt::LeftButton, true, 0, 15},
        ClickCase{"RightButtonLikeLeft", {100, 40}, Qt::RightButton, false, 2, 1},
        ClickCase{"MiddleButtonLikeLeft", {120, 20}, Qt::MiddleButton, false, 1, 2},
        ClickCase{"BeyondTheDataKeepsTheCursor", {100, 100}, Qt::LeftButton, false, 1, 1},
        ClickCase{"OnTheAppendPosition", {80, 4 * 17 + 1}, Qt::LeftButton, false, 4, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& testCase) { return testCase.param.name; });

TEST_F(HexViewTest, ClicksOutsideTheCellsSelectNothing) {
  Load(64);
  CursorRow = 1;
  CursorColumn = 1;
  for (const int x : {0, 78, 530, 540}) {
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, 40));
    EXPECT_EQ(view.CursorOffset(), 17) << x;
    EXPECT_FALSE(InTextColumn) << x;
  }
}

TEST_F(HexViewTest, ClickOnTheColumnsStartsANewByteAndFocusesTheView) {
  Load(64);
  Type("7");
  EXPECT_FALSE(HighNibble);
  int clicks = 0;
  std::vector<QPoint> downs;
  view.OnClick = [&clicks](QObject*) { ++clicks; };
  view.OnMouseDown = [&downs](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    downs.emplace_back(x, y);
  };
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 30));
  EXPECT_TRUE(HighNibble);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, std::vector<QPoint>{QPoint(120, 30)});
  EXPECT_TRUE(view.hasFocus());
  EXPECT_EQ(view.CursorOffset(), 16 + 2);
}

TEST_F(HexViewTest, ClickBeyondTheDataDoesNotPaintButTheColumnShowsLater) {
  Load(20);
  const std::size_t before = reports.size();
  view.OnClick = nullptr;
  view.MouseDown(Qt::LeftButton, Qt::NoModifier, 400, 100);
  EXPECT_EQ(reports.size(), before);
  EXPECT_TRUE(InTextColumn);
  EXPECT_EQ(view.CursorOffset(), 0);
  view.MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);  // outside the cells: only a paint
  EXPECT_EQ(reports.size(), before + 1);
}

TEST_F(HexViewTest, ClicksAreMeasuredInsideTheFrame) {
  view.SetBorderStyle(bs3D);
  Load(64);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 79, 2 + 17));
  EXPECT_EQ(view.CursorOffset(), 16);
}

// ---- The scroll bar ----

TEST_F(HexViewTest, ScrollBarActionsMoveTheTopRow) {
  Load(1000);
  QScrollBar& bar = view.VerticalScrollBar();
  std::vector<TScrollCode> codes;
  view.OnScroll = [&codes](QObject*, TScrollCode code, int&) { codes.push_back(code); };
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.TopRow, 1);
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view.TopRow, 2);  // a page of the track is one row, as an arrow
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view.TopRow, 47);
  bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(view.TopRow, 46);
  bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(view.TopRow, 45);
  bar.setSliderPosition(20);  // dragging the thumb
  EXPECT_EQ(view.TopRow, 20);
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(view.TopRow, 0);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(codes, (std::vector<TScrollCode>{scLineDown, scPageDown, scBottom, scPageUp, scLineUp,
                                             scTrack, scTop}));
}

TEST_F(HexViewTest, ScrollHandlerMayChangeTheNewTopRow) {
  Load(1000);
  view.OnScroll = [](QObject*, TScrollCode, int& scrollPos) { scrollPos = 7; };
  view.VerticalScrollBar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.TopRow, 7);
  EXPECT_EQ(view.VerticalScrollBar().value(), 7);
}

TEST_F(HexViewTest, ScrollingToTheEndClampsTheCursorAndKeepsTheNibble) {
  Load(300);
  CursorRow = 15;
  CursorColumn = 15;
  HighNibble = false;
  view.WMVScroll(scBottom);
  EXPECT_EQ(view.TopRow, 3);
  EXPECT_EQ(view.CursorOffset(), 300);
  EXPECT_EQ(CursorRow, 15);
  EXPECT_EQ(CursorColumn, 12);
  EXPECT_FALSE(HighNibble);
}

TEST_F(HexViewTest, StepsAreMultipliedByTheStepFactor) {
  Load(1000);
  view.LineStep = 2;
  view.PageStep = 5;
  view.StepFactor = 3;
  view.WMVScroll(scLineDown);
  EXPECT_EQ(view.TopRow, 6);
  view.WMVScroll(scPageDown);
  EXPECT_EQ(view.TopRow, 21);
  view.WMVScroll(scEndScroll);
  EXPECT_EQ(view.TopRow, 21);
  view.WMVScroll(scPageUp);
  view.WMVScroll(scPageUp);
  EXPECT_EQ(view.TopRow, 0);
}

TEST_F(HexViewTest, WheelScrollsLinesLikeTheArrows) {
  Load(1000);
  const QPointF at(200, 100);
  QWheelEvent down(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &down);
  EXPECT_EQ(view.TopRow, QApplication::wheelScrollLines());
}

TEST_F(HexViewTest, SetScrollParamsRejectsAnImpossibleRange) {
  Load(1000);
  EXPECT_THROW(view.SetScrollParams(0, 5, 4), EInvalidOperation);
  view.ScrollPageSize = 50;
  try {
    view.SetScrollParams(0, 0, 47);
    FAIL() << "no error";
  } catch (const EInvalidOperation& error) {
    EXPECT_STREQ(error.what(), "Scrollbar property out of range");
  }
  view.ScrollPageSize = 0;
  view.SetScrollParams(99, 0, 47);  // the position is limited to the range
  EXPECT_EQ(view.TopRow, 47);
}

// ---- GotoOffset ----

TEST_F(HexViewTest, GotoOffsetScrollsOnlyWhenTheTargetIsOffTheScreen) {
  Load(300);
  view.GotoOffset(290);
  EXPECT_EQ(view.TopRow, 3);
  EXPECT_EQ(CursorRow, 15);
  EXPECT_EQ(CursorColumn, 2);
  view.GotoOffset(60);  // on the screen: no scroll
  EXPECT_EQ(view.TopRow, 3);
  EXPECT_EQ(CursorRow, 0);
  EXPECT_EQ(CursorColumn, 12);
  view.GotoOffset(20);
  EXPECT_EQ(view.TopRow, 1);
  EXPECT_EQ(CursorRow, 0);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewTest, GotoOffsetBeyondTheDataBeepsAndKeepsTheCursor) {
  Load(300);
  view.GotoOffset(300);  // the append position is accepted
  EXPECT_EQ(view.CursorOffset(), 300);
  for (std::int32_t target : {301, -1}) {
    view.GotoOffset(target);
    EXPECT_EQ(view.CursorOffset(), 300);
  }
  EXPECT_EQ(prompts.beeps, 2);
}

TEST_F(HexViewTest, OnEnterFiresWhenTheViewGetsTheFocus) {
  QApplication::setActiveWindow(&view);
  view.clearFocus();
  int entered = 0;
  view.OnEnter = [&entered](QObject*) { ++entered; };
  view.setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(entered, 1);
}

}  // namespace
