/*
 * Implements TQorHex by routing Qt input into KeyDown, KeyPress, MouseDown and WMVScroll, each of
 * which fires the owner's On* hook, then moves or edits through HexCursor, then calls Paint. Paint
 * composes the whole picture into BackBuffer through HexPainter, reports the position through
 * OnChangeOffsetPos, and makes the inspector and text window follow. paintEvent only copies
 * BackBuffer inside the frame, and composes the picture itself only when no direct paint left one
 * waiting. Each edit, whether a typed digit, a codec character, a paste or an inspector value,
 * becomes a HexEditCommand pushed on history_. Handler work runs through RunHandled.
 */
#include "QorHex.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <limits>

#include "HexClipboardText.h"
#include "HexEditCommand.h"
#include "HexViewCommands.h"
#include "InspetorWindow.h"
#include "Prompts.h"
#include "QorM68000D.h"
#include "QorZ80D.h"
#include "QtText.h"
#include "TextEncoding.h"
#include "TextWindow.h"
#include "Utf8Text.h"

namespace {

// The code CharactersOf gives for Ctrl+D: 'D' - 'A' + 1 = 4.
constexpr char CtrlD = 4;

// What the undo and redo commands name each step.
constexpr const char* TypingStep = "digitação";
constexpr const char* PasteStep = "colagem";
constexpr const char* ValueStep = "valor do inspetor";

// Window size by border style (bsNone, bs3D, bsFlat) and the frame each one draws.
constexpr std::array<QSize, 3> WindowSizes = {QSize(546, 272), QSize(550, 276), QSize(546, 272)};
// Indexed by TQorBorderStyle. The bs3D window is 4 pixels wider and taller, room for its two-pixel
// frame on each side.
constexpr std::array<int, 3> FrameWidths = {0, 2, 1};

// One entry of the table that VirtualKeyOf searches when no rule covers a key.
struct KeyCode {
  int qtKey;
  std::uint16_t virtualKey;
};

// Qt keys and the virtual-key codes that KeyDown and OnKeyDown see; letters, digits and function
// keys follow by rule in VirtualKeyOf.
constexpr std::array<KeyCode, 27> VirtualKeys = {{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},   {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},   {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Menu, 0x5D},     {Qt::Key_NumLock, 0x90},
}};

std::uint16_t VirtualKeyOf(int qtKey) {
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
    return static_cast<std::uint16_t>(qtKey);  // the same codes as ASCII
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    // F1 gives 0x70, F5 gives 0x74 and F24 gives 0x87.
    return static_cast<std::uint16_t>(0x70 + qtKey - Qt::Key_F1);
  }
  const auto found = std::find_if(VirtualKeys.begin(), VirtualKeys.end(),
                                  [qtKey](const KeyCode& code) { return code.qtKey == qtKey; });
  // A key that neither the rules nor the table cover gives 0.
  return found != VirtualKeys.end() ? found->virtualKey : 0;
}

// The text a key press types, its control characters left out.
QString PrintableTextOf(const QKeyEvent& event) {
  QString text = event.text();
  // Drops controls such as Return's "\r" or Escape's "\x1B"; CharactersOf supplies those itself
  // where it wants them.
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  return text;
}

// The characters a key press types, as a Windows keyboard delivers them: Ctrl with a letter gives
// the control codes 1 to 26, Backspace, Return and Escape their codes, the editing and
// navigation keys nothing.
std::string CharactersOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool control = event.modifiers().testFlag(Qt::ControlModifier);
  const bool alt = event.modifiers().testFlag(Qt::AltModifier);
  // A key with both Ctrl and Alt falls through and types whatever its text gives.
  if (control && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
      // For example, Ctrl+A gives 1 and Ctrl+Z gives 26.
      return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
    }
    // Ctrl with anything but a letter types nothing.
    return {};
  }
  switch (key) {
    case Qt::Key_Backspace:
      return "\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return "\r";
    case Qt::Key_Escape:
      return "\x1B";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return {};
    default:
      break;
  }
  return QStringToText(PrintableTextOf(event));
}

}  // namespace

// Delegates to the full constructor with the program's shared cursor and instruction window.
TQorHex::TQorHex(QWidget* owner) : TQorHex(SharedCursor(), SharedInstructionWindow(), owner) {}

