/*
 * Turns a window of bytes into one text per byte for the character column. CellTexts walks every
 * row of CellRowBytes bytes that the window touches, aligned to multiples of CellRowBytes, and
 * FillRow decodes each row from up to marks.lookback bytes before it. The result is that a token
 * begun in an earlier row marks its cells in this row as continuations.
 */
#include "CharacterCells.h"

#include <algorithm>

#include "Utf8Text.h"

namespace {

std::string FirstCellText(const Token& token, const CellMarks& marks) {
  if (!token.text.empty()) {
    return std::string(FirstCharacter(token.text));
  }
  switch (token.kind) {
    case TokenKind::LineBreak:
      return marks.lineBreak;
    case TokenKind::End:
      return marks.end;
    case TokenKind::Text:
    case TokenKind::Unknown:
      break;
  }
  return marks.unknown;
}

// Fills the cells of one row, [rowStart, rowEnd), decoding from the row's lookback.
void FillRow(const TextCodec& codec, std::span<const std::uint8_t> data, std::size_t rowStart,
             std::size_t rowEnd, const CellMarks& marks, std::size_t first,
             std::vector<std::string>& cells) {
  std::size_t at = rowStart - std::min(rowStart, marks.lookback);
  while (at < rowEnd) {
    const Token token = codec.Decode(data, at);
    const std::size_t end = at + token.length;
    // Only the part of each token inside the row is written; cells outside the window are decoded
    // but not stored.
    for (std::size_t cell = std::max(at, rowStart); cell < std::min(end, rowEnd); ++cell) {
      if (cell >= first && cell - first < cells.size()) {
        cells[cell - first] = cell == at ? FirstCellText(token, marks) : marks.continuation;
      }
    }
    at = end;
  }
}

}  // namespace

std::vector<std::string> CellTexts(const TextCodec& codec, std::span<const std::uint8_t> data,
                                   std::size_t first, std::size_t count, const CellMarks& marks) {
  if (first >= data.size()) {
    return {};
  }
  const std::size_t last = first + std::min(count, data.size() - first);
  std::vector<std::string> cells(last - first);
  // Example: first 20, count 10 gives last 30, and the rows start at 16 only, since the next row
  // would start at 32.
  for (std::size_t row = first - first % CellRowBytes; row < last; row += CellRowBytes) {
    FillRow(codec, data, row, std::min(row + CellRowBytes, data.size()), marks, first, cells);
  }
  return cells;
}
