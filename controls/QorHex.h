#pragma once

#include <QImage>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ByteChange.h"
#include "CharacterCodec.h"
#include "Colors.h"
#include "HexCursor.h"
#include "HexLayout.h"
#include "HexPainter.h"
#include "HexPositionReport.h"
#include "MemoryStream.h"
#include "TextColumnCodec.h"

class HexViewCommands;
class InspetorWindow;
class TextWindow;
class QKeyEvent;
class QPainter;
class QScrollBar;

// The hex view: sixteen rows of sixteen bytes of a memory stream shown as an offset column, a
// column of hexadecimal cells and a column of characters, with a blinking caret on one byte.
// The user moves the cursor with the keys, the mouse and the scroll bar, overwrites or appends
// bytes, and steps over one instruction with Ctrl+D. Every paint reports the cursor position and
// the disassembly of the instruction at the cursor through OnChangeOffsetPos. Ctrl+G goes to an
// offset, Ctrl+F, F3 and Shift+F3 find bytes or text, Ctrl+L asks the owner for the listing, and
// the right button opens a menu of these with the choice of decoder (HexViewCommands).
// As hex editors do, Shift with the moves or a drag selects bytes, Ctrl+C and Ctrl+V copy and
// paste, Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redoes every change, and Ctrl+I shows the
// data inspector. The character column can read through a translation table or an encoding
// chosen in the menu, remembered for each dump; Ctrl+T shows the text window, "Texto".

enum TQorBorderStyle : std::uint8_t { bsNone, bs3D, bsFlat };
enum TDebugMode : std::uint8_t { dm68K, dmZ80 };

using TNotifyEvent = std::function<void(QObject* sender)>;
using TQorGetOffsetParams = std::function<void(QObject* sender, TQorHexParams& params)>;
using TScrollEvent = std::function<void(QObject* sender, TScrollCode code, int& scrollPos)>;
using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, int x, int y)>;
using TKeyEvent =
    std::function<void(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers shift)>;
using TKeyPressEvent = std::function<void(QObject* sender, char& key)>;

// The widget composes the widget-free parts: HexLayout (where things stand), HexCursor (moves and
// editing on the stream), HexPositionReport (what OnChangeOffsetPos gets) and HexPainter (the
// picture). It adds the events, the scroll bar, the caret blink and the Qt input. Its plain
// fields (TopRow, CharTable, ...) are those of HexViewState.
class TQorHex : public QWidget, public HexViewState {
 public:
  // A view on the program's one cursor and instruction window, shared with every other view.
  explicit TQorHex(QWidget* owner = nullptr);
  // A view on the given cursor and instruction window, which it shares with every view given
  // the same ones; they must outlive it.
  TQorHex(HexCursorState& cursor, InstructionWindow& window, QWidget* owner = nullptr);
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
  // The cursor this view shows and moves.
  const HexCursorState& CursorState() const { return cursorState_; }
  // The bytes selected, if any.
  std::optional<ByteRange> SelectedRange() const { return cursor_.SelectedRange(); }

  // Ctrl+C: the selection, or the byte at the cursor, to the clipboard: as hexadecimal text from
  // the hexadecimal column, as text through the character codec from the character column.
  // Beeps when there is nothing to copy.
  void Copy();
  // Ctrl+V: the clipboard's text written at the cursor as one change, overwriting and growing the
  // stream past its end; the cursor goes past the bytes written. Text the column cannot take
  // (not whole hexadecimal bytes, or a character with no byte) beeps and writes nothing.
  void Paste();
  // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z. The history belongs to the data shown: ResetView and
  // SetFStream clear it.
  void Undo() { history_.undo(); }
  void Redo() { history_.redo(); }
  QUndoStack& History() { return history_; }
  // Writes bytes at the cursor as one change that can be undone, growing the stream past its
  // end; the cursor stays. False, writing nothing, when the data would outgrow the offsets.
  bool WriteAtCursor(std::vector<std::uint8_t> bytes);
  // Whether the data changed since it was shown or last marked saved (an undo back to that
  // state counts as unchanged).
  bool IsModified() const { return !history_.isClean(); }
  void MarkSaved() { history_.setClean(); }
  // Undoes every change since the data was shown and forgets them.
  void DiscardEdits();
  // Forgets the changes, leaving the bytes as they are (the data was replaced).
  void ForgetEdits() { history_.clear(); }