TQorHex::TQorHex(HexCursorState& cursor, InstructionWindow& window, QWidget* owner)
    : QWidget(owner),
      Disassemblers{&Disassemble68K, &DisassembleZ80},
      cursorState_(cursor),
      instructionWindow_(window) {
  // StrongFocus lets both Tab and a click give the view the keyboard focus.
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent covers the whole widget itself, frame and picture, so Qt need not erase the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  CaretVisible = true;
  BlinkTimer.setInterval(static_cast<int>(BlinkInterval));
  // Each timeout flips the caret through Blink, which composes a full picture, every 500 ms by
  // default.
  connect(&BlinkTimer, &QTimer::timeout, this, [this] { RunHandled([this] { Blink(); }); });
  BlinkTimer.start();

  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  // A page click moves one screen of rows.
  scrollBar_->setPageStep(HexLayout::RowsPerScreen);
  // An empty range hides the bar until the cursor reports a real range.
  SetScrollRange(0, 0);
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { RunHandled([this, action] { ScrollBarAction(action); }); });
  // A drag reaches the view as SliderMove, which becomes scTrack; the release reports the final
  // position as scPosition.
  connect(scrollBar_, &QScrollBar::sliderReleased, this,
          [this] { RunHandled([this] { WMVScroll(scPosition); }); });
  cursor_.OnRangeChanged = [this](std::int32_t minimum, std::int32_t maximum) {
    SetScrollRange(minimum, maximum);
  };
  cursor_.OnTopRowChanged = [this](std::int32_t topRow) {
    scrollBar_->setValue(topRow);
    Change();
  };
  // Each byte typed is a change that can be undone; its two digits are one.
  cursor_.WriteTyped = [this](std::int64_t offset, std::uint8_t value, TypedStep step) {
    // Typing "4" then "1" at offset 0x10: the first digit leaves the cursor at 0x10 for the low
    // nibble, the second moves it to 0x11.
    const std::int64_t cursorAfter = step == TypedStep::FirstDigit ? offset : offset + 1;
    RecordChange(ByteChange::Writing(*FStream(), offset, {value}), cursorAfter, step, TypingStep);
  };

  // The picture has a fixed size whatever the widget's size; paintEvent clips it to ClientRect.
  BackBuffer = QImage(PictureWidth, PictureHeight, QImage::Format_RGB32);
  // Runs after the scroll bar exists, because PlaceScrollBar positions it.
  ApplyBorderStyle();
  cursorState_.HighNibble = true;
  inspector_ = new InspetorWindow(*this, this);
  textWindow_ = new TextWindow(*this, this);
  commands_ = std::make_unique<HexViewCommands>(*this);
}

TQorHex::~TQorHex() {
  BlinkTimer.stop();
  // Any view going puts the cursor it shares back on row 0, column 0 of the hexadecimal column,
  // a new byte begun.
  cursorState_ = HexCursorState{};
}

std::int64_t TQorHex::CursorOffset() const {
  return cursor_.Offset();
}

int TQorHex::FrameWidth() const {
  // Indexed by TQorBorderStyle: bsNone 0, bs3D 2, bsFlat 1.
  return FrameWidths[borderStyle_];
}

// ---- Properties ----

void TQorHex::SetBorderStyle(TQorBorderStyle value) {
  if (borderStyle_ != value) {
    borderStyle_ = value;
    Invalidate();
    // A new style changes the fixed window size and moves the scroll bar to the new frame.
    ApplyBorderStyle();
  }
}

void TQorHex::SetDisplayMode(TDisplayMode value) {
  if (displayMode_ != value) {
    displayMode_ = value;
    Invalidate();
  }
}

void TQorHex::SetDebugMode(TDebugMode value) {
  if (debugMode_ != value) {
    debugMode_ = value;
    Invalidate();
  }
}

void TQorHex::SetColor(TColor& slot, TColor value) {
  if (slot != value) {
    slot = value;
    Invalidate();
  }
}

void TQorHex::Invalidate() {
  // Marks BackBuffer stale, so the queued paint composes a picture with the new setting instead of
  // showing the old one.
  pictureWaiting_ = false;
  update();
}

