#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Colors.h"
#include "MemoryStream.h"

class QScrollBar;

// The hex view: sixteen rows of sixteen bytes of a memory stream shown as an offset column, a
// column of hexadecimal cells and a column of characters, with a blinking caret on one byte.
// The user moves the cursor with the keys, the mouse and the scroll bar, overwrites or appends
// bytes, and steps over one instruction with Ctrl+D. Every paint reports the cursor position and
// the disassembly of the instruction at the cursor through OnChangeOffsetPos.

enum TDisplayMode : std::uint8_t { dmByte, dmWord, dmDWord, dmQWord, dm16Bytes };
enum TQorBorderStyle : std::uint8_t { bsNone, bs3D, bsFlat };
enum TDebugMode : std::uint8_t { dm68K, dmZ80 };

// Scroll-bar codes handed to WMVScroll and OnScroll.
enum TScrollCode : std::uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

// Virtual-key codes of the keys the view moves with.
enum VirtualKey : std::uint16_t {
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28
};

// What a paint reports about the cursor position.
struct TQorHexParams {
  std::int64_t Offset = 0;
  std::int64_t TargetAddress = 0;
  std::int64_t Value = 0;
  std::string BinaryText;
  std::string Disassembly;
};

// Raised when scroll parameters are inconsistent.
class EInvalidOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TQorGetOffsetParams = std::function<void(QObject* sender, TQorHexParams& params)>;
using TScrollEvent = std::function<void(QObject* sender, TScrollCode code, int& scrollPos)>;
using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, int x, int y)>;
using TKeyEvent =
    std::function<void(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers shift)>;
using TKeyPressEvent = std::function<void(QObject* sender, char& key)>;

// A decoder of the instruction held in InstructionBytes (Disassemble68K, DisassembleZ80).
using TDisassembler = void (*)(std::int32_t position, std::string& text);

// The cursor, one for the whole program and shared by every view.
extern std::uint8_t CursorRow;
extern std::uint8_t CursorColumn;
extern bool HighNibble;
extern bool InTextColumn;

class TQorHex : public QWidget {
 public:
  explicit TQorHex(QWidget* owner = nullptr);
  ~TQorHex() override;
  TQorHex(const TQorHex&) = delete;
  TQorHex& operator=(const TQorHex&) = delete;

  // Puts the view back on the start of the data after the stream was refilled, and paints.
  // False if anything failed on the way. The stream is left where the paint left it.
  bool ResetView();
  // Composes the picture, reports the position and shows the picture.
  void Paint();
  void Repaint() { Paint(); }

