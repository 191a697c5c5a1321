// Where the hex view's cells, rows and marks stand, and which cell a point hits.
#include "HexLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

struct HitCase {
  int x;
  int y;
  std::optional<HexCellHit> hit;
};

TEST(HexLayout, FindsTheCellUnderAPoint) {
  const std::array<HitCase, 11> cases = {{
      {78, 0, std::nullopt},  // on the left edge of the hexadecimal column
      {79, 0, HexCellHit{false, 0, 0}},
      {96, 16, HexCellHit{false, 0, 1}},
      {366, 17, HexCellHit{false, 1, 15}},  // past the last hexadecimal cell
      {369, 17, HexCellHit{false, 1, 15}},
      {370, 34, HexCellHit{true, 2, 0}},
      {529, 3, HexCellHit{true, 0, 15}},
      {530, 3, std::nullopt},  // past the sixteenth character cell
      {100, 271, HexCellHit{false, 15, 1}},
      {100, 400, HexCellHit{false, 15, 1}},  // rows past the last one count as the last
      {0, 40, std::nullopt},
  }};
  const HexLayout layout;
  for (const HitCase& c : cases) {
    EXPECT_EQ(layout.CellAt(c.x, c.y), c.hit) << c.x << "," << c.y;
  }
}

TEST(HexLayout, HitTestingFollowsTheColumnsWhereverTheyStand) {
  const HexLayout layout{4, 100, 400};
  EXPECT_EQ(layout.CellAt(100, 0), std::nullopt);
  EXPECT_EQ(layout.CellAt(101, 0), (HexCellHit{false, 0, 0}));
  EXPECT_EQ(layout.CellAt(415, 0), (HexCellHit{true, 0, 1}));
  EXPECT_EQ(layout.CellAt(560, 0), std::nullopt);
}

struct RowsCase {
  std::int64_t size;
  std::int32_t topRow;
  int rows;
  int lastRowBytes;
};

TEST(HexLayout, DrawsRowsUpToTheAppendPosition) {
  const std::array<RowsCase, 7> cases = {{
      {0, 0, 1, 0},      // the single label 00000000
      {240, 0, 16, 0},   // row 15 holds only the label of the append position
      {256, 0, 16, 16},  // a full screen
      {256, 1, 16, 0},
      {300, 3, 16, 12},
      {20, 0, 2, 4},
      {20, 5, 0, 0},  // a top row past the data draws nothing
  }};
  for (const RowsCase& c : cases) {
    const HexRowPlan plan = HexLayout::RowsToDraw(c.size, c.topRow);
    EXPECT_EQ(plan.start, c.topRow * 16) << c.size << " from " << c.topRow;
    EXPECT_EQ(plan.rows, c.rows) << c.size << " from " << c.topRow;
    EXPECT_EQ(plan.lastRowBytes, c.lastRowBytes) << c.size << " from " << c.topRow;
  }
}

TEST(HexLayout, LabelsEachRowWithItsOffsetInUpperCaseHex) {
  const HexRowPlan plan = HexLayout::RowsToDraw(0x108, 15);
  ASSERT_EQ(plan.rows, 2);
  EXPECT_EQ(HexLayout::OffsetLabel(plan.start), "000000F0");
  EXPECT_EQ(HexLayout::OffsetLabel(plan.start + HexLayout::BytesPerRow), "00000100");

  const std::array<std::pair<std::int64_t, const char*>, 3> wide = {{
      {0, "00000000"},
      {0xFFFFFFF0, "FFFFFFF0"},
      {0x100000000, "100000000"},  // a ninth digit rather than a wrapped offset
  }};
  for (const auto& [offset, label] : wide) {
    EXPECT_EQ(HexLayout::OffsetLabel(offset), label);
  }
}

TEST(HexLayout, ColourGroupsAlternateByTheDisplayModeGroupWidth) {
  // "E" for a column of an even group, "o" for one of an odd group.
  const std::array<const char*, 5> groups = {
      "EoEoEoEoEoEoEoEo",  // dmByte
      "EEooEEooEEooEEoo",  // dmWord
      "EEEEooooEEEEoooo",  // dmDWord
      "EEEEEEEEoooooooo",  // dmQWord
      "EEEEEEEEEEEEEEEE",  // dm16Bytes
  };
  for (int mode = dmByte; mode <= dm16Bytes; ++mode) {
    std::string shown;
    for (int column = 0; column < 16; ++column) {
      shown += HexLayout::InEvenColorGroup(column, static_cast<TDisplayMode>(mode)) ? 'E' : 'o';
    }
    EXPECT_EQ(shown, groups[mode]) << "mode " << mode;
  }
}

// The caret bar and the underline for a cursor on row 2, column 3.
TEST(HexLayout, CursorMarksStandBeforeTheNextDigitAndUnderTheMirrorCell) {
  const HexLayout layout;
  const HexCursorMarks high = layout.CursorMarks(2, 3, false, true);
  EXPECT_EQ(high.caret, (HexRect{78 + 54, 34, 2, 17}));
  EXPECT_EQ(high.underline, (HexRect{370 + 30, 51, 8, 2}));
  const HexCursorMarks low = layout.CursorMarks(2, 3, false, false);
  EXPECT_EQ(low.caret, (HexRect{78 + 54 + 9, 34, 2, 17}));
  EXPECT_EQ(low.underline, high.underline);
  const HexCursorMarks text = layout.CursorMarks(2, 3, true, true);
  EXPECT_EQ(text.caret, (HexRect{370 + 30, 34, 2, 17}));
  EXPECT_EQ(text.underline, (HexRect{78 + 54, 51, 17, 2}));
}

}  // namespace