void TQorHex::ApplyBorderStyle() {
  setFixedSize(WindowSizes[borderStyle_]);
  PlaceScrollBar();
}

void TQorHex::PlaceScrollBar() {
  const int frame = FrameWidth();
  // The bar sits inside the frame on the right; for bs3D, x = 550 - 2 - 17 = 531 and height = 276
  // - 4 = 272.
  scrollBar_->setGeometry(width() - frame - ScrollBarWidth, frame, ScrollBarWidth,
                          height() - 2 * frame);
}

QRect TQorHex::ClientRect() const {
  const int frame = FrameWidth();
  // A hidden bar gives the picture the full inner width.
  const int barWidth = scrollBar_->isHidden() ? 0 : ScrollBarWidth;
  return QRect(frame, frame, width() - 2 * frame - barWidth, height() - 2 * frame);
}

// ---- Painting ----

bool TQorHex::ResetView() {
  // Any exception on the way, from the cursor, the paint or OnResetView, yields false; the steps
  // done before it stay done.
  try {
    history_.clear();
    cursor_.Reset();
    SetScrollRange(0, TopRowMax);
    scrollBar_->setValue(0);
    Paint();
    if (OnResetView) {
      OnResetView(this);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void TQorHex::Paint() {
  ComposePicture();
  // Tells paintEvent that BackBuffer is current, so the queued paint shows it without composing a
  // second time.
  pictureWaiting_ = true;
  update();
}

void TQorHex::Blink() {
  CaretVisible = !CaretVisible;
  Paint();
}

void TQorHex::ComposePicture() {
  HexPicture picture;
  picture.layout = Layout();
  picture.palette = palette_;
  picture.displayMode = displayMode_;
  picture.topRow = TopRow;
  picture.cursorRow = cursorState_.CursorRow;
  picture.cursorColumn = cursorState_.CursorColumn;
  picture.inTextColumn = cursorState_.InTextColumn;
  picture.highNibble = cursorState_.HighNibble;
  picture.caretVisible = CaretVisible;
  picture.selection = cursor_.SelectedRange();
  MemoryStream& stream = *FStream();
  // Under a game-text codec the cells come from the codec, for one screen of bytes from TopRow *
  // BytesPerRow (row 3 starts at byte 48); otherwise the painter reads CharTable.
  if (textColumn_ != nullptr) {
    for (const std::string& cell : textColumn_->Cells(
             stream.Bytes(), static_cast<std::size_t>(TopRow) * HexLayout::BytesPerRow,
             HexLayout::BytesPerScreen)) {
      picture.characterCells.push_back(QString::fromStdString(cell));
    }
    picture.continuationMark = QString::fromStdString(textMarks_.continuation);
  }
  painter_.Draw(BackBuffer, stream, picture);
  // ReportPosition fills the cursor position and disassembly using the decoder of the current
  // DebugMode; the selection fields are added after it.
  TQorHexParams params = ReportPosition(stream, instructionWindow_, CursorOffset(), displayMode_,
                                        SelectedDisassembler());
  if (picture.selection) {
    params.SelectionStart = picture.selection->first;
    params.SelectionEnd = picture.selection->last;
    params.SelectionLength = picture.selection->Length();
  }
  DoChangeOffsetPos(this, params);
  // KeyPress's Ctrl+D step reads this 32-bit copy.
  CurrentOffset = static_cast<std::int32_t>(CursorOffset());
  // Both windows follow on every compose, and so also on each caret blink.
  inspector_->Follow();
  textWindow_->Follow();
}

TDisassembler TQorHex::SelectedDisassembler() const {
  // Disassemblers is indexed by TDebugMode: dm68K 0, dmZ80 1.
  return Disassemblers[debugMode_];
}

void TQorHex::DoChangeOffsetPos(QObject* sender, TQorHexParams& params) {
  if (OnChangeOffsetPos) {
    OnChangeOffsetPos(sender, params);
  }
}

void TQorHex::paintEvent(QPaintEvent*) {
  try {
    if (!pictureWaiting_) {
      ComposePicture();
    }
  } catch (const std::exception& error) {
    // No dialog may open inside a paint: the box waits for the event loop.
    QTimer::singleShot(0, this, [text = std::string(error.what())] {
      CurrentPrompts().ErrorBox(ApplicationTitle, text);
    });
  }
  // Cleared whether or not a picture waited, so the next paint the platform asks for composes
  // anew.
  pictureWaiting_ = false;
  QPainter painter(this);
  DrawFrame(painter);
  // Keeps the picture off the frame and the visible scroll bar.
  painter.setClipRect(ClientRect());
  painter.drawImage(FrameWidth(), FrameWidth(), BackBuffer);
}

void TQorHex::DrawFrame(QPainter& painter) {
  const int right = width() - 1;
  const int bottom = height() - 1;
  // bsNone draws nothing; its FrameWidth is 0.
  if (borderStyle_ == bsFlat) {
    painter.setPen(QColor(clWindowFrame));
    // With a one-pixel pen this outlines the widget's outermost pixels.
    painter.drawRect(0, 0, right, bottom);
  } else if (borderStyle_ == bs3D) {
    // A sunken edge: shadow above and left, light below and right, two pixels deep.
    painter.fillRect(0, 0, width(), 1, QColor(clBtnShadow));
    painter.fillRect(0, 0, 1, height(), QColor(clBtnShadow));
    painter.fillRect(0, bottom, width(), 1, QColor(clBtnHighlight));
    painter.fillRect(right, 0, 1, height(), QColor(clBtnHighlight));
    painter.fillRect(1, 1, width() - 2, 1, QColor(cl3DDkShadow));
    painter.fillRect(1, 1, 1, height() - 2, QColor(cl3DDkShadow));
    painter.fillRect(1, bottom - 1, width() - 2, 1, QColor(cl3DLight));
    painter.fillRect(right - 1, 1, 1, height() - 2, QColor(cl3DLight));
  }
}

// ---- Keyboard ----

void TQorHex::keyPressEvent(QKeyEvent* event) {
  // A shortcut never reaches KeyDown, KeyPress or their hooks.
  if (commands_->RunShortcut(*event)) {
    event->accept();
    return;
  }
  RunHandled([this, event] {
    std::uint16_t key = VirtualKeyOf(event->key());
    // KeyDown runs for every key, even one that types no character, and before any typing.
    KeyDown(key, event->modifiers());
    // In the character column under a codec, the characters go through the codec instead of the
    // cursor's typing.
    if (textColumn_ != nullptr && cursorState_.InTextColumn) {
      TypeThroughCodec(*event);
      return;
    }
    // Each character is handled alone; Ctrl+D yields the single character 4.
    for (char character : CharactersOf(*event)) {
      KeyPress(character);
    }
  });
  // Accepted even when the handler failed, so the key never reaches the parent.
  event->accept();
}

void TQorHex::KeyDown(std::uint16_t& key, Qt::KeyboardModifiers shift) {
  if (OnKeyDown) {
    // The hook may change key, and the cursor sees the changed value.
    OnKeyDown(this, key, shift);
  }
  cursor_.KeyDown(key, shift.testFlag(Qt::ShiftModifier));
  Paint();
}

// A refused character beeps and abandons the key: nothing written, nothing moved, no paint.
void TQorHex::KeyPress(char& key) {
  if (OnKeyPress) {
    OnKeyPress(this, key);
  }
  // Checked after the hook, so the hook can turn a key into Ctrl+D or turn Ctrl+D into another
  // key.
  if (key == CtrlD) {
    // The next instruction is found from CurrentOffset, the position of the last composed picture,
    // with the decoder of the current DebugMode.
    GotoOffset(NextInstructionOffset(instructionWindow_, CurrentOffset, SelectedDisassembler()));
    return;
  }
  if (!cursor_.TypeCharacter(key)) {
    CurrentPrompts().Beep();
    return;
  }
  Paint();
}

// Ctrl+D still steps; Return asks for a line break; any other character goes through the codec.
void TQorHex::TypeThroughCodec(const QKeyEvent& event) {
  const QString printable = PrintableTextOf(event);
  const bool control = event.modifiers().testFlag(Qt::ControlModifier) &&
                       !event.modifiers().testFlag(Qt::AltModifier);
  // Plain text, such as the "é" of a key, is typed as a whole UTF-8 string.
  if (!printable.isEmpty() && !control) {
    TypeCodecText(printable.toStdString());
    return;
  }
  for (char character : CharactersOf(event)) {
    if (character == CtrlD) {
      KeyPress(character);
    } else {
      // What remains are single Windows-1252 codes such as "\b", "\x1B" or Ctrl+letter; Return
      // becomes "\n", and a code with no entry in the codec beeps.
      TypeCodecText(character == '\r' ? "\n" : Windows1252ToUtf8(std::string(1, character)));
    }
  }
}

// Each character is one change that can be undone, and the cursor goes past its bytes; a
// character the codec cannot write beeps and writes nothing, and the rest of the text with it.
void TQorHex::TypeCodecText(std::string_view utf8) {
  // Invalid UTF-8 beeps before anything is written.
  if (!IsUtf8(utf8)) {
    CurrentPrompts().Beep();
    return;
  }
  while (!utf8.empty()) {
    // One character at a time, so a string of several characters becomes several steps in the
    // history.
    const std::string_view character = FirstCharacter(utf8);
    utf8.remove_prefix(character.size());
    std::vector<std::uint8_t> bytes = textColumn_->Codec().EncodeCharacter(character);
    const std::int64_t offset = CursorOffset();
    const std::int64_t end = offset + std::ssize(bytes);
    // An empty encoding means the codec cannot write the character; an end past the 32-bit maximum
    // would put the cursor beyond the offsets it can hold.
    if (bytes.empty() || end > std::numeric_limits<std::int32_t>::max()) {
      CurrentPrompts().Beep();
      return;
    }
    // A two-byte character typed at 0x20 leaves the cursor at 0x22.
    RecordChange(ByteChange::Writing(*FStream(), offset, std::move(bytes)), end,
                 TypedStep::WholeByte, TypingStep);
    ShowChangeAt(end);
  }
}

// ---- Mouse ----

void TQorHex::mousePressEvent(QMouseEvent* event) {
  // Subtracts the frame, so the cursor gets picture coordinates.
  const QPoint point = event->position().toPoint() - QPoint(FrameWidth(), FrameWidth());
  RunHandled([this, event, point] {
    MouseDown(event->button(), event->modifiers(), point.x(), point.y());
  });
}

void TQorHex::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release of the left button inside the widget counts as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    RunHandled([this] { Click(); });
  }
}

// Any button but the right one places the cursor; the right one opens the context menu. A click
// past the data paints nothing: the column it chose shows at the next paint.
void TQorHex::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseDown) {
    OnMouseDown(this, button, shift, x, y);
  }
  if (button == Qt::RightButton) {
    return;
  }
  // The cursor tells whether anything changed that needs a paint.
  if (cursor_.MouseDown(x, y, shift.testFlag(Qt::ShiftModifier))) {
    Paint();
  }
}

