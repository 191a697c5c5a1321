#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "HexLayout.h"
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

  std::int64_t Offset() const;

  // Back to the start of the data after the stream was refilled: the last top row from the size,
  // top row 0, the cursor on offset 0 and a new byte begun. The column is kept.
  void Reset();

  // A key down: a navigation key moves the cursor or scrolls and begins a new byte; then, for any
  // key, the end clamp.
  void KeyDown(std::uint16_t key);
  // The move of a navigation key; false for any other key.
  bool MoveByKey(std::uint16_t key);
  // Brings a cursor past the data back to the append position (the offset equal to the size).
  void EndClamp();

  // A character typed (Ctrl+D aside): a hexadecimal digit in the hexadecimal column, any character
  // of CharTable in the character column, written at the cursor; a whole byte entered moves the
  // cursor on. False when the character is refused: nothing is written and nothing moves.
  bool TypeCharacter(char key);

  // A mouse button down at a point of the picture: a point on the cells chooses the column and
  // begins a new byte, and the cursor goes to the cell unless that lies past the append position.
  // False in that last case, when the view shows nothing new.
  bool MouseDown(int x, int y);

  // The top row a scroll-bar action asks for, within the range; trackPosition is where the
  // scroll bar's thumb stands.
  std::int32_t ScrollTarget(TScrollCode code, std::int32_t trackPosition) const;
  // Shows the screen from topRow on and clamps the cursor to the data.
  void ScrollTo(std::int32_t topRow);
  void SetTopRow(std::int32_t value);
  void SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum);

  // Puts the cursor on the offset, scrolling only when it is off the screen; CurrentOffset takes
  // the target in any case. False, with the cursor kept, for a target past the append position.
  bool GotoOffset(std::int32_t target);

 private:
  void MoveLeft();
  void MoveUp();
  void MoveRight();
  void MoveDown();
  void GrowScrollRange();
  bool WriteTextCharacter(char key);
  bool WriteHexDigit(char key);
  void AdvanceCursor();

  HexViewState& state_;
  HexCursorState& cursor_;
  MemoryStream* stream_;
};
