#pragma once

#include <cstdint>
#include <optional>

// The bytes from first to last, both included.
struct ByteRange {
  std::int64_t first = 0;
  std::int64_t last = 0;

  std::int64_t Length() const { return last - first + 1; }
  bool Contains(std::int64_t offset) const { return first <= offset && offset <= last; }
  bool operator==(const ByteRange&) const = default;
};

// A selection of the hex view's bytes, apart from any widget. It runs from the byte where it
// started (its anchor) to the byte under the cursor, both included, whichever comes first: a
// click on offset k, then Shift+Right three times, selects the four bytes k to k + 3.
class HexSelection {
 public:
  bool Active() const { return anchor_.has_value(); }
  std::optional<std::int64_t> Anchor() const { return anchor_; }

  // Before a move that extends the selection: anchors it on the offset the cursor leaves, unless
  // it is anchored already.
  void ExtendFrom(std::int64_t offset) {
    if (!anchor_) {
      anchor_ = offset;
    }
  }
  void Clear() { anchor_.reset(); }

  // The bytes selected while the cursor stands on cursorOffset, in data of size bytes. A cursor
  // on the append position selects up to the last byte; nothing is selected when no byte lies in
  // the range (no anchor, or anchor and cursor both on the append position).
  std::optional<ByteRange> Range(std::int64_t cursorOffset, std::int64_t size) const;

 private:
  std::optional<std::int64_t> anchor_;
};

// The bytes a copy takes: the selection, or else the byte at the cursor. Nothing on the append
// position without a selection.
std::optional<ByteRange> CopyRange(const HexSelection& selection, std::int64_t cursorOffset,
                                   std::int64_t size);
