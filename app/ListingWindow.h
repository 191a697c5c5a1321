#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "QorHex.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The listing: a separate window, neither modal nor editable, that lists the instructions from
// the hex view's cursor on, decoded as the view's DebugMode selects, in the lines md4fw disasm
// writes. Its header shows the position report of the view's cursor as it moves. A double-click
// on a line puts the view's cursor on that instruction; the listing follows when the view shows
// other data or another decoder, and the button lists again from the cursor.
class ListingWindow : public QWidget {
 public:
  static constexpr int InstructionCount = 2000;

  ListingWindow(TQorHex& view, QWidget* owner);

  // Shows the window, listing from the cursor, and brings it to the front.
  void ShowFromCursor();
  // Lists again from the view's cursor.
  void ListFromCursor();
  // Shows a position report of the view in the header; while the window is closed it does
  // nothing at all.
  void ShowPositionReport(const TQorHexParams& params);
  // The view shows other data: an open window lists it from the cursor once the program is
  // idle, so that a run of loads (extracting every file) lists only the last.
  void FollowNewData();

  // Where the listing starts, with which decoder, and where each line's instruction lies.
  std::int64_t ListedFrom() const { return listedFrom_; }
  TDebugMode ListedMode() const { return listedMode_; }
  const std::vector<std::int64_t>& LineOffsets() const { return lineOffsets_; }
  // Puts the view's cursor on the instruction of a line (from 0), as a double-click does.
  void GoToLine(int line);

  QLabel* Header;
  QPlainTextEdit* Lines;
  QPushButton* RefreshButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ListFrom(std::int64_t offset);
  void ListLater(std::int64_t offset);

  TQorHex& view_;
  std::int64_t listedFrom_ = 0;
  TDebugMode listedMode_ = dm68K;
  std::vector<std::int64_t> lineOffsets_;
  // The listing waiting for the program to be idle, and where it starts.
  QTimer pendingListing_;
  std::int64_t pendingFrom_ = 0;
};
