#pragma once

#include <QUndoCommand>
#include <cstdint>
#include <functional>

#include "ByteChange.h"
#include "HexCursor.h"
#include "MemoryStream.h"

// One step of the hex view's undo history: a byte typed (its two hexadecimal digits together),
// a paste, or a value written from the inspector. Undo puts the bytes back and the cursor where
// the change was; redo writes them again and puts the cursor where the change left it.
class HexEditCommand final : public QUndoCommand {
 public:
  // Puts the view's cursor on an offset after an undo or a redo.
  using CursorPlacer = std::function<void(std::int64_t offset)>;

  // The change is made by the first redo, which QUndoStack::push runs; that one leaves the
  // cursor to whoever made the change. cursorAfter is where the change leaves the cursor.
  HexEditCommand(MemoryStream& stream, ByteChange change, std::int64_t cursorAfter, TypedStep step,
                 CursorPlacer placeCursor);

  void undo() override;
  void redo() override;
  int id() const override { return 1; }
  // The second digit of a byte joins the step of its first digit.
  bool mergeWith(const QUndoCommand* other) override;

  const ByteChange& Change() const { return change_; }

 private:
  MemoryStream& stream_;
  ByteChange change_;
  std::int64_t cursorAfter_;
  TypedStep step_;
  CursorPlacer placeCursor_;
  bool done_ = false;
};
