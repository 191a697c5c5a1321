#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "TextCodec.h"

class QPlainTextEdit;
class TQorHex;

// The text window, "Texto": a window of its own, not modal, that shows the hex view's data from
// the cursor on, decoded through the character column's codec (Windows-1252 while the column
// shows CharTable), one string per line after its offset. Line breaks break lines; end tokens
// and unknown bytes show as [XX]. It follows the cursor and the edits, and a double-click on a
// character puts the view's cursor on its bytes.
class TextWindow : public QWidget {
 public:
  TextWindow(TQorHex& view, QWidget* owner);

  // Shows the window, listing from the cursor, and brings it to the front.
  void ShowFromCursor();
  // Lists again when the cursor, the data listed or the codec changed; while the window is
  // closed it does nothing at all.
  void Follow();

  // Where the listing starts and the offset each line starts at.
  std::int64_t ListedFrom() const { return listedFrom_; }
  std::vector<std::int64_t> LineOffsets() const;
  // Puts the view's cursor on the bytes of the character at a column (in UTF-16 units, the
  // offset's digits included) of a line, as a double-click there does.
  void GoToCharacter(int line, int column);

  QPlainTextEdit* Lines;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const TextCodec& ShownCodec() const;
  void List();

  TQorHex& view_;
  // What was listed: from where, through which codec (kept, so that another one never takes its
  // place unnoticed; none for CharTable), and the bytes it covered.
  std::int64_t listedFrom_ = -1;
  std::shared_ptr<const TextCodec> listedCodec_;
  std::vector<std::uint8_t> listedBytes_;
  // For each line, where its pieces start: (column, offset), by column.
  std::vector<std::vector<std::pair<int, std::int64_t>>> pieceColumns_;
};
