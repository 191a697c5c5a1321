/*
 * Exercises how the hex view paints, through the shared HexViewTest fixture. Each test sets colour
 * or layout properties, loads a stream, moves the cursor or fires the blink timer, and then calls
 * Paint or the platform's repaint. It then checks pixels of BackBuffer with AreaIsColor and
 * AreaHasColor, or reads TopRow, TopRowMax, the cursor state and the reports the fixture collects.
 * The picture has an offset column up to x=75, a hex area from 76 to 368, a text area from 369 to
 * 546, and sixteen rows of 17 pixels each. The tests write the cursorState shared with the view
 * directly between paints to choose the caret's column and nibble.
 */
#include <QApplication>
#include <QScrollBar>
#include <array>
#include <stdexcept>

#include "HexViewFixture.h"

namespace {

TEST_F(HexViewTest, StartsWithTheDefaultsOfTheProperties) {
  TQorHex fresh{cursorState, instructionWindow};
  EXPECT_EQ(fresh.size(), QSize(546, 272));
  // The back buffer is four pixels wider than the widget, and those extra columns are checked
  // below as never painted.
  EXPECT_EQ(fresh.BackBuffer.size(), QSize(550, 272));
  EXPECT_EQ(fresh.BorderStyle(), bsNone);
  EXPECT_EQ(fresh.DisplayMode(), dmByte);
  EXPECT_EQ(fresh.DebugMode(), dm68K);
  EXPECT_EQ(fresh.CorColunaPar(), clWindowText);
  EXPECT_EQ(fresh.CorColunaImpar(), clWindowText);
  EXPECT_EQ(fresh.CorCursor(), clHighlight);
  EXPECT_EQ(fresh.CorFundoHex(), clWindow);
  EXPECT_EQ(fresh.CorFundoOffset(), clWindow);
  EXPECT_EQ(fresh.CorFundoTexto(), clWindow);
  EXPECT_EQ(fresh.CorOffset(), clWindowText);
  EXPECT_EQ(fresh.CorSeparadores(), clWindowText);
  EXPECT_EQ(fresh.CorTexto(), clWindowText);
  EXPECT_TRUE(fresh.BlinkTimer.isActive());
  EXPECT_EQ(fresh.BlinkTimer.interval(), 500);
  EXPECT_TRUE(fresh.CaretVisible);
  EXPECT_EQ(fresh.FStream()->Size(), 0);
  // The character table starts as identity, so byte 0x41 shows as itself.
  EXPECT_EQ(fresh.CharTable[0x41], 0x41);
  EXPECT_EQ(fresh.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(HexViewTest, BackgroundsAndSeparatorsFollowTheLayout) {
  view.SetCorFundoOffset(clYellow);
  view.SetCorFundoHex(clAqua);
  view.SetCorFundoTexto(clLime);
  view.SetCorSeparadores(clRed);
  view.Paint();
  const QImage& picture = view.BackBuffer;
  // Each area starts at y=100 and below the drawn rows of an empty stream, so only background
  // shows there.
  EXPECT_TRUE(AreaIsColor(picture, QRect(0, 100, 75, 172), clYellow));
  EXPECT_TRUE(AreaIsColor(picture, QRect(75, 0, 1, 272), clRed));
  // The hex area spans 76 to 367, 292 pixels between the two one-pixel separators at 75 and 368.
  EXPECT_TRUE(AreaIsColor(picture, QRect(76, 100, 292, 172), clAqua));
  EXPECT_TRUE(AreaIsColor(picture, QRect(368, 0, 1, 272), clRed));
  EXPECT_TRUE(AreaIsColor(picture, QRect(369, 100, 177, 172), clLime));
  // The last four columns of the picture are never filled.
  EXPECT_FALSE(AreaHasColor(picture, QRect(546, 0, 4, 272), clLime));
}

// Which rows show a label and how many bytes the last one holds, by stream size and top row.
struct RowsCase {
  // Byte count that Load puts in the stream.
  std::size_t size;
  // Expected TopRowMax, which is the row count including the append row minus sixteen, floored at
  // zero. For 300 bytes that is 18 full rows plus one partial row, 19 in all, giving 3.
  std::int32_t topRowMax;
  std::int32_t topRow;
  // Visible rows that carry an offset label, counting the append row.
  int labelledRows;
  // Bytes drawn in the last labelled row; the append row alone draws none.
  int lastRowBytes;
};

// Gives readable names to the parameterised cases in test output.
void PrintTo(const RowsCase& c, std::ostream* os) {
  *os << c.size << " bytes from row " << c.topRow;
}

class HexViewRowsTest : public HexViewTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(HexViewRowsTest, DrawsRowsUpToTheAppendPosition) {
  const RowsCase& c = GetParam();
  view.SetCorOffset(clMaroon);
  Load(c.size);
  EXPECT_EQ(view.TopRowMax, c.topRowMax);
  view.SetTopRow(c.topRow);
  view.Paint();
  const QImage& picture = view.BackBuffer;
  for (int row = 0; row < 16; ++row) {
    // A label is present exactly for the first labelledRows rows, and the rows below stay
    // unlabelled.
    EXPECT_EQ(AreaHasColor(picture, LabelArea(row), clMaroon), row < c.labelledRows)
        << "row " << row;
  }
  // The last labelled row is where the stream ends, or where the screen ends when more rows
  // follow.
  const int lastRow = c.labelledRows - 1;
  for (int column = 0; column < 16; ++column) {
    // A byte present in a cell shows black digit pixels, and empty cells after the end show none.
    EXPECT_EQ(AreaHasColor(picture, HexCellArea(lastRow, column), clBlack), column < c.lastRowBytes)
        << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HexViewRowsTest,
                         ::testing::Values(RowsCase{0, 0, 0, 1, 0}, RowsCase{240, 0, 0, 16, 0},
                                           RowsCase{256, 1, 0, 16, 16}, RowsCase{256, 1, 1, 16, 0},
                                           RowsCase{300, 3, 3, 16, 12}, RowsCase{20, 0, 0, 2, 4}));

TEST_F(HexViewTest, ColumnColoursAlternateByDisplayModeGroups) {
  constexpr std::array<TDisplayMode, 5> modes = {dmByte, dmWord, dmDWord, dmQWord, dm16Bytes};
  constexpr std::array<int, 5> groupWidths = {1, 2, 4, 8, 16};
  view.SetCorColunaPar(clRed);
  view.SetCorColunaImpar(clNavy);
  Load(256);
  for (std::size_t m = 0; m < modes.size(); ++m) {
    view.SetDisplayMode(modes[m]);
    view.Paint();
    for (int column = 0; column < 16; ++column) {
      // Columns alternate colour by group of the display mode's width. In dmDWord, column 5 is in
      // group 1, which is odd, so it is navy.
      const bool even = (column / groupWidths[m]) % 2 == 0;
      const QRect cell = HexCellArea(3, column);
      EXPECT_TRUE(AreaHasColor(view.BackBuffer, cell, even ? clRed : clNavy))
          << "mode " << m << " column " << column;
      // Checks the other colour is absent too, so each cell uses only its group's colour.
      EXPECT_FALSE(AreaHasColor(view.BackBuffer, cell, even ? clNavy : clRed))
          << "mode " << m << " column " << column;
    }
  }
}

TEST_F(HexViewTest, CharactersAreDrawnInTheTextColour) {
  view.SetCorTexto(clPurple);
  // 32 bytes fill rows 0 and 1, leaving row 2 as the empty append row.
  Load(std::vector<std::uint8_t>(32, 'W'));
  view.Paint();
  EXPECT_TRUE(AreaHasColor(view.BackBuffer, TextCellArea(1, 5), clPurple));
  EXPECT_FALSE(AreaHasColor(view.BackBuffer, TextCellArea(2, 5), clPurple));
}

// Where the caret bar and the mirror underline stand for a cursor on row 2, column 3.
struct CaretCase {
  const char* name;
  bool inTextColumn;
  bool highNibble;
  QRect bar;
  QRect underline;
};

TEST_F(HexViewTest, CursorMarksStandBeforeTheNextDigitAndUnderTheMirrorCell) {
  // Offset 35 is row 2, column 3. Hex cells are 18 pixels apart, so 78+54, with 9 pixels per
  // digit. Text cells are 10 pixels apart, so 370+30. Row 2 starts at y=34 and ends at 51, where
  // the underline sits.
  const std::array<CaretCase, 3> cases = {{
      {"high nibble", false, true, QRect(78 + 54, 34, 2, 17), QRect(370 + 30, 51, 8, 2)},
      {"low nibble", false, false, QRect(78 + 54 + 9, 34, 2, 17), QRect(370 + 30, 51, 8, 2)},
      {"text column", true, true, QRect(370 + 30, 34, 2, 17), QRect(78 + 54, 51, 17, 2)},
  }};
  view.SetCorFundoHex(clWhite);
  view.SetCorFundoTexto(clWhite);
  Load(64);
  view.GotoOffset(35);
  for (const CaretCase& c : cases) {
    cursorState.InTextColumn = c.inTextColumn;
    cursorState.HighNibble = c.highNibble;
    view.CaretVisible = true;
    view.Paint();
    EXPECT_TRUE(AreaIsColor(view.BackBuffer, c.bar, clBlack)) << c.name;
    EXPECT_TRUE(AreaIsColor(view.BackBuffer, c.underline, clBlack)) << c.name;
    // Two pixels lower must be clear, so the underline is exactly two pixels tall.
    EXPECT_FALSE(AreaHasColor(view.BackBuffer, c.underline.adjusted(0, 2, 0, 2), clBlack))
        << c.name;

    view.Blink();  // the caret hides, the underline stays
    EXPECT_FALSE(view.CaretVisible);
    EXPECT_FALSE(AreaIsColor(view.BackBuffer, c.bar, clBlack)) << c.name;
    EXPECT_TRUE(AreaIsColor(view.BackBuffer, c.underline, clBlack)) << c.name;
  }
}

TEST_F(HexViewTest, EmptyStreamShowsOneLabelAndTheCaretOnTheAppendPosition) {
  view.SetCorOffset(clMaroon);
  Load(0);
  EXPECT_TRUE(AreaHasColor(view.BackBuffer, LabelArea(0), clMaroon));
  EXPECT_FALSE(AreaHasColor(view.BackBuffer, LabelArea(1), clMaroon));
  // With no bytes, the caret stands at the first hex digit of row 0.
  EXPECT_TRUE(AreaIsColor(view.BackBuffer, QRect(78, 0, 2, 17), clBlack));
  EXPECT_EQ(view.CursorOffset(), 0);
  EXPECT_TRUE(view.VerticalScrollBar().isHidden());
}

TEST_F(HexViewTest, BlinkTimerFlipsTheCaretAndReportsWithoutUserAction) {
  Load(16);
  std::vector<bool> carets;
  // The handler records the caret state at each report the timer triggers.
  view.OnChangeOffsetPos = [this, &carets](QObject*, TQorHexParams&) {
    carets.push_back(view.CaretVisible);
  };
  view.BlinkTimer.setInterval(10);
  view.BlinkTimer.start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return carets.size() >= 3; }, 5000));
  view.BlinkTimer.stop();
  ASSERT_GE(carets.size(), 3u);
  // CaretVisible starts true, so the first tick hides the caret and later ticks alternate.
  EXPECT_EQ(carets[0], false);
  EXPECT_EQ(carets[1], true);
  EXPECT_EQ(carets[2], false);
}

TEST_F(HexViewTest, PaintLeavesTheStreamSixteenBytesPastTheCursorOrAtTheEnd) {
  Load(40);
  view.GotoOffset(10);
  // After painting at cursor 10, the stream sits at 10+16=26.
  EXPECT_EQ(view.FStream()->Position(), 26);
  view.GotoOffset(30);
  // At cursor 30, 30+16=46 is past the 40 bytes, so the position stops at the end.
  EXPECT_EQ(view.FStream()->Position(), 40);
  view.GotoOffset(40);
  EXPECT_EQ(view.FStream()->Position(), 40);
}

TEST_F(HexViewTest, ResetViewGoesBackToTheStartButKeepsTheColumn) {
  Load(600);
  view.GotoOffset(500);
  cursorState.InTextColumn = true;
  cursorState.HighNibble = false;
  // Shrinking the stream under the view makes ResetView recompute everything from the new size.
  view.FStream()->SetSize(100);
  EXPECT_TRUE(view.ResetView());
  EXPECT_EQ(view.TopRow, 0);
  // 100 bytes give 7 rows including the append row, fewer than sixteen, so no scrolling is
  // possible.
  EXPECT_EQ(view.TopRowMax, 0);
  EXPECT_EQ(view.CursorOffset(), 0);
  // The nibble returns to the high digit, while the chosen column stays as set.
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_TRUE(cursorState.InTextColumn);
  EXPECT_EQ(reports.back().Offset, 0);
}

TEST_F(HexViewTest, ResetViewSetsTheScrollRangeOfTheBar) {
  Load(1000);
  const QScrollBar& bar = view.VerticalScrollBar();
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(bar.minimum(), 0);
  // 1000 bytes give 62 full rows plus a partial one, 63 rows, minus sixteen shown, so the maximum
  // is 47.
  EXPECT_EQ(bar.maximum(), 1000 / 16 - 15);
  EXPECT_EQ(bar.value(), 0);
}

TEST_F(HexViewTest, PlatformPaintShowsAWaitingPictureWithoutComposingAgain) {
  Load(32);
  const std::size_t afterLoad = reports.size();
  view.repaint();  // shows the picture the load composed
  EXPECT_EQ(reports.size(), afterLoad);
  view.repaint();  // nothing waits: the platform's paint composes and reports
  EXPECT_EQ(reports.size(), afterLoad + 1);
  view.SetDisplayMode(dmWord);  // a changed property invalidates the waiting picture
  view.Paint();
  // Changing the colour drops the picture Paint left waiting, so the repaint below composes anew
  // in red.
  view.SetCorTexto(clRed);
  view.repaint();
  EXPECT_TRUE(AreaHasColor(view.BackBuffer, TextCellArea(0, 1), clRed));
}

struct BorderCase {
  TQorBorderStyle style;
  QSize size;
  int frame;
  QRgb corner;
};

TEST_F(HexViewTest, BorderStyleChangesTheFrameAndTheSize) {
  // bs3D adds two pixels on each side, growing 546x272 to 550x276; bsFlat draws a one-pixel frame
  // inside the same size.
  const std::array<BorderCase, 3> cases = {{{bs3D, QSize(550, 276), 2, clBtnShadow},
                                            {bsFlat, QSize(546, 272), 1, clWindowFrame},
                                            {bsNone, QSize(546, 272), 0, clWindow}}};
  view.SetCorFundoOffset(clWindow);
  Load(1000);
  for (const BorderCase& c : cases) {
    view.SetBorderStyle(c.style);
    EXPECT_EQ(view.size(), c.size);
    EXPECT_EQ(view.FrameWidth(), c.frame);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), c.corner);
    // The scroll bar sits inside the frame at the right edge.
    EXPECT_EQ(view.VerticalScrollBar().geometry(),
              QRect(c.size.width() - c.frame - 17, c.frame, 17, c.size.height() - 2 * c.frame));
  }
}

