/*
 * Keeps one byte change and where it leaves the cursor, so QUndoStack can revert it, reapply it,
 * and join a byte's two typed digits into a single step.
 */
#include "HexEditCommand.h"

#include <utility>

HexEditCommand::HexEditCommand(MemoryStream& stream, ByteChange change, std::int64_t cursorAfter,
                               TypedStep step, CursorPlacer placeCursor)
    : stream_(stream),
      change_(std::move(change)),
      cursorAfter_(cursorAfter),
      step_(step),
      placeCursor_(std::move(placeCursor)) {}

void HexEditCommand::undo() {
  change_.Revert(stream_);
  if (placeCursor_) {
    placeCursor_(change_.offset);
  }
}

void HexEditCommand::redo() {
  change_.Apply(stream_);
  // The first redo, run by push, only sets done_; later redos place the cursor.
  if (done_ && placeCursor_) {
    placeCursor_(cursorAfter_);
  }
  done_ = true;
}

bool HexEditCommand::mergeWith(const QUndoCommand* other) {
  const auto* later = static_cast<const HexEditCommand*>(other);
  // Only a second digit at the same offset joins a first digit. The joined step becomes WholeByte,
  // so nothing further merges into it.
  if (step_ != TypedStep::FirstDigit || later->step_ != TypedStep::SecondDigit ||
      later->change_.offset != change_.offset) {
    return false;
  }
  change_.Absorb(later->change_);
  cursorAfter_ = later->cursorAfter_;
  step_ = TypedStep::WholeByte;
  return true;
}