// A drag with the left button selects from the byte where it began.
void TQorHex::mouseMoveEvent(QMouseEvent* event) {
  // Uses buttons(), the buttons held, because a move event's button() is none.
  if (!event->buttons().testFlag(Qt::LeftButton)) {
    return;
  }
  const QPoint point = event->position().toPoint() - QPoint(FrameWidth(), FrameWidth());
  RunHandled([this, point] {
    if (cursor_.DragTo(point.x(), point.y())) {
      Paint();
    }
  });
}

void TQorHex::Click() {
  // A click takes the keyboard focus, which fires OnEnter through focusInEvent.
  setFocus(Qt::MouseFocusReason);
  if (OnClick) {
    OnClick(this);
  }
  Paint();
}

void TQorHex::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (OnEnter) {
    RunHandled([this] { OnEnter(this); });
  }
}

void TQorHex::contextMenuEvent(QContextMenuEvent* event) {
  commands_->ShowContextMenu(event->globalPos());
  event->accept();
}

// ---- Scrolling ----

void TQorHex::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y();
  // Deltas add up until a whole step: wheel events of 40 give 0, 0 and then 1 notch at 120; with 3
  // lines a notch, that is 3 line-up scrolls. Division truncates toward zero, so a negative
  // part-step is kept too.
  const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
  wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
  const int lines = std::abs(notches) * QApplication::wheelScrollLines();
  RunHandled([this, notches, lines] {
    for (int line = 0; line < lines; ++line) {
      // Rolling away from the user, a positive delta, scrolls up.
      WMVScroll(notches > 0 ? scLineUp : scLineDown);
    }
  });
  event->accept();
}

