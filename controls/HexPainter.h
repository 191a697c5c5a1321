#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Colors.h"
#include "HexLayout.h"
#include "HexSelection.h"
#include "MemoryStream.h"

class QPainter;

// The hex view's colours, named as its properties are.
struct HexPalette {
  TColor ColunaImpar = clWindowText;
  TColor ColunaPar = clWindowText;
  TColor Cursor = clHighlight;
  TColor FundoHex = clWindow;
  TColor FundoOffset = clWindow;
  TColor FundoTexto = clWindow;
  TColor Offset = clWindowText;
  TColor Separadores = clWindowText;
  TColor Texto = clWindowText;
};

// What one picture shows: the data from the top row on and the cursor marks.
struct HexPicture {
  HexLayout layout;
  HexPalette palette;
  TDisplayMode displayMode = dmByte;
  std::int32_t topRow = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool inTextColumn = false;
  bool highNibble = true;
  bool caretVisible = true;
  // The bytes drawn in the selection colours, in both columns.
  std::optional<ByteRange> selection;
  // The character cells' texts from the top row's first byte on, where the column reads through
  // game text's codec; empty, each byte shows its character of the character table. A cell that
  // holds the continuation mark is left blank where the character before it is wide enough to
  // cover it, as a Japanese character covers its second byte.
  std::vector<QString> characterCells;
  QString continuationMark;
};

// Draws the hex view's picture into an off-screen image: the backgrounds and separators, the
// offset labels, the hexadecimal and character cells (the selected ones on the highlight
// colour), and the cursor marks.
class HexPainter {
 public:
  // The character cells show, for each byte value, the character charTable gives it.
  explicit HexPainter(const std::array<std::uint8_t, 256>& charTable);

  // Draws the picture, reading the rows shown from the stream (the stream is left after them).
  void Draw(QImage& image, MemoryStream& stream, const HexPicture& picture) const;

 private:
  void DrawBackgrounds(QPainter& painter, const HexPicture& picture) const;
  void DrawRows(QPainter& painter, MemoryStream& stream, const HexPicture& picture) const;
  void DrawSelectedCells(QPainter& painter, int row, int column, std::uint8_t byte,
                         const QString& character, const HexPicture& picture) const;
  // The character cell's text for a byte of the picture, and whether a wide character before it
  // covers it (a continuation cell left blank).
  const QString& CharacterText(const HexPicture& picture, int index, std::uint8_t byte) const;
  bool Covered(const HexPicture& picture, int index, int left, int coveredTo) const;
  void DrawCursorMarks(QPainter& painter, const HexPicture& picture) const;
  void DrawText(QPainter& painter, int x, int y, const QString& text, TColor font,
                TColor brush) const;

  QFont font_;
  QFontMetrics metrics_;
  // Text placement in a row and cell, from the font's metrics.
  int textAscent_ = 0;
  int labelTop_ = 0;
  int hexTextLeft_ = 0;
  // The texts of the hexadecimal and character cells, by byte value.
  std::array<QString, 256> hexTexts_;
  std::array<QString, 256> characterTexts_;
};
