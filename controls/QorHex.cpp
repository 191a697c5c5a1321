#include "QorHex.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <numeric>

#include "Prompts.h"
#include "QorM68000D.h"
#include "QorSysLib.h"
#include "QorZ80D.h"
#include "QtText.h"

std::uint8_t CursorRow = 0;
std::uint8_t CursorColumn = 0;
bool HighNibble = true;
bool InTextColumn = false;

namespace {

constexpr int BytesPerRow = 16;
constexpr int RowsPerScreen = 16;
constexpr int BytesPerScreen = BytesPerRow * RowsPerScreen;
constexpr int LastRow = RowsPerScreen - 1;
constexpr int LastColumn = BytesPerRow - 1;
constexpr char CtrlD = 4;

// Window size by border style (bsNone, bs3D, bsFlat) and the frame each one draws.
constexpr std::array<QSize, 3> WindowSizes = {QSize(546, 272), QSize(550, 276), QSize(546, 272)};
constexpr std::array<int, 3> FrameWidths = {0, 2, 1};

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
    return static_cast<std::uint16_t>(0x70 + qtKey - Qt::Key_F1);
  }
  const auto found = std::find_if(VirtualKeys.begin(), VirtualKeys.end(),
                                  [qtKey](const KeyCode& code) { return code.qtKey == qtKey; });
  return found != VirtualKeys.end() ? found->virtualKey : 0;
}

// The characters a key press types, as a Windows keyboard delivers them: Ctrl with a letter gives
// the control codes 1 to 26, Backspace, Return and Escape their codes, the editing and
// navigation keys nothing.
std::string CharactersOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool control = event.modifiers().testFlag(Qt::ControlModifier);
  const bool alt = event.modifiers().testFlag(Qt::AltModifier);
  if (control && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
      return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
    }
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
  QString text = event.text();
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  return QStringToText(text);
}

int HexDigitValue(char key) {
  if (key >= '0' && key <= '9') {
    return key - '0';
  }
  if (key >= 'A' && key <= 'F') {
    return key - 'A' + 10;
  }
  if (key >= 'a' && key <= 'f') {
    return key - 'a' + 10;
  }
  return -1;
}

// The address operand of a 68000 jump, branch or address instruction whose first bytes are b,
// at offset o; 0 when the bytes are none of those.
std::int64_t TargetAddressOf(const std::array<std::uint8_t, 16>& b, std::int64_t o) {
  const auto s8 = static_cast<std::int8_t>(b[1]);
  const auto s16 = static_cast<std::int16_t>((b[2] << 8) | b[3]);
  const auto absoluteLong =
      static_cast<std::int32_t>((std::uint32_t{b[2]} << 24) | (std::uint32_t{b[3]} << 16) |
                                (std::uint32_t{b[4]} << 8) | b[5]);
  switch (b[0] >> 4) {
    case 0x4:
      if (b[1] == 0xB9 || b[1] == 0xF9) {
        return absoluteLong;
      }
      return b[1] == 0xFA ? o + 2 + s16 : 0;
    case 0x5:
      return b[1] >= 0xC8 && b[1] <= 0xCF ? o + 2 + s16 : 0;
    case 0x6:
      return o + 2 + (b[1] != 0 ? s8 : s16);
    default:
      return 0;
  }
}

// The leading bytes read big-endian, as many as the display mode groups.
std::int64_t LeadingValue(const std::array<std::uint8_t, 16>& b, TDisplayMode mode) {
  switch (mode) {
    case dmByte:
      return b[0];
    case dmWord:
      return b[0] * 256 + b[1];
    default:
      return (std::int64_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  }
}

std::string BinaryTextOf(std::int64_t value, TDisplayMode mode) {
  constexpr std::array<std::uint8_t, 5> BinaryWidths = {8, 16, 0, 0, 0};
  const std::uint8_t width = BinaryWidths[mode];
  if (width == 0) {
    return {};
  }
  return PadZeros(BinText(Variant::Integer(VariantKind::Int64, value)), width);
}

// Group width of the hexadecimal colours, by display mode.
constexpr std::array<int, 5> ColorGroupWidths = {1, 2, 4, 8, 16};

// Runs a handler entered from the event loop: a failure ends it and is shown in an error box.
template <typename Handler>
void RunHandled(Handler handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    CurrentPrompts().MessageBox(ApplicationTitle, error.what(), MessageIcon::Error);
  }
}

}  // namespace