  // Navigation, editing and scrolling; the Qt event handlers end here.
  virtual void KeyDown(std::uint16_t& key, Qt::KeyboardModifiers shift);
  virtual void KeyPress(char& key);
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void Click();
  void WMVScroll(TScrollCode code);
  void DoScroll(TScrollCode code, int& scrollPos);
  void SetTopRow(std::int32_t value);
  void SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum);
  void GotoOffset(std::int32_t target);
  void DoChangeOffsetPos(QObject* sender, TQorHexParams& params);
  // The caret blink: flips the caret and paints.
  void Blink();

  // The cursor's byte offset in the stream.
  std::int64_t CursorOffset() const;

  // Properties.
  TQorBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TQorBorderStyle value);
  TDisplayMode DisplayMode() const { return displayMode_; }
  void SetDisplayMode(TDisplayMode value);
  TDebugMode DebugMode() const { return debugMode_; }
  void SetDebugMode(TDebugMode value);
  MemoryStream* FStream() const { return stream_; }
  // Shows another stream (never null); the view neither owns nor copies it, and the caller
  // calls ResetView once it holds the data to show.
  void SetFStream(MemoryStream* stream) { stream_ = stream; }

  TColor CorColunaImpar() const { return colors_[ColunaImpar]; }
  TColor CorColunaPar() const { return colors_[ColunaPar]; }
  TColor CorCursor() const { return colors_[Cursor]; }
  TColor CorFundoHex() const { return colors_[FundoHex]; }
  TColor CorFundoOffset() const { return colors_[FundoOffset]; }
  TColor CorFundoTexto() const { return colors_[FundoTexto]; }
  TColor CorOffset() const { return colors_[Offset]; }
  TColor CorSeparadores() const { return colors_[Separadores]; }
  TColor CorTexto() const { return colors_[Texto]; }
  void SetCorColunaImpar(TColor value) { SetColor(ColunaImpar, value); }
  void SetCorColunaPar(TColor value) { SetColor(ColunaPar, value); }
  void SetCorCursor(TColor value) { SetColor(Cursor, value); }
  void SetCorFundoHex(TColor value) { SetColor(FundoHex, value); }
  void SetCorFundoOffset(TColor value) { SetColor(FundoOffset, value); }
  void SetCorFundoTexto(TColor value) { SetColor(FundoTexto, value); }
  void SetCorOffset(TColor value) { SetColor(Offset, value); }
  void SetCorSeparadores(TColor value) { SetColor(Separadores, value); }
  void SetCorTexto(TColor value) { SetColor(Texto, value); }

  // Events. OnEnter fires when the view gets the keyboard focus; the key and mouse events fire
  // before the view handles the key or the click, and may change the key.
  TNotifyEvent OnEnter;
  TQorGetOffsetParams OnChangeOffsetPos;
  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;
  TScrollEvent OnScroll;

  // The view's fields. The top rows and the offsets follow the routines above; CharTable is
  // fixed once the view is built (the character cells are prepared from it then).
  std::array<std::uint8_t, 256> CharTable{};
  std::int32_t CurrentOffset = 0;
  std::uint16_t OffsetLeft = 4;
  std::uint16_t HexLeft = 78;
  std::uint16_t TextLeft = 370;
  std::int32_t TopRowMin = 0;
  std::int32_t TopRowMax = 0;
  std::int32_t ScrollPageSize = 0;
  std::uint16_t LineStep = 1;
  std::uint16_t PageStep = 1;
  std::int32_t StepFactor = 1;
  std::int32_t TopRow = 0;
  QImage BackBuffer;
  QTimer BlinkTimer;
  std::uint32_t BlinkInterval = 500;
  bool CaretVisible = true;
  // The decoder each DebugMode selects.
  std::array<TDisassembler, 2> Disassemblers;

  QScrollBar& VerticalScrollBar() const { return *scrollBar_; }
  // The width of the frame that BorderStyle draws around the client area.
  int FrameWidth() const;

  static constexpr int PictureWidth = 550;
  static constexpr int PictureHeight = 272;
  static constexpr int RowHeight = 17;
  static constexpr int HexCellWidth = 18;
  static constexpr int TextCellWidth = 10;
  static constexpr int ScrollBarWidth = 17;

 protected:
  // Hook for the control-changed notification after the top row moved.
  virtual void Change() {}

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum ColorIndex {
    ColunaImpar,
    ColunaPar,
    Cursor,
    FundoHex,
    FundoOffset,
    FundoTexto,
    Offset,
    Separadores,
    Texto,
    ColorCount
  };

  void SetColor(ColorIndex index, TColor value);
  void Invalidate();
  void ApplyBorderStyle();
  void PlaceScrollBar();
  QRect ClientRect() const;
  void PrepareTexts();
  void SetScrollRange(std::int32_t minimum, std::int32_t maximum);
  void ScrollBarAction(int action);

  void ComposePicture();
  void DrawBackgrounds(QPainter& painter);
  void DrawRows(QPainter& painter);
  void DrawCursorMarks(QPainter& painter);
  void DrawText(QPainter& painter, int x, int y, const QString& text, TColor font, TColor brush);
  void DrawFrame(QPainter& painter);
  void ReportPosition();
  TColor HexCellColor(int column) const;
  TDisassembler SelectedDisassembler() const;

  void EndClamp();
  bool MoveByKey(std::uint16_t key);
  void MoveLeft();
  void MoveUp();
  void MoveRight();
  void MoveDown();
  void StepOverInstruction();
  void TypeCharacter(char key);
  void GrowScrollRange();
  bool WriteTextCharacter(char key);
  bool WriteHexDigit(char key);
  void AdvanceCursor();

  TQorBorderStyle borderStyle_ = bsNone;
  TDisplayMode displayMode_ = dmByte;
  TDebugMode debugMode_ = dm68K;
  std::array<TColor, ColorCount> colors_{};
  std::unique_ptr<MemoryStream> ownStream_;
  MemoryStream* stream_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QFont pictureFont_;
  // Text placement in a row and cell, from the picture font's metrics.
  int textAscent_ = 0;
  int labelTop_ = 0;
  int hexTextLeft_ = 0;
  // The texts of the hexadecimal and character cells, by byte value.
  std::array<QString, 256> hexTexts_;
  std::array<QString, 256> characterTexts_;
  int wheelRemainder_ = 0;
  // Set by a direct paint whose picture still waits to be shown; a paint the platform asks for
  // without one composes the picture itself.
  bool pictureWaiting_ = false;
};