void TQorHex::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar follows the right edge whenever the size changes.
  PlaceScrollBar();
}

void TQorHex::ScrollBarAction(int action) {
  struct ActionCode {
    int action;
    TScrollCode code;
  };
  static constexpr std::array<ActionCode, 7> ScrollCodes = {{
      {QAbstractSlider::SliderSingleStepSub, scLineUp},
      {QAbstractSlider::SliderSingleStepAdd, scLineDown},
      {QAbstractSlider::SliderPageStepSub, scPageUp},
      {QAbstractSlider::SliderPageStepAdd, scPageDown},
      {QAbstractSlider::SliderToMinimum, scTop},
      {QAbstractSlider::SliderToMaximum, scBottom},
      {QAbstractSlider::SliderMove, scTrack},
  }};
  const auto found =
      std::find_if(ScrollCodes.begin(), ScrollCodes.end(),
                   [action](const ActionCode& entry) { return entry.action == action; });
  // Actions not in the table, such as SliderNoAction, are ignored.
  if (found == ScrollCodes.end()) {
    return;
  }
  WMVScroll(found->code);
  // The view decides where the thumb goes, not the scroll bar.
  scrollBar_->setSliderPosition(TopRow);
}

// The nibble is kept: scrolling does not begin a new byte. A scroll that moves the cursor off
// its byte is a move without Shift, and clears the selection.
void TQorHex::WMVScroll(TScrollCode code) {
  // ScrollTarget gives the new top row for the code and the current thumb; the OnScroll hook may
  // change it before the cursor goes there.
  int scrollPos = cursor_.ScrollTarget(code, scrollBar_->sliderPosition());
  DoScroll(code, scrollPos);
  const std::int64_t before = CursorOffset();
  cursor_.ScrollTo(scrollPos);
  // Compares the offset before and after, so a scroll that leaves the cursor on its byte keeps the
  // selection.
  if (CursorOffset() != before) {
    cursor_.Selection().Clear();
  }
  Paint();
}

