/*
 * A separate window that disassembles the hex view's data from an offset, using the decoder chosen
 * by the view's DebugMode, and shows the view's position reports in a header. ListFrom does the
 * listing at once: it records the start and the mode, decodes InstructionCount instructions, and
 * keeps each line's offset in lineOffsets_ so that a line number maps back to an offset. ListLater
 * defers the work through a zero-interval single-shot timer, so several requests before the event
 * loop is idle end in one listing from the last offset given. ShowPositionReport lists again from
 * the same start when it sees another DebugMode.
 */
#include "ListingWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "DisassemblyListing.h"
#include "Prompts.h"
#include "QorSysLib.h"
#include "QtText.h"

namespace {

// The decoder of each DebugMode and its name in the title.
struct ListingChoice {
  ListingCpu cpu;
  const char* name;
};
// The table is indexed by the view's DebugMode value, so its order must match that enum: entry 0
// is the 68000 decoder and entry 1 is the Z80.
constexpr std::array<ListingChoice, 2> ListingChoices = {{
    {ListingCpu::M68000, "68000"},
    {ListingCpu::Z80, "Z80"},
}};

// Hexadecimal digits of a report's value: as many bytes as the display mode reads, four at most.
constexpr std::array<std::uint8_t, 5> ValueDigits = {2, 4, 8, 8, 8};

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QFont FixedPitchFont() {
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QString Hex(std::int64_t value, std::uint8_t digits) {
  return QString::fromLatin1(HexText64(static_cast<std::uint64_t>(value), digits));
}

// Offset, value, binary digits and address operand, then the instruction on a line of its own,
// then the selection's start, end and length while there is one.
QString ReportText(const TQorHexParams& params, TDisplayMode mode) {
  // A report without binary digits shows "-".
  const QString binary =
      params.BinaryText.empty() ? QStringLiteral("-") : QString::fromLatin1(params.BinaryText);
  // The number of value digits is picked by indexing ValueDigits with the display mode; the offset
  // and the address always get 8 digits.
  QString text = Ui("Offset: %1   Valor: %2   Binário: %3   Endereço: %4\nInstrução: %5")
                     .arg(Hex(params.Offset, 8), Hex(params.Value, ValueDigits[mode]), binary,
                          Hex(params.TargetAddress, 8), TextToQString(params.Disassembly));
  // The selection line is added only when the selection has a positive length.
  if (params.SelectionLength > 0) {
    text += Ui("\nSeleção: %1 a %2 (%3 bytes)")
                .arg(Hex(params.SelectionStart, 8), Hex(params.SelectionEnd, 8))
                .arg(params.SelectionLength);
  }
  return text;
}

}  // namespace

ListingWindow::ListingWindow(TQorHex& view, QWidget* owner)
    : QWidget(owner, Qt::Window), view_(view) {
  setObjectName(QStringLiteral("ListingWindow"));
  setWindowTitle(Ui("Listagem"));
  resize(700, 560);

  Header = new QLabel(this);
  Header->setFont(FixedPitchFont());
  Header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  RefreshButton = new QPushButton(Ui("Listar a partir do cursor"), this);
  RefreshButton->setToolTip(Ui("Lista de novo a partir do cursor do editor (F5)"));
  connect(RefreshButton, &QPushButton::clicked, this, [this] { ListFromCursor(); });
  // F5 lists again, just as the button does.
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { ListFromCursor(); });

  Lines = new QPlainTextEdit(this);
  Lines->setFont(FixedPitchFont());
  Lines->setReadOnly(true);
  Lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  Lines->setUndoRedoEnabled(false);
  // Mouse events reach the viewport, not the QPlainTextEdit itself, so the filter is installed
  // there to catch double-clicks.
  Lines->viewport()->installEventFilter(this);

  auto* top = new QHBoxLayout;
  top->addWidget(Header, 1);
  top->addWidget(RefreshButton, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Lines, 1);

  // With an interval of 0, the single-shot timer fires once the event loop has nothing else to do.
  // Restarting it before then only moves the start offset, so only the last request is listed.
  pendingListing_.setSingleShot(true);
  pendingListing_.setInterval(0);
  connect(&pendingListing_, &QTimer::timeout, this,
          [this] { RunHandled([this] { ListFrom(pendingFrom_); }); });
}

void ListingWindow::ShowFromCursor() {
  show();
  raise();
  activateWindow();
  ListFromCursor();
  view_.Repaint();  // a report for the header at once
}

void ListingWindow::ListFromCursor() {
  ListFrom(view_.CursorOffset());
}

void ListingWindow::ListFrom(std::int64_t offset) {
  // Stopping the timer cancels a deferred listing that would otherwise replace this one.
  pendingListing_.stop();
  listedFrom_ = offset;
  // The mode is kept so that ShowPositionReport can tell when another decoder has been chosen.
  listedMode_ = view_.DebugMode();
  const ListingChoice& choice = ListingChoices[listedMode_];
  setWindowTitle(Ui("Listagem - %1").arg(QString::fromLatin1(choice.name)));

  const auto lines =
      ListInstructions(choice.cpu, view_.FStream()->Bytes(), offset, InstructionCount);
  lineOffsets_.clear();
  std::string text;
  for (const ListingLine& line : lines) {
    lineOffsets_.push_back(line.offset);
    text += line.text;
    text += '\n';
  }
  // Dropping the final newline keeps an empty block from following the last line, so block numbers
  // stay equal to indexes of lineOffsets_.
  if (!text.empty()) {
    text.pop_back();
  }
  Lines->setPlainText(TextToQString(text));
}

void ListingWindow::ListLater(std::int64_t offset) {
  pendingFrom_ = offset;
  pendingListing_.start();
}

void ListingWindow::ShowPositionReport(const TQorHexParams& params) {
  // A hidden window neither updates its header nor lists again.
  if (!isVisible()) {
    return;
  }
  const QString text = ReportText(params, view_.DisplayMode());
  // The label is set only when the text changes, because reports may repeat the same position.
  if (Header->text() != text) {
    Header->setText(text);
  }
  // The isActive check keeps a stream of reports from restarting the timer again and again. The
  // listing restarts from listedFrom_, not from the cursor.
  if (view_.DebugMode() != listedMode_ && !pendingListing_.isActive()) {
    ListLater(listedFrom_);  // another decoder was chosen
  }
}

void ListingWindow::FollowNewData() {
  if (isVisible()) {
    ListLater(view_.CursorOffset());
  }
}

void ListingWindow::GoToLine(int line) {
  // Out-of-range lines are ignored. The stored 64-bit offset is narrowed to the 32-bit type that
  // GotoOffset takes.
  if (line < 0 || line >= static_cast<int>(lineOffsets_.size())) {
    return;
  }
  view_.GotoOffset(static_cast<std::int32_t>(lineOffsets_[static_cast<std::size_t>(line)]));
}

// A double-click chooses the line's instruction and marks the whole line.
bool ListingWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Lines->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* click = static_cast<QMouseEvent*>(event);
    QTextCursor cursor = Lines->cursorForPosition(click->position().toPoint());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Lines->setTextCursor(cursor);
    // Each line of the text is one block, so the block number is the index into lineOffsets_.
    const int line = cursor.blockNumber();
    RunHandled([this, line] { GoToLine(line); });
    // Returning true consumes the double-click, so the text edit's own word selection does not
    // replace the whole-line selection made above.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
