#pragma once

#include <QElapsedTimer>

class QProgressBar;

// A progress bar that a long load advances once for every cluster, while the event loop waits.
// QProgressBar::setValue works out the bar's look and repaints it at once whenever a pixel of it
// changes; done for every cluster of a large file, that was most of the time of extracting all
// files in the window. The count is kept here and given to the bar once a frame (some 30 times
// a second), and whenever Show is called: after a failure, the bar shows where the work stopped.
class VisibleProgress {
 public:
  VisibleProgress() = default;
  explicit VisibleProgress(QProgressBar* bar) : bar_(bar) {}

  // Sets the range to 0..maximum and the count to 0, and shows it.
  void Start(int maximum);
  // Counts one step; the bar shows it when a frame has passed since it last showed the count.
  void Advance();
  // Sets the count to 0 and shows it.
  void Reset();
  // Gives the bar the count and repaints it now.
  void Show();

  int Count() const { return count_; }

 private:
  QProgressBar* bar_ = nullptr;
  int count_ = 0;
  QElapsedTimer shown_;
};
