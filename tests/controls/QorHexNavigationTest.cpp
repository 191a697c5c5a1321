// Keys, clicks, the scroll bar and the wheel through the widget. Where the cursor goes is
// HexCursorNavigationTest's.
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <array>

#include "HexViewFixture.h"

namespace {

// The moves themselves are HexCursor's (HexCursorNavigationTest); here the Qt keys must reach
// them as the virtual keys they stand for, and every key must end with a paint.
struct KeyWiring {
  Qt::Key qtKey;
  std::uint16_t virtualKey;
  // This is the offset after this key, starting from where the previous key left the cursor.
  std::int64_t offset;  // where the cursor ends
};

TEST_F(HexViewTest, KeysReachKeyDownAsVirtualKeysAndPaint) {
  // The keys run in order from offset 3. After End, Home returns to column 3, PageDown lands on
  // row 16, and Down, Right, Up and Left give 19, 20, 4 and back to 3. F5 does not move the
  // cursor.
  const std::array<KeyWiring, 9> keys = {{
      {Qt::Key_End, VK_END, 47 * 16 + 3},
      {Qt::Key_Home, VK_HOME, 3},
      {Qt::Key_PageDown, VK_NEXT, 16 * 16 + 3},
      {Qt::Key_PageUp, VK_PRIOR, 3},
      {Qt::Key_Down, VK_DOWN, 19},
      {Qt::Key_Right, VK_RIGHT, 20},
      {Qt::Key_Up, VK_UP, 4},
      {Qt::Key_Left, VK_LEFT, 3},
      {Qt::Key_F5, 0x74, 3},
  }};
  Load(1000);
  view.GotoOffset(3);
  std::vector<std::uint16_t> seen;
  view.OnKeyDown = [&seen](QObject*, std::uint16_t& key, Qt::KeyboardModifiers) {
    seen.push_back(key);
  };
  for (const KeyWiring& k : keys) {
    const std::size_t before = reports.size();
    Press(k.qtKey);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), k.virtualKey);
    EXPECT_EQ(view.CursorOffset(), k.offset) << k.virtualKey;
    // Each key gives exactly one paint report, the key-down paint.
    EXPECT_EQ(reports.size(), before + 1) << k.virtualKey;
    EXPECT_EQ(view.CurrentOffset, view.CursorOffset()) << k.virtualKey;
  }
}

TEST_F(HexViewTest, AKeyPastTheDataEndsOnTheAppendPosition) {
  // Row 1 holds bytes 16 to 19, and the append position follows them at column 4. Down from column
  // 8 lands on that row past the data and ends on offset 20.
  Load(20);
  cursorState.CursorColumn = 8;
  Press(Qt::Key_Down);
  EXPECT_EQ(cursorState.CursorRow, 1);
  EXPECT_EQ(cursorState.CursorColumn, 4);
  EXPECT_EQ(reports.back().Offset, 20);
}

TEST_F(HexViewTest, KeyDownHandlerRunsFirstAndMayChangeTheKey) {
  Load(64);
  std::vector<std::uint16_t> seen;
  // The handler gets the key by reference, so turning Down into Right moves the cursor from 0 to 1
  // instead of to 16.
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

// A click at a point with the view showing 64 bytes from the first row: any button but the right
// one, which opens the context menu (QorHexCommandsTest), places the cursor (the cells hit are
// HexCursorNavigationTest's).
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
  // The cursor starts at row 1, column 1 in the other column, so every expectation shows a change
  // the click made.
  cursorState.CursorRow = 1;
  cursorState.CursorColumn = 1;
  cursorState.InTextColumn = !c.inTextColumn;
  QTest::mouseClick(&view, c.button, Qt::NoModifier, c.point);
  EXPECT_EQ(cursorState.InTextColumn, c.inTextColumn);
  EXPECT_EQ(cursorState.CursorRow, c.row);
  EXPECT_EQ(cursorState.CursorColumn, c.column);
}

