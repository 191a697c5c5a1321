/*
 * Keeps the count here and gives it to the bar at most once a frame, except on Start, Reset and
 * Show.
 */
#include "VisibleProgress.h"

#include <QProgressBar>

namespace {

constexpr int kFrameMilliseconds = 33;

}  // namespace

void VisibleProgress::Start(int maximum) {
  bar_->setRange(0, maximum);
  count_ = 0;
  Show();
}

void VisibleProgress::Advance() {
  ++count_;
  // An invalid timer means nothing was shown yet.
  if (!shown_.isValid() || shown_.hasExpired(kFrameMilliseconds)) {
    Show();
  }
}

void VisibleProgress::Reset() {
  count_ = 0;
  Show();
}

void VisibleProgress::Show() {
  bar_->setValue(count_);
  bar_->repaint();
  shown_.start();
}
