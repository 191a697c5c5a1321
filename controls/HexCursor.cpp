/*
 * Moves the hex view's cursor and scroll position in answer to keys, typing, the mouse, the scroll
 * bar and go-to requests. The byte under the cursor lies TopRow rows in, plus the cursor's row and
 * column on the screen. state_ holds the scroll range, the layout and the character table; cursor_
 * holds the on-screen cell and the nibble; selection_ holds the anchor. Every change of top row or
 * range passes through SetScrollParams, which clamps the values and reports changes. EndClamp
 * pulls the cursor back to the append position after moves and scrolls.
 */
#include "HexCursor.h"

#include <algorithm>

#include "QorSysLib.h"

namespace {

constexpr int BytesPerRow = HexLayout::BytesPerRow;
constexpr int RowsPerScreen = HexLayout::RowsPerScreen;
constexpr int BytesPerScreen = HexLayout::BytesPerScreen;
constexpr int LastRow = HexLayout::LastRow;
constexpr int LastColumn = HexLayout::LastColumn;

}  // namespace

// One function-local state, shared by every caller.
HexCursorState& SharedCursor() {
  static HexCursorState cursor;
  return cursor;
}

std::int64_t HexCursor::Offset() const {
  // With TopRow 3, cursor row 2 and column 5, the offset is 5 * BytesPerRow + 5.
  return std::int64_t{state_.TopRow} * BytesPerRow + cursor_.CursorRow * BytesPerRow +
         cursor_.CursorColumn;
}

void HexCursor::Reset() {
  const std::int64_t size = stream_->Size();
  // size / BytesPerRow is the row that holds the append position. Subtracting LastRow puts that
  // row on the screen's last line. A stream smaller than one screen never scrolls.
  state_.TopRowMax =
      size < BytesPerScreen ? 0 : static_cast<std::int32_t>(size / BytesPerRow - LastRow);
  state_.TopRow = 0;
  cursor_.HighNibble = true;
  cursor_.CursorRow = 0;
  cursor_.CursorColumn = 0;
  selection_.Clear();
}

std::optional<ByteRange> HexCursor::SelectedRange() const {
  return selection_.Range(Offset(), stream_->Size());
}

void HexCursor::FitScrollRange() {
  const std::int64_t size = stream_->Size();
  const auto topRowMax =
      size < BytesPerScreen ? 0 : static_cast<std::int32_t>(size / BytesPerRow - LastRow);
  // The current top row stays unless the new maximum lies below it.
  SetScrollParams(std::min(state_.TopRow, topRowMax), state_.TopRowMin, topRowMax);
}

// ---- Keys ----

void HexCursor::KeyDown(std::uint16_t key, bool extendSelection) {
  // The selection anchor is the cursor's offset before the move, capped at the size.
  const std::int64_t before = Offset();
  if (MoveByKey(key)) {
    cursor_.HighNibble = true;
    if (extendSelection) {
      selection_.ExtendFrom(std::min(before, stream_->Size()));
    } else {
      selection_.Clear();
    }
  }
  // EndClamp runs after every key, including keys that MoveByKey does not handle.
  EndClamp();
}