TQorHex::TQorHex(QWidget* owner) : QWidget(owner), Disassemblers{&Disassemble68K, &DisassembleZ80} {
  std::iota(CharTable.begin(), CharTable.end(), 0);
  colors_ = {clWindowText, clWindowText, clHighlight,  clWindow,    clWindow,
             clWindow,     clWindowText, clWindowText, clWindowText};
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  CaretVisible = true;
  BlinkTimer.setInterval(static_cast<int>(BlinkInterval));
  connect(&BlinkTimer, &QTimer::timeout, this, [this] { RunHandled([this] { Blink(); }); });
  BlinkTimer.start();
  ownStream_ = std::make_unique<MemoryStream>();
  stream_ = ownStream_.get();

  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setPageStep(RowsPerScreen);
  SetScrollRange(0, 0);
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { RunHandled([this, action] { ScrollBarAction(action); }); });
  connect(scrollBar_, &QScrollBar::sliderReleased, this,
          [this] { RunHandled([this] { WMVScroll(scPosition); }); });

  BackBuffer = QImage(PictureWidth, PictureHeight, QImage::Format_RGB32);
  pictureFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  pictureFont_.setPointSize(8);
  pictureFont_.setStyleStrategy(QFont::NoAntialias);
  PrepareTexts();
  ApplyBorderStyle();
  HighNibble = true;
}

TQorHex::~TQorHex() {
  BlinkTimer.stop();
  CursorRow = 0;
  CursorColumn = 0;
  HighNibble = true;
  InTextColumn = false;
}

void TQorHex::PrepareTexts() {
  const QFontMetrics metrics(pictureFont_);
  textAscent_ = metrics.ascent();
  labelTop_ = (RowHeight - metrics.height()) / 2;
  hexTextLeft_ = (HexCellWidth - metrics.horizontalAdvance(QStringLiteral("00"))) / 2;
  for (int value = 0; value < 256; ++value) {
    hexTexts_[value] = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    characterTexts_[value] = TextToQString(std::string(1, static_cast<char>(CharTable[value])));
  }
}

std::int64_t TQorHex::CursorOffset() const {
  return std::int64_t{TopRow} * BytesPerRow + CursorRow * BytesPerRow + CursorColumn;
}

int TQorHex::FrameWidth() const {
  return FrameWidths[borderStyle_];
}

// ---- Properties ----