  // How the character column reads as text for copy, paste and the inspector: by default the
  // Windows-1252 characters of CharTable. Replacing it changes all three.
  const CharacterCodec& Codec() const { return *codec_; }
  void SetCharacterCodec(std::unique_ptr<CharacterCodec> codec) {
    codec_ = std::move(codec);
    textColumn_ = nullptr;
  }

  // The character column through game text's codec, a translation table or an encoding, in
  // place of CharTable: its cells (the first character of the token that starts at a byte, a
  // continuation mark on the token's further bytes), typing (each character as the bytes of its
  // shortest entry), copy, paste, the inspector, find and the text window all go through it.
  // nullptr gives CharTable back, as the view was built. Paints.
  void SetTextCodec(std::shared_ptr<const TextCodec> codec);
  const TextCodec* ShownTextCodec() const {
    return textColumn_ != nullptr ? &textColumn_->Codec() : nullptr;
  }
  std::shared_ptr<const TextCodec> SharedTextCodec() const {
    return textColumn_ != nullptr ? textColumn_->SharedCodec() : nullptr;
  }
  // The marks the cells show through a codec; the placeholder of an unknown byte is the user's.
  const CellMarks& TextMarks() const { return textMarks_; }
  void SetTextMarks(CellMarks marks);
  // The texts of the character cells of the bytes first .. first + count - 1 (as far as the data
  // goes), in UTF-8, as the column shows them.
  std::vector<std::string> CharacterCellTexts(std::int64_t first, std::size_t count) const;

  // The dump the data comes from, by its path: the character column's choice is remembered for
  // it and is restored now. An empty path remembers nothing.
  void SetDumpPath(const std::string& path);
  // The commands of the menu and the shortcuts.
  HexViewCommands& Commands() const { return *commands_; }

  // The text window (Ctrl+T), which follows the cursor and the edits.
  TextWindow& Texts() const { return *textWindow_; }
  void ShowTextWindow();

  // The data inspector (Ctrl+I), a window of its own that follows the cursor.
  InspetorWindow& Inspector() const { return *inspector_; }
  void ShowInspector();