TEST_F(HexViewTest, AReplacedStreamIsShownButNeverFreedByTheView) {
  MemoryStream own;
  own.Write(std::vector<std::uint8_t>(300, 0x11));
  {
    TQorHex other{cursorState, instructionWindow};
    // The timer is stopped so this second view does not repaint on its own during the test.
    other.BlinkTimer.stop();
    other.SetFStream(&own);
    other.ResetView();
    // 300 bytes give 19 rows, so TopRowMax is 3, showing the view read the replaced stream.
    EXPECT_EQ(other.TopRowMax, 3);
  }
  EXPECT_EQ(own.Size(), 300);  // still alive and whole after the view went
}

TEST_F(HexViewTest, DestroyingAViewResetsTheSharedCursor) {
  {
    TQorHex other{cursorState, instructionWindow};
    other.BlinkTimer.stop();
    cursorState.CursorRow = 3;
    cursorState.CursorColumn = 4;
    cursorState.HighNibble = false;
    cursorState.InTextColumn = true;
  }
  // The view's destructor puts the shared cursor back to row 0, column 0, high nibble, hex column.
  EXPECT_EQ(cursorState.CursorRow, 0);
  EXPECT_EQ(cursorState.CursorColumn, 0);
  EXPECT_TRUE(cursorState.HighNibble);
  EXPECT_FALSE(cursorState.InTextColumn);
}

TEST_F(HexViewTest, FailuresInsideAPaintAreSwallowedByResetViewAndShownForAKey) {
  Load(32);
  view.OnChangeOffsetPos = [](QObject*, TQorHexParams&) {
    throw std::runtime_error("handler failed");
  };
  // ResetView catches the handler's exception and reports it by returning false.
  EXPECT_FALSE(view.ResetView());
  // A direct Paint lets the exception through to the caller.
  EXPECT_THROW(view.Paint(), std::runtime_error);
  Press(Qt::Key_Right);  // the key handler ends and the failure is shown
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "handler failed");
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);

  // A platform paint (the first one only shows the picture the load left waiting) shows its
  // failure once back in the event loop.
  view.repaint();
  view.repaint();
  // The failure from the platform paint is not shown inside the paint itself, only when the event
  // loop runs.
  EXPECT_EQ(prompts.messages.size(), 1u);
  QApplication::processEvents();
  EXPECT_EQ(prompts.messages.size(), 2u);
}

}  // namespace