void TQorHex::SetBorderStyle(TQorBorderStyle value) {
  if (borderStyle_ != value) {
    borderStyle_ = value;
    Invalidate();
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

void TQorHex::SetColor(ColorIndex index, TColor value) {
  if (colors_[index] != value) {
    colors_[index] = value;
    Invalidate();
  }
}

void TQorHex::Invalidate() {
  pictureWaiting_ = false;
  update();
}

void TQorHex::ApplyBorderStyle() {
  setFixedSize(WindowSizes[borderStyle_]);
  PlaceScrollBar();
}

void TQorHex::PlaceScrollBar() {
  const int frame = FrameWidth();
  scrollBar_->setGeometry(width() - frame - ScrollBarWidth, frame, ScrollBarWidth,
                          height() - 2 * frame);
}

QRect TQorHex::ClientRect() const {
  const int frame = FrameWidth();
  const int barWidth = scrollBar_->isHidden() ? 0 : ScrollBarWidth;
  return QRect(frame, frame, width() - 2 * frame - barWidth, height() - 2 * frame);
}

// ---- Painting ----

bool TQorHex::ResetView() {
  try {
    const std::int64_t size = stream_->Size();
    TopRowMax = size < BytesPerScreen ? 0 : static_cast<std::int32_t>(size / BytesPerRow - LastRow);
    TopRow = 0;
    SetScrollRange(0, TopRowMax);
    scrollBar_->setValue(0);
    HighNibble = true;
    CursorRow = 0;
    CursorColumn = 0;
    Paint();
    return true;
  } catch (...) {
    return false;
  }
}

void TQorHex::Paint() {
  ComposePicture();
  pictureWaiting_ = true;
  update();
}

void TQorHex::Blink() {
  CaretVisible = !CaretVisible;
  Paint();
}

void TQorHex::ComposePicture() {
  {
    QPainter painter(&BackBuffer);
    painter.setFont(pictureFont_);
    painter.setBackgroundMode(Qt::OpaqueMode);
    DrawBackgrounds(painter);
    DrawRows(painter);
    DrawCursorMarks(painter);
  }
  ReportPosition();
  CurrentOffset = static_cast<std::int32_t>(CursorOffset());
}

void TQorHex::DrawBackgrounds(QPainter& painter) {
  painter.fillRect(0, 0, HexLeft - 2, PictureHeight, QColor(CorFundoOffset()));
  painter.fillRect(HexLeft - 2, 0, TextLeft - HexLeft, PictureHeight, QColor(CorFundoHex()));
  painter.fillRect(TextLeft - 1, 0, PictureWidth - TextLeft - 3, PictureHeight,
                   QColor(CorFundoTexto()));
  painter.fillRect(HexLeft - 3, 0, 1, PictureHeight, QColor(CorSeparadores()));
  painter.fillRect(TextLeft - 2, 0, 1, PictureHeight, QColor(CorSeparadores()));
}

void TQorHex::DrawText(QPainter& painter, int x, int y, const QString& text, TColor font,
                       TColor brush) {
  painter.setPen(QColor(font));
  painter.setBackground(QColor(brush));
  painter.drawText(x, y + textAscent_, text);
}

void TQorHex::DrawRows(QPainter& painter) {
  const std::int64_t start = std::int64_t{TopRow} * BytesPerRow;
  const std::int64_t size = stream_->Size();
  stream_->Seek(start);
  // Rows drawn and the bytes of the last one; a last row without bytes shows the label of the
  // append position alone. Nothing is drawn when the top row lies past the data.
  int rows = RowsPerScreen;
  int lastRowBytes = BytesPerRow;
  if (size < start) {
    rows = 0;
  } else if (size < start + BytesPerScreen) {
    rows = static_cast<int>((size - start) / BytesPerRow) + 1;
    lastRowBytes = static_cast<int>((size - start) % BytesPerRow);
  }
  std::array<std::uint8_t, BytesPerRow> row{};
  for (int i = 0; i < rows; ++i) {
    const int y = RowHeight * i + labelTop_;
    const QString label =
        QStringLiteral("%1").arg(start + BytesPerRow * i, 8, 16, QLatin1Char('0')).toUpper();
    DrawText(painter, OffsetLeft, y, label, CorOffset(), CorFundoOffset());
    const int count = i == rows - 1 ? lastRowBytes : BytesPerRow;
    stream_->Read(row.data(), static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
      DrawText(painter, HexLeft + HexCellWidth * j + hexTextLeft_, y, hexTexts_[row[j]],
               HexCellColor(j), CorFundoHex());
      DrawText(painter, TextLeft + TextCellWidth * j, y, characterTexts_[row[j]], CorTexto(),
               CorFundoTexto());
    }
  }
}

TColor TQorHex::HexCellColor(int column) const {
  const int group = column / ColorGroupWidths[displayMode_];
  return group % 2 == 0 ? CorColunaPar() : CorColunaImpar();
}

void TQorHex::DrawCursorMarks(QPainter& painter) {
  const QColor black(clBlack);
  const int r = CursorRow;
  const int c = CursorColumn;
  const int hexX = HexLeft + HexCellWidth * c;
  const int textX = TextLeft + TextCellWidth * c;
  const int rowTop = RowHeight * r;
  if (InTextColumn) {
    if (CaretVisible) {
      painter.fillRect(textX, rowTop, 2, RowHeight, black);
    }
    painter.fillRect(hexX, rowTop + RowHeight, RowHeight, 2, black);
  } else {
    if (CaretVisible) {
      painter.fillRect(hexX + (HighNibble ? 0 : HexCellWidth / 2), rowTop, 2, RowHeight, black);
    }
    painter.fillRect(textX, rowTop + RowHeight, 8, 2, black);
  }
}

TDisassembler TQorHex::SelectedDisassembler() const {
  return Disassemblers[debugMode_];
}

void TQorHex::ReportPosition() {
  const std::int64_t o = CursorOffset();
  InstructionAddress = static_cast<std::int32_t>(o);
  // Past the end of the data the instruction window holds zeros.
  InstructionBytes.fill(0);
  stream_->Seek(o);
  stream_->Read(InstructionBytes.data(), InstructionBytes.size());

  TQorHexParams params;
  params.TargetAddress = TargetAddressOf(InstructionBytes, o);
  params.Value = LeadingValue(InstructionBytes, displayMode_);
  SelectedDisassembler()(static_cast<std::int32_t>(o), params.Disassembly);
  params.BinaryText = BinaryTextOf(params.Value, displayMode_);
  params.Offset = o;
  DoChangeOffsetPos(this, params);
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
      CurrentPrompts().MessageBox(ApplicationTitle, text, MessageIcon::Error);
    });
  }
  pictureWaiting_ = false;
  QPainter painter(this);
  DrawFrame(painter);
  painter.setClipRect(ClientRect());
  painter.drawImage(FrameWidth(), FrameWidth(), BackBuffer);
}