  // Properties.
  TQorBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TQorBorderStyle value);
  TDisplayMode DisplayMode() const { return displayMode_; }
  void SetDisplayMode(TDisplayMode value);
  TDebugMode DebugMode() const { return debugMode_; }
  void SetDebugMode(TDebugMode value);
  MemoryStream* FStream() const { return &cursor_.Stream(); }
  // Shows another stream (never null); the view neither owns nor copies it, and the caller
  // calls ResetView once it holds the data to show.
  void SetFStream(MemoryStream* stream) {
    history_.clear();
    cursor_.SetStream(*stream);
  }

  TColor CorColunaImpar() const { return palette_.ColunaImpar; }
  TColor CorColunaPar() const { return palette_.ColunaPar; }
  TColor CorCursor() const { return palette_.Cursor; }
  TColor CorFundoHex() const { return palette_.FundoHex; }
  TColor CorFundoOffset() const { return palette_.FundoOffset; }
  TColor CorFundoTexto() const { return palette_.FundoTexto; }
  TColor CorOffset() const { return palette_.Offset; }
  TColor CorSeparadores() const { return palette_.Separadores; }
  TColor CorTexto() const { return palette_.Texto; }
  void SetCorColunaImpar(TColor value) { SetColor(palette_.ColunaImpar, value); }
  void SetCorColunaPar(TColor value) { SetColor(palette_.ColunaPar, value); }
  void SetCorCursor(TColor value) { SetColor(palette_.Cursor, value); }
  void SetCorFundoHex(TColor value) { SetColor(palette_.FundoHex, value); }
  void SetCorFundoOffset(TColor value) { SetColor(palette_.FundoOffset, value); }
  void SetCorFundoTexto(TColor value) { SetColor(palette_.FundoTexto, value); }
  void SetCorOffset(TColor value) { SetColor(palette_.Offset, value); }
  void SetCorSeparadores(TColor value) { SetColor(palette_.Separadores, value); }
  void SetCorTexto(TColor value) { SetColor(palette_.Texto, value); }

  // Events. OnEnter fires when the view gets the keyboard focus; the key and mouse events fire
  // before the view handles the key or the click, and may change the key.
  TNotifyEvent OnEnter;
  TQorGetOffsetParams OnChangeOffsetPos;
  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;
  TScrollEvent OnScroll;
  // Ctrl+L or the menu's "Listagem": the owner shows the listing of the code at the cursor.
  TNotifyEvent OnListing;
  // The end of ResetView: the view shows other data from its start.
  TNotifyEvent OnResetView;

  // The view's own fields; the plain ones come from HexViewState.
  QImage BackBuffer;
  QTimer BlinkTimer;
  std::uint32_t BlinkInterval = 500;
  bool CaretVisible = true;
  // The decoder each DebugMode selects.
  std::array<TDisassembler, 2> Disassemblers;

  QScrollBar& VerticalScrollBar() const { return *scrollBar_; }
  // The width of the frame that BorderStyle draws around the client area.
  int FrameWidth() const;

  static constexpr int PictureWidth = HexLayout::PictureWidth;
  static constexpr int PictureHeight = HexLayout::PictureHeight;
  static constexpr int RowHeight = HexLayout::RowHeight;
  static constexpr int HexCellWidth = HexLayout::HexCellWidth;
  static constexpr int TextCellWidth = HexLayout::TextCellWidth;
  static constexpr int ScrollBarWidth = 17;

 protected:
  // Hook for the control-changed notification after the top row moved.
  virtual void Change() {}

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetColor(TColor& slot, TColor value);
  void Invalidate();
  void ApplyBorderStyle();
  void PlaceScrollBar();
  QRect ClientRect() const;
  void SetScrollRange(std::int32_t minimum, std::int32_t maximum);
  void ScrollBarAction(int action);
  void ComposePicture();
  void DrawFrame(QPainter& painter);
  TDisassembler SelectedDisassembler() const;
  // Keeps a change in the history and makes it.
  void RecordChange(ByteChange change, std::int64_t cursorAfter, TypedStep step,
                    const char* caption);
  // After an undo, a redo or a paste: the cursor on the offset, a new byte begun, and a paint.
  void ShowChangeAt(std::int64_t offset);
  // A key's characters typed in the character column while it reads through a codec.
  void TypeThroughCodec(const QKeyEvent& event);
  void TypeCodecText(std::string_view utf8);

  TQorBorderStyle borderStyle_ = bsNone;
  TDisplayMode displayMode_ = dmByte;
  TDebugMode debugMode_ = dm68K;
  HexPalette palette_;
  HexCursorState& cursorState_;
  InstructionWindow& instructionWindow_;
  std::unique_ptr<MemoryStream> ownStream_ = std::make_unique<MemoryStream>();
  HexCursor cursor_{*this, cursorState_, *ownStream_};
  HexPainter painter_{CharTable};
  QScrollBar* scrollBar_ = nullptr;
  int wheelRemainder_ = 0;
  // Set by a direct paint whose picture still waits to be shown; a paint the platform asks for
  // without one composes the picture itself.
  bool pictureWaiting_ = false;
  QUndoStack history_;
  std::unique_ptr<CharacterCodec> codec_ = std::make_unique<CharTableCodec>(CharTable);
  // The codec_ the column reads through, when it is game text's; nullptr for CharTable.
  const TextColumnCodec* textColumn_ = nullptr;
  CellMarks textMarks_;
  InspetorWindow* inspector_ = nullptr;
  TextWindow* textWindow_ = nullptr;
  std::unique_ptr<HexViewCommands> commands_;
};