// (79, 0) is one pixel into the hex cells at x 78. (395, 40) gives character column (395 - 370) /
// 10 = 2 on row 40 / 17 = 2. (120, 20) gives hex column (120 - 78) / 18 = 2 on row 1.
INSTANTIATE_TEST_SUITE_P(
    Clicks, HexViewClickTest,
    ::testing::Values(ClickCase{"JustInsideTheFirstCell", {79, 0}, Qt::LeftButton, false, 0, 0},
                      ClickCase{"CharacterColumn", {395, 40}, Qt::LeftButton, true, 2, 2},
                      ClickCase{"MiddleButtonLikeLeft", {120, 20}, Qt::MiddleButton, false, 1, 2}),
    [](const ::testing::TestParamInfo<ClickCase>& testCase) { return testCase.param.name; });

TEST_F(HexViewTest, ClickOnTheColumnsStartsANewByteAndFocusesTheView) {
  Load(64);
  // One digit leaves the cursor waiting for the low nibble, which the click must reset.
  Type("7");
  EXPECT_FALSE(cursorState.HighNibble);
  int clicks = 0;
  std::vector<QPoint> downs;
  view.OnClick = [&clicks](QObject*) { ++clicks; };
  view.OnMouseDown = [&downs](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    downs.emplace_back(x, y);
  };
  // (120, 30) is row 1, column 2, so the click lands on offset 18.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 30));
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, std::vector<QPoint>{QPoint(120, 30)});
  EXPECT_TRUE(view.hasFocus());
  EXPECT_EQ(view.CursorOffset(), 16 + 2);
}

TEST_F(HexViewTest, ClickBeyondTheDataDoesNotPaintButTheColumnShowsLater) {
  Load(20);
  const std::size_t before = reports.size();
  view.OnClick = nullptr;
  // With 20 bytes, (400, 100) is in the character column on row 5, past the data. It switches to
  // that column without moving the cursor or painting.
  view.MouseDown(Qt::LeftButton, Qt::NoModifier, 400, 100);
  EXPECT_EQ(reports.size(), before);
  EXPECT_TRUE(cursorState.InTextColumn);
  EXPECT_EQ(view.CursorOffset(), 0);
  view.MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);  // outside the cells: only a paint
  EXPECT_EQ(reports.size(), before + 1);
}

TEST_F(HexViewTest, ClicksAreMeasuredInsideTheFrame) {
  view.SetBorderStyle(bs3D);
  Load(64);
  // A bs3D frame shifts the cells by 2 pixels, so this point is (79, 17) inside the frame, which
  // is row 1, column 0, offset 16.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 79, 2 + 17));
  EXPECT_EQ(view.CursorOffset(), 16);
}

// ---- The scroll bar ----

TEST_F(HexViewTest, ScrollBarActionsMoveTheTopRow) {
  // 1000 bytes plus the append position take 63 rows, so the top row can reach 63 - 16 = 47. Each
  // action reaches OnScroll as the TScrollCode listed at the end.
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
  // The handler's position replaces the one the action computed, and the scroll bar is set to
  // match it.
  view.OnScroll = [](QObject*, TScrollCode, int& scrollPos) { scrollPos = 7; };
  view.VerticalScrollBar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.TopRow, 7);
  EXPECT_EQ(view.VerticalScrollBar().value(), 7);
}

TEST_F(HexViewTest, WheelScrollsLinesLikeTheArrows) {
  Load(1000);
  const QPointF at(200, 100);
  // A delta of -120 is one notch down, which scrolls as many rows as the application's
  // wheelScrollLines.
  QWheelEvent down(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &down);
  EXPECT_EQ(view.TopRow, QApplication::wheelScrollLines());
}

// ---- GotoOffset ----

TEST_F(HexViewTest, GotoOffsetBeyondTheDataBeepsAndKeepsTheCursor) {
  Load(300);
  view.GotoOffset(300);  // the append position is accepted
  EXPECT_EQ(view.CursorOffset(), 300);
  for (std::int32_t target : {301, -1}) {
    // Both 301, past the append position, and -1 are refused, each with a beep.
    view.GotoOffset(target);
    EXPECT_EQ(view.CursorOffset(), 300);
  }
  EXPECT_EQ(prompts.beeps, 2);
}

TEST_F(HexViewTest, OnEnterFiresWhenTheViewGetsTheFocus) {
  // The window is made active and the focus cleared first, so setFocus is a real focus change.
  // processEvents then lets the focus event reach the view.
  QApplication::setActiveWindow(&view);
  view.clearFocus();
  int entered = 0;
  view.OnEnter = [&entered](QObject*) { ++entered; };
  view.setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(entered, 1);
}

}  // namespace