void TQorHex::DrawFrame(QPainter& painter) {
  const int right = width() - 1;
  const int bottom = height() - 1;
  if (borderStyle_ == bsFlat) {
    painter.setPen(QColor(clWindowFrame));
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
  RunHandled([this, event] {
    std::uint16_t key = VirtualKeyOf(event->key());
    KeyDown(key, event->modifiers());
    for (char character : CharactersOf(*event)) {
      KeyPress(character);
    }
  });
  event->accept();
}

void TQorHex::KeyDown(std::uint16_t& key, Qt::KeyboardModifiers shift) {
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
  if (MoveByKey(key)) {
    HighNibble = true;
  }
  EndClamp();
  Paint();
}

bool TQorHex::MoveByKey(std::uint16_t key) {
  switch (key) {
    case VK_PRIOR:
      SetTopRow(std::max(TopRow - RowsPerScreen, TopRowMin));
      return true;
    case VK_NEXT:
      SetTopRow(std::min(TopRow + RowsPerScreen, TopRowMax));
      return true;
    case VK_END:
      if (TopRow != TopRowMax) {
        SetTopRow(TopRowMax);
      }
      return true;
    case VK_HOME:
      if (TopRow != 0) {
        SetTopRow(TopRowMin);
      }
      return true;
    case VK_LEFT:
      MoveLeft();
      return true;
    case VK_UP:
      MoveUp();
      return true;
    case VK_RIGHT:
      MoveRight();
      return true;
    case VK_DOWN:
      MoveDown();
      return true;
    default:
      return false;
  }
}

void TQorHex::MoveLeft() {
  if (CursorColumn > 0) {
    --CursorColumn;
  } else if (CursorRow > 0) {
    CursorColumn = LastColumn;
    --CursorRow;
  } else if (TopRow != 0) {
    CursorColumn = LastColumn;
    SetTopRow(TopRow - 1);
  }
}

void TQorHex::MoveUp() {
  if (CursorRow > 0) {
    --CursorRow;
  } else if (TopRow != TopRowMin) {
    SetTopRow(TopRow - 1);
  }
}

void TQorHex::MoveRight() {
  if (CursorColumn < LastColumn) {
    ++CursorColumn;
  } else if (CursorRow < LastRow) {
    CursorColumn = 0;
    ++CursorRow;
  } else if (TopRow != TopRowMax) {
    SetTopRow(TopRow + 1);
    CursorColumn = 0;
  }
}

void TQorHex::MoveDown() {
  if (CursorRow < LastRow) {
    ++CursorRow;
  } else if (TopRow != TopRowMax) {
    SetTopRow(TopRow + 1);
  }
}

void TQorHex::EndClamp() {
  const std::int64_t size = stream_->Size();
  if (size == 0) {
    CursorRow = 0;
    CursorColumn = 0;
    return;
  }
  // Back to the append position; never above the first byte of the screen, should the top row
  // lie past the data.
  while (CursorOffset() > size && (CursorRow > 0 || CursorColumn > 0)) {
    if (CursorColumn == 0) {
      CursorColumn = BytesPerRow;
      --CursorRow;
    }
    --CursorColumn;
  }
}

void TQorHex::KeyPress(char& key) {
  if (OnKeyPress) {
    OnKeyPress(this, key);
  }
  if (key == CtrlD) {
    StepOverInstruction();
    return;
  }
  GrowScrollRange();
  const bool accepted = InTextColumn ? WriteTextCharacter(key) : WriteHexDigit(key);
  if (!accepted) {
    CurrentPrompts().Beep();
    return;
  }
  if (HighNibble || InTextColumn) {
    AdvanceCursor();
  }
  Paint();
}

void TQorHex::GrowScrollRange() {
  if (HighNibble && !InTextColumn) {
    return;
  }
  // The position the last paint left: the cursor offset + 16, or the size if smaller.
  const std::int64_t position = stream_->Position();
  const std::int64_t lastScreenEnd = std::int64_t{TopRowMax} * BytesPerRow + BytesPerScreen;
  if (position == lastScreenEnd || (InTextColumn && position == lastScreenEnd - 1)) {
    ++TopRowMax;
  }
}

bool TQorHex::WriteTextCharacter(char key) {
  const auto found = std::find(CharTable.begin(), CharTable.end(), static_cast<std::uint8_t>(key));
  if (found == CharTable.end()) {
    return false;
  }
  const auto byte = static_cast<std::uint8_t>(found - CharTable.begin());
  stream_->Seek(CursorOffset());
  stream_->Write(&byte, 1);
  return true;
}

bool TQorHex::WriteHexDigit(char key) {
  const int digit = HexDigitValue(key);
  if (digit < 0) {
    return false;
  }
  const std::int64_t offset = CursorOffset();
  // At the append position there is no byte yet: the nibble the digit leaves is zero.
  std::uint8_t byte = 0;
  stream_->Seek(offset);
  stream_->Read(&byte, 1);
  if (HighNibble) {
    byte = static_cast<std::uint8_t>(digit * 16 + byte % 16);
    HighNibble = false;
  } else {
    byte = static_cast<std::uint8_t>((byte & 0xF0) + digit);
    HighNibble = true;
  }
  stream_->Seek(offset);
  stream_->Write(&byte, 1);
  return true;
}

void TQorHex::AdvanceCursor() {
  if (CursorRow == LastRow && CursorColumn == LastColumn) {
    SetTopRow(TopRow + 1);
  } else if (CursorColumn == LastColumn) {
    ++CursorRow;
  }
  CursorColumn = (CursorColumn + 1) % BytesPerRow;
}

void TQorHex::StepOverInstruction() {
  std::string scratch;
  SelectedDisassembler()(CurrentOffset, scratch);
  GotoOffset(CurrentOffset + InstructionLength);
}

// ---- Mouse ----

void TQorHex::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint() - QPoint(FrameWidth(), FrameWidth());
  RunHandled([this, event, point] {
    MouseDown(event->button(), event->modifiers(), point.x(), point.y());
  });
}

