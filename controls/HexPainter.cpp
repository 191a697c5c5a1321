/*
 * Renders the hex view into an image from a HexPicture. The constructor measures the font and
 * prepares the text of every byte value once. Draw paints the backgrounds, then the rows read in
 * order from the stream, then the cursor marks on top. Row drawing keeps a running right edge of
 * the last character drawn, so continuation cells under a wide character stay blank. Selected
 * bytes take their own path, which fills whole cells.
 */
#include "HexPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <string>

#include "QtText.h"
#include "WindowFonts.h"

namespace {

QRect ToQRect(const HexRect& rect) {
  return QRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

HexPainter::HexPainter(const std::array<std::uint8_t, 256>& charTable)
    : font_(HexFont()), metrics_(font_) {
  // metrics_ was built from the font before the style change; it is rebuilt so that every measure
  // below comes from the unantialiased font.
  font_.setStyleStrategy(QFont::NoAntialias);
  metrics_ = QFontMetrics(font_);
  const QFontMetrics& metrics = metrics_;
  textAscent_ = metrics.ascent();
  // Centres text in a row: with a font 13 pixels high, (17 - 13) / 2 puts it 2 pixels below the
  // row's top. hexTextLeft_ likewise centres two digits in an 18-pixel cell.
  labelTop_ = (HexLayout::RowHeight - metrics.height()) / 2;
  hexTextLeft_ = (HexLayout::HexCellWidth - metrics.horizontalAdvance(QStringLiteral("00"))) / 2;
  for (int value = 0; value < 256; ++value) {
    // Two upper-case digits, zero-filled: 10 gives "0A".
    hexTexts_[value] = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    characterTexts_[value] = TextToQString(std::string(1, static_cast<char>(charTable[value])));
  }
}

void HexPainter::Draw(QImage& image, MemoryStream& stream, const HexPicture& picture) const {
  QPainter painter(&image);
  painter.setFont(font_);
  // Opaque mode makes each text paint its background brush behind the glyphs.
  painter.setBackgroundMode(Qt::OpaqueMode);
  DrawBackgrounds(painter, picture);
  DrawRows(painter, stream, picture);
  DrawCursorMarks(painter, picture);
}

void HexPainter::DrawBackgrounds(QPainter& painter, const HexPicture& picture) const {
  const HexLayout& layout = picture.layout;
  const HexPalette& colors = picture.palette;
  painter.fillRect(ToQRect(layout.OffsetBackground()), QColor(colors.FundoOffset));
  painter.fillRect(ToQRect(layout.HexBackground()), QColor(colors.FundoHex));
  painter.fillRect(ToQRect(layout.TextBackground()), QColor(colors.FundoTexto));
  painter.fillRect(ToQRect(layout.OffsetSeparator()), QColor(colors.Separadores));
  painter.fillRect(ToQRect(layout.TextSeparator()), QColor(colors.Separadores));
}

void HexPainter::DrawText(QPainter& painter, int x, int y, const QString& text, TColor font,
                          TColor brush) const {
  painter.setPen(QColor(font));
  painter.setBackground(QColor(brush));
  // drawText takes the baseline, so adding the ascent turns y, the top of the text, into the
  // baseline.
  painter.drawText(x, y + textAscent_, text);
}

void HexPainter::DrawRows(QPainter& painter, MemoryStream& stream,
                          const HexPicture& picture) const {
  const HexLayout& layout = picture.layout;
  const HexPalette& colors = picture.palette;
  const HexRowPlan plan = HexLayout::RowsToDraw(stream.Size(), picture.topRow);
  // Rows are read in order after one seek; a last row of 0 bytes draws only its label.
  stream.Seek(plan.start);
  std::array<std::uint8_t, HexLayout::BytesPerRow> row{};
  for (int i = 0; i < plan.rows; ++i) {
    const int y = HexLayout::RowTop(i) + labelTop_;
    const std::int64_t rowStart = plan.start + HexLayout::BytesPerRow * i;
    const QString label = QString::fromLatin1(HexLayout::OffsetLabel(rowStart));
    DrawText(painter, layout.offsetLeft, y, label, colors.Offset, colors.FundoOffset);
    const int count = i == plan.rows - 1 ? plan.lastRowBytes : HexLayout::BytesPerRow;
    stream.Read(row.data(), static_cast<std::size_t>(count));
    int coveredTo = 0;  // the right edge of the row's last character drawn
    for (int j = 0; j < count; ++j) {
      const int index = HexLayout::BytesPerRow * i + j;
      const int textLeft = layout.TextCellLeft(j);
      // Example: a wide character drawn at x 400 with advance 16 sets coveredTo to 416. The next
      // cell, at 410 and holding the continuation mark, is covered: it is left blank and leaves
      // coveredTo unchanged.
      const bool covered = Covered(picture, index, textLeft, coveredTo);
      const QString character = covered ? QString() : CharacterText(picture, index, row[j]);
      if (!picture.characterCells.empty() && !covered) {
        coveredTo = textLeft + metrics_.horizontalAdvance(character);
      }
      if (picture.selection && picture.selection->Contains(rowStart + j)) {
        DrawSelectedCells(painter, i, j, row[j], character, picture);
        // A selected byte skips the colour-group and background colours entirely.
        continue;
      }
      const TColor hexColor = HexLayout::InEvenColorGroup(j, picture.displayMode)
                                  ? colors.ColunaPar
                                  : colors.ColunaImpar;
      DrawText(painter, layout.HexCellLeft(j) + hexTextLeft_, y, hexTexts_[row[j]], hexColor,
               colors.FundoHex);
      if (!covered) {
        DrawText(painter, textLeft, y, character, colors.Texto, colors.FundoTexto);
      }
    }
  }
}

const QString& HexPainter::CharacterText(const HexPicture& picture, int index,
                                         std::uint8_t byte) const {
  const auto cell = static_cast<std::size_t>(index);
  // Indexes past the given cells, and every index when none are given, fall back to the charTable
  // text.
  return cell < picture.characterCells.size() ? picture.characterCells[cell]
                                              : characterTexts_[byte];
}

bool HexPainter::Covered(const HexPicture& picture, int index, int left, int coveredTo) const {
  const auto cell = static_cast<std::size_t>(index);
  return cell < picture.characterCells.size() &&
         picture.characterCells[cell] == picture.continuationMark && left < coveredTo;
}

// A selected byte: both of its cells filled whole with the highlight colour, so that a run of
// them reads as one band, and its texts in the highlight's text colour.
void HexPainter::DrawSelectedCells(QPainter& painter, int row, int column, std::uint8_t byte,
                                   const QString& character, const HexPicture& picture) const {
  const HexLayout& layout = picture.layout;
  const int top = HexLayout::RowTop(row);
  const int y = top + labelTop_;
  const QColor highlight(clHighlight);
  // Whole cells are filled first, since the opaque text background covers only the text's own
  // extent.
  painter.fillRect(layout.HexCellLeft(column), top, HexLayout::HexCellWidth, HexLayout::RowHeight,
                   highlight);
  painter.fillRect(layout.TextCellLeft(column), top, HexLayout::TextCellWidth, HexLayout::RowHeight,
                   highlight);
  DrawText(painter, layout.HexCellLeft(column) + hexTextLeft_, y, hexTexts_[byte], clHighlightText,
           clHighlight);
  DrawText(painter, layout.TextCellLeft(column), y, character, clHighlightText, clHighlight);
}

// The marks are black whatever CorCursor holds.
void HexPainter::DrawCursorMarks(QPainter& painter, const HexPicture& picture) const {
  const QColor black(clBlack);
  const HexCursorMarks marks = picture.layout.CursorMarks(picture.cursorRow, picture.cursorColumn,
                                                          picture.inTextColumn, picture.highNibble);
  // The underline is drawn whether or not the caret is shown.
  if (picture.caretVisible) {
    painter.fillRect(ToQRect(marks.caret), black);
  }
  painter.fillRect(ToQRect(marks.underline), black);
}