bool HexCursor::MoveByKey(std::uint16_t key) {
  switch (key) {
    case VK_PRIOR:
      // Page keys move only the top row. The cursor keeps its cell on the screen.
      SetTopRow(std::max(state_.TopRow - RowsPerScreen, state_.TopRowMin));
      return true;
    case VK_NEXT:
      SetTopRow(std::min(state_.TopRow + RowsPerScreen, state_.TopRowMax));
      return true;
    case VK_END:
      if (state_.TopRow != state_.TopRowMax) {
        SetTopRow(state_.TopRowMax);
      }
      return true;
    case VK_HOME:
      if (state_.TopRow != 0) {
        SetTopRow(state_.TopRowMin);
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

void HexCursor::MoveLeft() {
  if (cursor_.CursorColumn > 0) {
    --cursor_.CursorColumn;
  } else if (cursor_.CursorRow > 0) {
    cursor_.CursorColumn = LastColumn;
    --cursor_.CursorRow;
  } else if (state_.TopRow != 0) {
    cursor_.CursorColumn = LastColumn;
    SetTopRow(state_.TopRow - 1);
  }
}

void HexCursor::MoveUp() {
  if (cursor_.CursorRow > 0) {
    --cursor_.CursorRow;
  } else if (state_.TopRow != state_.TopRowMin) {
    SetTopRow(state_.TopRow - 1);
  }
}

void HexCursor::MoveRight() {
  if (cursor_.CursorColumn < LastColumn) {
    ++cursor_.CursorColumn;
  } else if (cursor_.CursorRow < LastRow) {
    cursor_.CursorColumn = 0;
    ++cursor_.CursorRow;
  } else if (state_.TopRow != state_.TopRowMax) {
    SetTopRow(state_.TopRow + 1);
    cursor_.CursorColumn = 0;
  }
}

void HexCursor::MoveDown() {
  if (cursor_.CursorRow < LastRow) {
    ++cursor_.CursorRow;
  } else if (state_.TopRow != state_.TopRowMax) {
    SetTopRow(state_.TopRow + 1);
  }
}

void HexCursor::EndClamp() {
  const std::int64_t size = stream_->Size();
  // An empty stream puts the cursor in the first cell.
  if (size == 0) {
    cursor_.CursorRow = 0;
    cursor_.CursorColumn = 0;
    return;
  }
  // Back to the append position; never above the first byte of the screen, should the top row
  // lie past the data.
  while (Offset() > size && (cursor_.CursorRow > 0 || cursor_.CursorColumn > 0)) {
    // Steps back one byte at a time, wrapping from column 0 to the end of the row above.
    if (cursor_.CursorColumn == 0) {
      cursor_.CursorColumn = BytesPerRow;
      --cursor_.CursorRow;
    }
    --cursor_.CursorColumn;
  }
}

// ---- Typing ----

bool HexCursor::TypeCharacter(char key) {
  // This runs before the write, because the write seeks the stream and the position
  // GrowScrollRange reads would be lost.
  GrowScrollRange();
  const bool accepted = cursor_.InTextColumn ? WriteTextCharacter(key) : WriteHexDigit(key);
  if (!accepted) {
    return false;
  }
  selection_.Clear();
  // After a first hex digit the cursor stays on the byte for the second digit. A second digit,
  // which sets HighNibble again, or a text character moves it on.
  if (cursor_.HighNibble || cursor_.InTextColumn) {
    AdvanceCursor();
  }
  return true;
}

// Lets the advance after a byte appended in the last cell of the last screen scroll onto the new
// row. The scroll bar's own range is not told.
void HexCursor::GrowScrollRange() {
  // Only a keystroke that completes a byte can grow the range: a second hex digit or a text
  // character.
  if (cursor_.HighNibble && !cursor_.InTextColumn) {
    return;
  }
  // The position the last paint left: the cursor offset + 16, or the size if smaller.
  const std::int64_t position = stream_->Position();
  const std::int64_t lastScreenEnd = std::int64_t{state_.TopRowMax} * BytesPerRow + BytesPerScreen;
  if (position == lastScreenEnd || (cursor_.InTextColumn && position == lastScreenEnd - 1)) {
    ++state_.TopRowMax;
  }
}

bool HexCursor::WriteTextCharacter(char key) {
  const auto& table = state_.CharTable;
  // The byte is the first table index whose entry is the typed character. A character that no
  // entry names is refused.
  const auto found = std::find(table.begin(), table.end(), static_cast<std::uint8_t>(key));
  if (found == table.end()) {
    return false;
  }
  Store(Offset(), static_cast<std::uint8_t>(found - table.begin()), TypedStep::WholeByte);
  return true;
}

bool HexCursor::WriteHexDigit(char key) {
  const int digit = HexDigitValue(key);
  if (digit < 0) {
    return false;
  }
  const std::int64_t offset = Offset();
  // At the append position there is no byte yet: the nibble the digit leaves is zero.
  std::uint8_t byte = 0;
  stream_->Seek(offset);
  stream_->Read(&byte, 1);
  const TypedStep step = cursor_.HighNibble ? TypedStep::FirstDigit : TypedStep::SecondDigit;
  if (cursor_.HighNibble) {
    // With byte 0x3A and digit 7, the high nibble gives 7 * 16 + 10 = 0x7A. As the low nibble, the
    // digit gives 0x37.
    byte = static_cast<std::uint8_t>(digit * 16 + byte % 16);
    cursor_.HighNibble = false;
  } else {
    byte = static_cast<std::uint8_t>((byte & 0xF0) + digit);
    cursor_.HighNibble = true;
  }
  Store(offset, byte, step);
  return true;
}

void HexCursor::Store(std::int64_t offset, std::uint8_t value, TypedStep step) {
  // When WriteTyped is set, it takes the write and is told whether the byte is whole or which
  // digit was typed. Otherwise the byte goes straight to the stream.
  if (WriteTyped) {
    WriteTyped(offset, value, step);
    return;
  }
  stream_->Seek(offset);
  stream_->Write(&value, 1);
}

void HexCursor::AdvanceCursor() {
  // In the screen's last cell, the view scrolls down one row and the modulo below wraps the column
  // to 0.
  if (cursor_.CursorRow == LastRow && cursor_.CursorColumn == LastColumn) {
    SetTopRow(state_.TopRow + 1);
  } else if (cursor_.CursorColumn == LastColumn) {
    ++cursor_.CursorRow;
  }
  cursor_.CursorColumn = (cursor_.CursorColumn + 1) % BytesPerRow;
}

// ---- Mouse ----

bool HexCursor::MouseDown(int x, int y, bool extendSelection) {
  const std::optional<HexCellHit> hit = state_.Layout().CellAt(x, y);
  if (!hit) {
    // A click outside every cell changes nothing and reports true.
    return true;
  }
  cursor_.InTextColumn = hit->inTextColumn;
  cursor_.HighNibble = true;
  const std::int64_t before = Offset();
  const std::int64_t offset =
      hit->column + hit->row * BytesPerRow + std::int64_t{state_.TopRow} * BytesPerRow;
  if (extendSelection) {
    selection_.ExtendFrom(std::min(before, stream_->Size()));
  } else {
    selection_.Clear();
  }
  // A click past the append position leaves the cursor where it is and returns false. A later drag
  // then anchors at the old cursor.
  if (offset > stream_->Size()) {
    dragOrigin_ = before;
    return false;
  }
  cursor_.CursorColumn = static_cast<std::uint8_t>(hit->column);
  cursor_.CursorRow = static_cast<std::uint8_t>(hit->row);
  dragOrigin_ = offset;
  return true;
}

bool HexCursor::DragTo(int x, int y) {
  const std::optional<HexCellHit> hit = state_.Layout().CellAt(x, y);
  if (!hit) {
    return false;
  }
  const std::int64_t screenStart = std::int64_t{state_.TopRow} * BytesPerRow;
  const std::int64_t offset =
      std::min(screenStart + hit->row * BytesPerRow + hit->column, stream_->Size());
  // The cap at the size can put the offset above the screen when the top row lies past the data.
  // Such a move, or one to the same cell, is ignored.
  if (offset == Offset() || offset < screenStart) {
    return false;
  }
  selection_.ExtendFrom(dragOrigin_);
  cursor_.HighNibble = true;
  PlaceOnScreen(offset);
  return true;
}

void HexCursor::PlaceOnScreen(std::int64_t offset) {
  const std::int64_t fromTop = offset - std::int64_t{state_.TopRow} * BytesPerRow;
  cursor_.CursorRow = static_cast<std::uint8_t>(fromTop / BytesPerRow);
  cursor_.CursorColumn = static_cast<std::uint8_t>(fromTop % BytesPerRow);
}

// ---- Scrolling ----

std::int32_t HexCursor::ScrollTarget(TScrollCode code, std::int32_t trackPosition) const {
  // Steps are LineStep or PageStep times StepFactor rows. The sum is taken in 64 bits and clamped,
  // so a large step cannot wrap an int32.
  const std::int64_t line = std::int64_t{state_.LineStep} * state_.StepFactor;
  const std::int64_t page = std::int64_t{state_.PageStep} * state_.StepFactor;
  std::int64_t topRow = state_.TopRow;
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
      topRow = trackPosition;
      break;
    case scTop:
      topRow = state_.TopRowMin;
      break;
    case scBottom:
      topRow = state_.TopRowMax;
      break;
    default:
      break;
  }
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(topRow, state_.TopRowMin, state_.TopRowMax));
}

void HexCursor::ScrollTo(std::int32_t topRow) {
  SetTopRow(topRow);
  // After a scroll, the cursor may stand past the data, so it is pulled back.
  EndClamp();
}

void HexCursor::SetTopRow(std::int32_t value) {
  SetScrollParams(value, state_.TopRowMin, state_.TopRowMax);
}

void HexCursor::SetScrollParams(std::int32_t position, std::int32_t minimum, std::int32_t maximum) {
  // Throws when the maximum is below the minimum or below ScrollPageSize.
  if (maximum < minimum || maximum < state_.ScrollPageSize) {
    throw EInvalidOperation("Scrollbar property out of range");
  }
  position = std::clamp(position, minimum, maximum);
  // Callbacks fire only on a real change. The range is set before the position, so OnRangeChanged
  // comes first.
  if (state_.TopRowMin != minimum || state_.TopRowMax != maximum) {
    state_.TopRowMin = minimum;
    state_.TopRowMax = maximum;
    if (OnRangeChanged) {
      OnRangeChanged(minimum, maximum);
    }
  }
  if (state_.TopRow != position) {
    state_.TopRow = position;
    if (OnTopRowChanged) {
      OnTopRowChanged(position);
    }
  }
}

// ---- GotoOffset ----

bool HexCursor::GotoOffset(std::int32_t target) {
  // CurrentOffset is stored even when the target is refused.
  state_.CurrentOffset = target;
  if (target < 0 || target > stream_->Size()) {
    return false;
  }
  const std::int64_t start = std::int64_t{state_.TopRow} * BytesPerRow;
  std::int32_t topRow = state_.TopRow;
  // A target on the current screen moves only the cursor. Otherwise the top row becomes the
  // target's row, limited to TopRowMax. With a target in row 500 and TopRowMax 490, the top row is
  // 490 and the cursor row is 10.
  if (start <= target && target <= start + BytesPerScreen - 1) {
    cursor_.CursorRow = static_cast<std::uint8_t>((target - start) / BytesPerRow);
  } else {
    topRow = std::min(target / BytesPerRow, state_.TopRowMax);
    cursor_.CursorRow = static_cast<std::uint8_t>(target / BytesPerRow - topRow);
  }
  cursor_.CursorColumn = static_cast<std::uint8_t>(target % BytesPerRow);
  SetTopRow(topRow);
  selection_.Clear();
  return true;
}