void TQorHex::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    RunHandled([this] { Click(); });
  }
}

void TQorHex::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseDown) {
    OnMouseDown(this, button, shift, x, y);
  }
  // Every cell is 10 pixels wide whatever the font, so the character column ends 160 pixels
  // after it starts.
  if (x > HexLeft && x < TextLeft + BytesPerRow * TextCellWidth) {
    int column = 0;
    if (x < TextLeft) {
      InTextColumn = false;
      column = (x - HexLeft) / HexCellWidth;
    } else {
      InTextColumn = true;
      column = (x - TextLeft) / TextCellWidth;
    }
    column = std::min(column, LastColumn);
    const int row = std::clamp(y / RowHeight, 0, LastRow);
    HighNibble = true;
    if (column + row * BytesPerRow + std::int64_t{TopRow} * BytesPerRow > stream_->Size()) {
      return;
    }
    CursorColumn = static_cast<std::uint8_t>(column);
    CursorRow = static_cast<std::uint8_t>(row);
  }
  Paint();
}

void TQorHex::Click() {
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

// ---- Scrolling ----

void TQorHex::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
  wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
  const int lines = std::abs(notches) * QApplication::wheelScrollLines();
  RunHandled([this, notches, lines] {
    for (int line = 0; line < lines; ++line) {
      WMVScroll(notches > 0 ? scLineUp : scLineDown);
    }
  });
  event->accept();
}

