#include "HexLayout.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

// Group width of the hexadecimal colours, by display mode.
constexpr std::array<int, 5> ColorGroupWidths = {1, 2, 4, 8, 16};

// The underline below a character cell, and below a hexadecimal cell.
constexpr int TextUnderlineWidth = 8;
constexpr int HexUnderlineWidth = 17;
constexpr int MarkThickness = 2;

}  // namespace

HexRect HexLayout::OffsetBackground() const {
  return {0, 0, hexLeft - 2, PictureHeight};
}

HexRect HexLayout::HexBackground() const {
  return {hexLeft - 2, 0, textLeft - hexLeft, PictureHeight};
}

// The last columns of the picture stay unfilled: the view shows only the part left of its scroll
// bar anyway.
HexRect HexLayout::TextBackground() const {
  return {textLeft - 1, 0, PictureWidth - textLeft - 3, PictureHeight};
}

HexRect HexLayout::OffsetSeparator() const {
  return {hexLeft - 3, 0, 1, PictureHeight};
}

HexRect HexLayout::TextSeparator() const {
  return {textLeft - 2, 0, 1, PictureHeight};
}

HexRowPlan HexLayout::RowsToDraw(std::int64_t size, std::int32_t topRow) {
  HexRowPlan plan;
  plan.start = std::int64_t{topRow} * BytesPerRow;
  if (size < plan.start) {
    return plan;
  }
  if (size >= plan.start + BytesPerScreen) {
    plan.rows = RowsPerScreen;
    plan.lastRowBytes = BytesPerRow;
    return plan;
  }
  plan.rows = static_cast<int>((size - plan.start) / BytesPerRow) + 1;
  plan.lastRowBytes = static_cast<int>((size - plan.start) % BytesPerRow);
  return plan;
}

std::string HexLayout::OffsetLabel(std::int64_t offset) {
  std::array<char, 20> text{};
  std::snprintf(text.data(), text.size(), "%08" PRIX64, static_cast<std::uint64_t>(offset));
  return text.data();
}

bool HexLayout::InEvenColorGroup(int column, TDisplayMode mode) {
  return (column / ColorGroupWidths[mode]) % 2 == 0;
}

HexCursorMarks HexLayout::CursorMarks(int row, int column, bool inTextColumn,
                                      bool highNibble) const {
  const int top = RowTop(row);
  const int below = top + RowHeight;
  if (inTextColumn) {
    return {{TextCellLeft(column), top, MarkThickness, RowHeight},
            {HexCellLeft(column), below, HexUnderlineWidth, MarkThickness}};
  }
  // Between the two digits of a byte the caret stands before the second one.
  const int caretLeft = HexCellLeft(column) + (highNibble ? 0 : HexCellWidth / 2);
  return {{caretLeft, top, MarkThickness, RowHeight},
          {TextCellLeft(column), below, TextUnderlineWidth, MarkThickness}};
}

std::optional<HexCellHit> HexLayout::CellAt(int x, int y) const {
  // Every cell is 10 pixels wide whatever the font, so the character column ends 160 pixels
  // after it starts.
  if (x <= hexLeft || x >= textLeft + BytesPerRow * TextCellWidth) {
    return std::nullopt;
  }
  HexCellHit hit;
  hit.inTextColumn = x >= textLeft;
  const int column =
      hit.inTextColumn ? (x - textLeft) / TextCellWidth : (x - hexLeft) / HexCellWidth;
  hit.column = std::min(column, LastColumn);
  hit.row = std::clamp(y / RowHeight, 0, LastRow);
  return hit;
}
