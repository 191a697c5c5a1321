#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "HexLayout.h"
#include "HexSelection.h"
#include "MemoryStream.h"

// The hex view's cursor and editing, apart from any widget: the moves of the navigation keys, the
// end clamp, the scroll arithmetic, clicks on the cells, GotoOffset and the typing of bytes in
// either column. The view paints after each of these; nothing here paints, beeps or fires events.

// Where the cursor stands on the screen and what the next key types. Its byte offset in the
// stream is TopRow * 16 + CursorRow * 16 + CursorColumn. The program keeps one (SharedCursor),
// shared by every view: a second view shows and moves the same cursor.
struct HexCursorState {
  std::uint8_t CursorRow = 0;
  std::uint8_t CursorColumn = 0;
  // The next hexadecimal digit typed replaces the high nibble.
  bool HighNibble = true;
  bool InTextColumn = false;
};

// The program's one cursor.
HexCursorState& SharedCursor();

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

// What a typed key writes: a whole byte (a character), or the first or the second hexadecimal
// digit of one. The two digits of a byte are one change to undo.
enum class TypedStep : std::uint8_t { WholeByte, FirstDigit, SecondDigit };

// Raised when scroll parameters are inconsistent.
class EInvalidOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The view's plain fields. The top rows and the offsets follow the routines of HexCursor;
// CharTable is fixed once the view is built (the character cells are prepared from it then).
struct HexViewState {
  std::array<std::uint8_t, 256> CharTable = IdentityTable();
  // The cursor's byte offset as of the last paint; instruction stepping starts from it.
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
  // The row (16-byte line of the stream) shown at the top; also the scroll-bar position.
  std::int32_t TopRow = 0;

  HexLayout Layout() const { return {OffsetLeft, HexLeft, TextLeft}; }

  static constexpr std::array<std::uint8_t, 256> IdentityTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = static_cast<std::uint8_t>(i);
    }
    return table;
  }
};

class HexCursor {
 public:
  HexCursor(HexViewState& state, HexCursorState& cursor, MemoryStream& stream)
      : state_(state), cursor_(cursor), stream_(&stream) {}

  MemoryStream& Stream() const { return *stream_; }
  // Works on another stream from now on; the cursor neither owns nor copies it.
  void SetStream(MemoryStream& stream) { stream_ = &stream; }

  // Told when SetScrollParams changes the top row's range, and when it moves the top row, so a
  // scroll bar can follow.
  std::function<void(std::int32_t minimum, std::int32_t maximum)> OnRangeChanged;
  std::function<void(std::int32_t topRow)> OnTopRowChanged;
  // Where a typed byte goes; unset, straight into the stream. The view sets it to keep each
  // typed byte as a change it can undo; the writer must put value at offset.
  std::function<void(std::int64_t offset, std::uint8_t value, TypedStep step)> WriteTyped;

  std::int64_t Offset() const;

  // Back to the start of the data after the stream was refilled: the last top row from the size,
  // top row 0, the cursor on offset 0 and a new byte begun. The column is kept.
  void Reset();

  // A key down: a navigation key moves the cursor or scrolls and begins a new byte, extending the
  // selection from where the cursor stood when extendSelection is set (Shift) and clearing it
  // otherwise; then, for any key, the end clamp.
  void KeyDown(std::uint16_t key, bool extendSelection = false);
  // The move of a navigation key; false for any other key.
  bool MoveByKey(std::uint16_t key);
  // Brings a cursor past the data back to the append position (the offset equal to the size).
  void EndClamp();

  // A character typed (Ctrl+D aside): a hexadecimal digit in the hexadecimal column, any character
  // of CharTable in the character column, written at the cursor; a whole byte entered moves the
  // cursor on and the selection goes. False when the character is refused: nothing is written and
  // nothing moves.
  bool TypeCharacter(char key);

  // A mouse button down at a point of the picture: a point on the cells chooses the column and
  // begins a new byte, and the cursor goes to the cell unless that lies past the append position.
  // False in that last case, when the view shows nothing new. extendSelection (Shift) extends the
  // selection to the cell; otherwise the selection goes, and a drag selects from the cell.
  bool MouseDown(int x, int y, bool extendSelection = false);
  // The left button dragged to a point: the cursor follows onto the cell under it (the append
  // position for a cell past the data) and the selection runs from where the drag began. False
  // when the cursor stays where it is.
  bool DragTo(int x, int y);

  // The selection, and the bytes it holds in the data as it is now.
  HexSelection& Selection() { return selection_; }
  const HexSelection& Selection() const { return selection_; }
  std::optional<ByteRange> SelectedRange() const;

  // After a change of the stream's size other than typing (a paste, an undo): the top rows reach
  // the data's end again, and the top row stays within them.
  void FitScrollRange();

  // The top row a scroll-bar action asks for, within the range; trackPosition is where the
  // scroll bar's thumb stands.
  std::int32_t ScrollTarget(TScrollCode code, std::int32_t trackPosition) const;
  // Shows the screen from topRow on and clamps the cursor to the data.
  void ScrollTo(std::int32_t topRow);
  void SetTopRow(std::int32_t value);
  void SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum);

  // Puts the cursor on the offset, scrolling only when it is off the screen, and clears the
  // selection; CurrentOffset takes the target in any case. False, with the cursor and the
  // selection kept, for a target past the append position.
  bool GotoOffset(std::int32_t target);

 private:
  void MoveLeft();
  void MoveUp();
  void MoveRight();
  void MoveDown();
  void GrowScrollRange();
  bool WriteTextCharacter(char key);
  bool WriteHexDigit(char key);
  void Store(std::int64_t offset, std::uint8_t value, TypedStep step);
  void AdvanceCursor();
  // Puts the cursor on an offset of the screen shown.
  void PlaceOnScreen(std::int64_t offset);

  HexViewState& state_;
  HexCursorState& cursor_;
  MemoryStream* stream_;
  HexSelection selection_;
  // The byte the last click put the cursor on: where a drag's selection starts.
  std::int64_t dragOrigin_ = 0;
};