void TQorHex::DoScroll(TScrollCode code, int& scrollPos) {
  if (OnScroll) {
    OnScroll(this, code, scrollPos);
  }
}

void TQorHex::SetTopRow(std::int32_t value) {
  cursor_.SetTopRow(value);
}

void TQorHex::SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum) {
  cursor_.SetScrollParams(position, minimum, maximum);
}

void TQorHex::SetScrollRange(std::int32_t minimum, std::int32_t maximum) {
  scrollBar_->setRange(minimum, maximum);
  // As a window's own scroll bar does, it disappears while there is nothing to scroll.
  scrollBar_->setHidden(maximum <= minimum);
}

void TQorHex::GotoOffset(std::int32_t target) {
  // When the cursor refuses the target, the view beeps and does not paint.
  if (!cursor_.GotoOffset(target)) {
    CurrentPrompts().Beep();
    return;
  }
  Paint();
}

// ---- Copy, paste and undo ----

void TQorHex::Copy() {
  const MemoryStream& stream = *FStream();
  // CopyRange picks the selection, or the byte at the cursor, within the data's size; no range
  // means nothing to copy.
  const auto range = CopyRange(cursor_.Selection(), CursorOffset(), stream.Size());
  if (!range) {
    CurrentPrompts().Beep();
    return;
  }
  const auto bytes = stream.Bytes().subspan(static_cast<std::size_t>(range->first),
                                            static_cast<std::size_t>(range->Length()));
  // The text's form follows the column the cursor is in.
  const std::string text = cursorState_.InTextColumn ? codec_->Decode(bytes) : HexTextOf(bytes);
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TQorHex::Paste() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  auto bytes = cursorState_.InTextColumn ? codec_->Encode(text) : ParseHexPaste(text);
  // Text the column cannot read, or that gives no bytes, beeps.
  if (!bytes || bytes->empty()) {
    CurrentPrompts().Beep();
    return;
  }
  const std::int64_t offset = CursorOffset();
  const std::int64_t end = offset + std::ssize(*bytes);
  // Ends past the 32-bit maximum are refused, because the cursor cannot go past them.
  if (end > std::numeric_limits<std::int32_t>::max()) {
    CurrentPrompts().Beep();
    return;
  }
  RecordChange(ByteChange::Writing(*FStream(), offset, std::move(*bytes)), end,
               TypedStep::WholeByte, PasteStep);
  ShowChangeAt(end);
}

