#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where everything of the hex view's picture stands: sixteen rows of sixteen bytes, an offset
// column, a column of hexadecimal cells and a column of characters. Pure arithmetic in pixels of
// the picture (origin at its top left); nothing here draws or reads the data.

// How the hexadecimal cells are grouped: the colours alternate by group, and the position report
// reads as many leading bytes as one group holds (four at most).
enum TDisplayMode : std::uint8_t { dmByte, dmWord, dmDWord, dmQWord, dm16Bytes };

struct HexRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const HexRect&) const = default;
};

// The rows a picture draws for the data from its top row on.
struct HexRowPlan {
  std::int64_t start = 0;  // offset of the first byte of row 0
  int rows = 0;            // rows drawn, each with its offset label
  int lastRowBytes = 0;    // bytes of the last row drawn; 0 for the label of the append position
};

// A cell hit by a click.
struct HexCellHit {
  bool inTextColumn = false;
  int row = 0;
  int column = 0;
  bool operator==(const HexCellHit&) const = default;
};

// The caret bar stands before the digit the next keystroke replaces; the underline marks the
// same byte in the other column, just below the row.
struct HexCursorMarks {
  HexRect caret;
  HexRect underline;
};

struct HexLayout {
  static constexpr int BytesPerRow = 16;
  static constexpr int RowsPerScreen = 16;
  static constexpr int BytesPerScreen = BytesPerRow * RowsPerScreen;
  static constexpr int LastRow = RowsPerScreen - 1;
  static constexpr int LastColumn = BytesPerRow - 1;
  static constexpr int PictureWidth = 550;
  static constexpr int PictureHeight = 272;
  static constexpr int RowHeight = 17;
  static constexpr int HexCellWidth = 18;
  static constexpr int TextCellWidth = 10;

  // x of the offset labels, of the hexadecimal column and of the character column.
  int offsetLeft = 4;
  int hexLeft = 78;
  int textLeft = 370;

  HexRect OffsetBackground() const;
  HexRect HexBackground() const;
  HexRect TextBackground() const;
  HexRect OffsetSeparator() const;
  HexRect TextSeparator() const;

  static int RowTop(int row) { return RowHeight * row; }
  int HexCellLeft(int column) const { return hexLeft + HexCellWidth * column; }
  int TextCellLeft(int column) const { return textLeft + TextCellWidth * column; }

  // The rows to draw for size bytes shown from topRow: sixteen full rows while the data lasts,
  // then the row of the append position; nothing when the top row lies past the data.
  static HexRowPlan RowsToDraw(std::int64_t size, std::int32_t topRow);
  // The label left of the row that starts at offset: eight upper-case hexadecimal digits, more
  // only when the offset needs them.
  static std::string OffsetLabel(std::int64_t offset);

  // Whether hexadecimal cell column (0 to 15) belongs to an even group of the display mode.
  static bool InEvenColorGroup(int column, TDisplayMode mode);

  HexCursorMarks CursorMarks(int row, int column, bool inTextColumn, bool highNibble) const;

  // The cell under the point, or nothing when the point is outside both columns. Columns and rows
  // past the last one count as the last one.
  std::optional<HexCellHit> CellAt(int x, int y) const;
};
