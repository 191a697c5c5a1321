/*
 * Draws TQorLabel, a caption with a shadow pass and a face pass inside a sunken frame. Each setter
 * stores its value and asks for a paint. paintEvent fills the background unless the label is
 * transparent, builds Qt text flags from the alignment, word wrap and accelerator settings, and
 * passes them to DoDrawText. DoDrawText draws both text passes and then the frame. The color and
 * offset setters repaint at once, but only while PaintEnabled is true.
 */
#include "QorCtrls.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "WindowFonts.h"

namespace {

// Qt's horizontal alignment for taLeftJustify, taRightJustify and taCenter.
constexpr std::array<int, 3> HorizontalAlignments = {Qt::AlignLeft, Qt::AlignRight,
                                                     Qt::AlignHCenter};

}  // namespace

TQorLabel::TQorLabel(QWidget* owner) : QWidget(owner) {
  // PaintEnabled stays false until the last step, so the run of setters below never forces a
  // repaint of a half-built label; the update() calls of the other setters are only queued.
  PaintEnabled = false;
  SetAlignment(taCenter);
  resize(320, 41);
  SetTransparent(true);
  SetxOffset(6);
  SetyOffset(4);
  SetBackgroundColor(clMedGray);
  SetForegroundColor(clTeal);
  setFont(LabelFont());
  PaintEnabled = true;
}

void TQorLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TQorLabel::SetCaption(const QString& value) {
  caption_ = value;
  update();
}

void TQorLabel::SetColor(TColor value) {
  color_ = value;
  update();
}

void TQorLabel::SetTransparent(bool value) {
  transparent_ = value;
  update();
}

void TQorLabel::SetBackgroundColor(TColor value) {
  backgroundColor_ = value;
  RepaintIfEnabled();
}

void TQorLabel::SetForegroundColor(TColor value) {
  foregroundColor_ = value;
  RepaintIfEnabled();
}

void TQorLabel::SetxOffset(std::int32_t value) {
  xOffset_ = value;
  RepaintIfEnabled();
}

void TQorLabel::SetyOffset(std::int32_t value) {
  yOffset_ = value;
  RepaintIfEnabled();
}

void TQorLabel::RepaintIfEnabled() {
  if (PaintEnabled) {
    repaint();
  }
}

void TQorLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) {
    painter.fillRect(rect(), QColor(color_));
  }
  // HorizontalAlignments is indexed by the enum's value: taLeftJustify 0, taRightJustify 1,
  // taCenter 2.
  int flags = Qt::TextExpandTabs | HorizontalAlignments[alignment_] | Qt::AlignTop;
  if (WordWrap) {
    flags |= Qt::TextWordWrap;
  }
  if (ShowAccelChar) {
    flags |= Qt::TextShowMnemonic;
  }
  QRect textRect = rect();
  DoDrawText(painter, textRect, flags);
}

void TQorLabel::DoDrawText(QPainter& painter, QRect& rect, int flags) {
  painter.setFont(font());
  const int h = QFontMetrics(font()).height();
  // Centers one text line in the height less yOffset_; with the constructor's height 41, yOffset 4
  // and a 16-pixel font, top = (41 - 16 - 4) / 2 = 10, so the shadow lands at y 14 and the face at
  // y 11.
  rect.setTop((height() - h - yOffset_) / 2);
  const QRect base = rect;

  rect.translate(xOffset_, yOffset_);
  painter.setPen(QColor(backgroundColor_));
  painter.drawText(rect, flags, caption_);

  // The face is placed from base, not from the shadow's rect, so it sits one pixel right and down
  // whatever the offsets are; drawn second, it covers the shadow.
  rect = base.translated(1, 1);
  painter.setPen(QColor(foregroundColor_));
  painter.drawText(rect, flags, caption_);

  // A sunken edge: shadow on the left and top, light on the right and bottom.
  const int right = width() - 1;
  const int bottom = height() - 1;
  // The frame is drawn after the text, so a caption never covers it.
  painter.fillRect(0, 1, 1, bottom, QColor(clBtnShadow));
  painter.fillRect(0, 0, right, 1, QColor(clBtnShadow));
  painter.fillRect(right, 0, 1, bottom, QColor(clBtnHighlight));
  painter.fillRect(1, bottom, right, 1, QColor(clBtnHighlight));
}