bool TQorHex::WriteAtCursor(std::vector<std::uint8_t> bytes) {
  const std::int64_t offset = CursorOffset();
  // Checked before anything is recorded; the cursor stays on offset, since cursorAfter is offset
  // itself.
  if (offset + std::ssize(bytes) > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  RecordChange(ByteChange::Writing(*FStream(), offset, std::move(bytes)), offset,
               TypedStep::WholeByte, ValueStep);
  ShowChangeAt(offset);
  return true;
}

void TQorHex::DiscardEdits() {
  // setIndex(0) undoes every command back to the start; only then does clear forget them. Clearing
  // first would leave the bytes changed.
  history_.setIndex(0);
  history_.clear();
}

void TQorHex::RecordChange(ByteChange change, std::int64_t cursorAfter, TypedStep step,
                           const char* caption) {
  auto* command = new HexEditCommand(*FStream(), std::move(change), cursorAfter, step,
                                     [this](std::int64_t offset) { ShowChangeAt(offset); });
  command->setText(QString::fromUtf8(caption));
  // QUndoStack::push runs the command's redo at once, so the bytes are written here.
  history_.push(command);
}

void TQorHex::ShowChangeAt(std::int64_t offset) {
  // The scroll range is refitted first, so it covers a stream the write may have grown before the
  // cursor moves.
  cursor_.FitScrollRange();
  cursorState_.HighNibble = true;
  cursor_.GotoOffset(static_cast<std::int32_t>(offset));
  Paint();
}

void TQorHex::ShowInspector() {
  inspector_->ShowFromCursor();
}

// ---- Game text ----

void TQorHex::SetTextCodec(std::shared_ptr<const TextCodec> codec) {
  if (codec == nullptr) {
    // SetCharacterCodec also resets textColumn_ to nullptr, giving CharTable back.
    SetCharacterCodec(std::make_unique<CharTableCodec>(CharTable));
  } else {
    auto column = std::make_unique<TextColumnCodec>(std::move(codec), textMarks_);
    // The raw pointer is taken before ownership moves, and set after SetCharacterCodec, which
    // clears it.
    const TextColumnCodec* shown = column.get();
    SetCharacterCodec(std::move(column));
    textColumn_ = shown;
  }
  Paint();
}

void TQorHex::SetTextMarks(CellMarks marks) {
  textMarks_ = std::move(marks);
  if (textColumn_ != nullptr) {
    // Builds the column again from the same codec, so the cells show the new marks.
    SetTextCodec(textColumn_->SharedCodec());
  }
}

std::vector<std::string> TQorHex::CharacterCellTexts(std::int64_t first, std::size_t count) const {
  const auto bytes = FStream()->Bytes();
  // An offset outside the data gives no cells.
  if (first < 0 || first >= std::ssize(bytes)) {
    return {};
  }
  const auto start = static_cast<std::size_t>(first);
  if (textColumn_ != nullptr) {
    return textColumn_->Cells(bytes, start, count);
  }
  std::vector<std::string> cells;
  // Clamps at the end of the data: with 100 bytes, first 90 and count 16 give 10 cells.
  for (const std::uint8_t byte : bytes.subspan(start, std::min(count, bytes.size() - start))) {
    // CharTable maps the byte to a Windows-1252 character, which is then turned into UTF-8.
    cells.push_back(Windows1252ToUtf8(std::string(1, static_cast<char>(CharTable[byte]))));
  }
  return cells;
}

void TQorHex::SetDumpPath(const std::string& path) {
  commands_->SetDumpPath(path);
}

void TQorHex::ShowTextWindow() {
  textWindow_->ShowFromCursor();
}