void TQorHex::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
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
  if (found == ScrollCodes.end()) {
    return;
  }
  WMVScroll(found->code);
  // The view decides where the thumb goes, not the scroll bar.
  scrollBar_->setSliderPosition(TopRow);
}

void TQorHex::WMVScroll(TScrollCode code) {
  const std::int64_t line = std::int64_t{LineStep} * StepFactor;
  const std::int64_t page = std::int64_t{PageStep} * StepFactor;
  std::int64_t topRow = TopRow;
  switch (code) {
    case scLineUp:
      topRow -= line;
      break;
    case scLineDown:
      topRow += line;
      break;
    case scPageUp:
      topRow -= page;
      break;
    case scPageDown:
      topRow += page;
      break;
    case scPosition:
    case scTrack:
      topRow = scrollBar_->sliderPosition();
      break;
    case scTop:
      topRow = TopRowMin;
      break;
    case scBottom:
      topRow = TopRowMax;
      break;
    default:
      break;
  }
  int scrollPos = static_cast<int>(std::clamp<std::int64_t>(topRow, TopRowMin, TopRowMax));
  DoScroll(code, scrollPos);
  SetTopRow(scrollPos);
  EndClamp();
  Paint();
}

void TQorHex::DoScroll(TScrollCode code, int& scrollPos) {
  if (OnScroll) {
    OnScroll(this, code, scrollPos);
  }
}

void TQorHex::SetTopRow(std::int32_t value) {
  SetScrollParams(value, TopRowMin, TopRowMax);
}

void TQorHex::SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum) {
  if (maximum < minimum || maximum < ScrollPageSize) {
    throw EInvalidOperation("Scrollbar property out of range");
  }
  position = std::clamp(position, minimum, maximum);
  if (TopRowMin != minimum || TopRowMax != maximum) {
    TopRowMin = minimum;
    TopRowMax = maximum;
    SetScrollRange(minimum, maximum);
  }
  if (TopRow != position) {
    TopRow = position;
    scrollBar_->setValue(position);
    Change();
  }
}

void TQorHex::SetScrollRange(std::int32_t minimum, std::int32_t maximum) {
  scrollBar_->setRange(minimum, maximum);
  // As a window's own scroll bar does, it disappears while there is nothing to scroll.
  scrollBar_->setHidden(maximum <= minimum);
}

void TQorHex::GotoOffset(std::int32_t target) {
  CurrentOffset = target;
  if (target < 0 || target > stream_->Size()) {
    CurrentPrompts().Beep();
    return;
  }
  const std::int64_t start = std::int64_t{TopRow} * BytesPerRow;
  std::int32_t topRow = TopRow;
  if (start <= target && target <= start + BytesPerScreen - 1) {
    CursorRow = static_cast<std::uint8_t>((target - start) / BytesPerRow);
  } else {
    topRow = std::min(target / BytesPerRow, TopRowMax);
    CursorRow = static_cast<std::uint8_t>(target / BytesPerRow - topRow);
  }
  CursorColumn = static_cast<std::uint8_t>(target % BytesPerRow);
  SetTopRow(topRow);
  Paint();
}
