#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "Colors.h"

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// A banner label: the caption drawn twice, a shadow copy in BackgroundColor moved by
// (xOffset, yOffset) and the face in ForegroundColor moved by (1, 1), inside a one-pixel
// sunken frame. Transparent by default: it paints over its parent's background.
class TQorLabel : public QWidget {
 public:
  explicit TQorLabel(QWidget* owner = nullptr);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor value);
  TColor ForegroundColor() const { return foregroundColor_; }
  void SetForegroundColor(TColor value);
  std::int32_t xOffset() const { return xOffset_; }
  void SetxOffset(std::int32_t value);
  std::int32_t yOffset() const { return yOffset_; }
  void SetyOffset(std::int32_t value);

  // False while the constructor runs; the setters above repaint only while it is True.
  bool PaintEnabled = false;
  // "&" marks the next character as an accelerator (underlined); "&&" shows one "&".
  bool ShowAccelChar = true;
  bool WordWrap = false;

 protected:
  // Draws the caption's two passes into rect with the text flags, then the frame.
  virtual void DoDrawText(QPainter& painter, QRect& rect, int flags);
  void paintEvent(QPaintEvent* event) override;

 private:
  void RepaintIfEnabled();

  TAlignment alignment_ = taCenter;
  QString caption_;
  TColor color_ = clBtnFace;
  bool transparent_ = true;
  std::int32_t yOffset_ = 0;
  std::int32_t xOffset_ = 0;
  TColor foregroundColor_ = clTeal;
  TColor backgroundColor_ = clMedGray;
};
