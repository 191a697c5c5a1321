/*
 * Drives the non-modal Texto window. List decodes the view's data from the cursor through the
 * column's codec, or through Windows-1252 while the column shows CharTable, and fills a read-only
 * box with one line per TextLine, each prefixed by its offset. For each line it also keeps the
 * column where every piece starts, together with that piece's offset, so a double-click caught by
 * the event filter leads back to a byte. It remembers the offset, codec and bytes it listed, and
 * Follow lists again only when the window is visible and one of these has changed.
 */
#include "TextWindow.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "CharacterEncoding.h"
#include "Prompts.h"
#include "QorHex.h"
#include "QorSysLib.h"
#include "TextListing.h"

namespace {

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The column's characters while it shows CharTable, which is Windows-1252 as the view is built.
const TextCodec& Windows1252() {
  // The codec is built once, on first use, and the same object is returned after that.
  static const EncodingCodec codec(Encoding::Windows1252);
  return codec;
}

// Two spaces between a line's offset and its text, as md4fw strings writes them.
constexpr int OffsetDigits = 8;
const QString OffsetGap = QStringLiteral("  ");

}  // namespace

TextWindow::TextWindow(TQorHex& view, QWidget* owner) : QWidget(owner, Qt::Window), view_(view) {
  setObjectName(QStringLiteral("TextWindow"));
  setWindowTitle(Ui("Texto"));
  resize(640, 480);

  Lines = new QPlainTextEdit(this);
  Lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Lines->setReadOnly(true);
  Lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  Lines->setUndoRedoEnabled(false);
  Lines->setToolTip(Ui("Duplo clique: leva o cursor do editor ao caractere"));
  // A QPlainTextEdit receives its mouse events on its viewport, so the filter goes there.
  Lines->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Lines);
}

void TextWindow::ShowFromCursor() {
  show();
  raise();
  activateWindow();
  List();
}

void TextWindow::Follow() {
  if (!isVisible()) {
    return;
  }
  const auto bytes = view_.FStream()->Bytes();
  const std::int64_t from = view_.CursorOffset();
  // The cursor offset is clamped to the range 0 to size, so a cursor past the end compares an
  // empty range instead of slicing out of bounds.
  const auto start = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, std::ssize(bytes)));
  const auto shown =
      bytes.subspan(start, std::min(bytes.size() - start, TextListingLimits{}.maxBytes));
  // The codec is compared by shared_ptr identity, so a newly made codec lists the text again even
  // if it decodes the same way.
  if (from == listedFrom_ && view_.SharedTextCodec() == listedCodec_ &&
      std::ranges::equal(shown, listedBytes_)) {
    return;
  }
  List();
}

const TextCodec& TextWindow::ShownCodec() const {
  const TextCodec* codec = view_.ShownTextCodec();
  // A null codec means the column shows CharTable.
  return codec != nullptr ? *codec : Windows1252();
}

void TextWindow::List() {
  const auto bytes = view_.FStream()->Bytes();
  listedFrom_ = view_.CursorOffset();
  // The offset, codec and bytes are stored before listing, so that Follow compares against exactly
  // what this listing used.
  listedCodec_ = view_.SharedTextCodec();
  const TextListingLimits limits;
  const auto start =
      static_cast<std::size_t>(std::clamp<std::int64_t>(listedFrom_, 0, std::ssize(bytes)));
  const auto listed = bytes.subspan(start, std::min(bytes.size() - start, limits.maxBytes));
  listedBytes_.assign(listed.begin(), listed.end());

  pieceColumns_.clear();
  QStringList lines;
  for (const TextLine& line : ListText(ShownCodec(), bytes, listedFrom_, limits)) {
    QString text =
        QString::fromLatin1(HexText64(static_cast<std::uint64_t>(line.offset), OffsetDigits)) +
        OffsetGap;
    // The entry at column 0 maps the offset prefix to the line's offset, so a double-click on the
    // offset goes to the line's first token.
    std::vector<std::pair<int, std::int64_t>> columns{{0, line.offset}};
    for (const TextPiece& piece : line.pieces) {
      // Columns are counted in UTF-16 units, the same units that positionInBlock reports.
      columns.emplace_back(static_cast<int>(text.size()), piece.offset);
      text += QString::fromStdString(piece.text);
    }
    pieceColumns_.push_back(std::move(columns));
    lines << text;
  }
  Lines->setPlainText(lines.join(QLatin1Char('\n')));
}

std::vector<std::int64_t> TextWindow::LineOffsets() const {
  std::vector<std::int64_t> offsets;
  for (const auto& columns : pieceColumns_) {
    offsets.push_back(columns.front().second);
  }
  return offsets;
}

// The piece the column falls in: the last one that starts at or before it.
void TextWindow::GoToCharacter(int line, int column) {
  if (line < 0 || line >= std::ssize(pieceColumns_)) {
    return;
  }
  const auto& columns = pieceColumns_[static_cast<std::size_t>(line)];
  // For a line at 0x100 whose prefix takes 10 columns, with "He" at 0x100 and "l" at 0x102, the
  // entries are {0,0x100}, {10,0x100} and {12,0x102}. Column 11 then gives 0x100 and column 13
  // gives 0x102. Because the first entry sits at column 0, prev(after) never falls before the
  // start.
  const auto after = std::upper_bound(
      columns.begin(), columns.end(), column,
      [](int wanted, const std::pair<int, std::int64_t>& piece) { return wanted < piece.first; });
  const std::int64_t offset = std::prev(after)->second;
  // GotoOffset takes a 32-bit offset, so anything beyond that limit only beeps.
  if (offset > std::numeric_limits<std::int32_t>::max()) {
    CurrentPrompts().Beep();
    return;
  }
  view_.GotoOffset(static_cast<std::int32_t>(offset));
}

bool TextWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Lines->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* click = static_cast<QMouseEvent*>(event);
    const QTextCursor cursor = Lines->cursorForPosition(click->position().toPoint());
    // With wrapping off, each listed line is exactly one text block, so the block number is the
    // index into pieceColumns_.
    const int line = cursor.blockNumber();
    const int column = cursor.positionInBlock();
    RunHandled([this, line, column] { GoToCharacter(line, column); });
    // Returning true consumes the double-click, so the box does not also select a word.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
