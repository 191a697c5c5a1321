/*
 * The label is painted into an image filled with a known colour, and the pixels are read back.
 * Face and shadow are located as the bounding boxes of the foreground and background colours. From
 * those boxes the tests check the constructor's defaults, the sunken frame, how the offsets place
 * the shadow, the alignment, and the opaque fill. PlainBanner sets a smaller font with
 * antialiasing off, so every glyph pixel has exactly one of the two colours.
 */
#include "QorCtrls.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// The backdrop is a colour the label never paints, so any pixel still equal to it was left
// transparent.
constexpr QRgb Backdrop = qRgb(10, 20, 30);

QImage Render(TQorLabel& label) {
  QImage image(label.size(), QImage::Format_RGB32);
  image.fill(Backdrop);
  // DrawChildren alone leaves out DrawWindowBackground, so a transparent label keeps the backdrop
  // underneath it.
  label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // no window background
  return image;
}

// The smallest rectangle holding every pixel of the colour.
QRect Bounds(const QImage& image, QRgb color) {
  QRect bounds;
  // The outermost ring of pixels is skipped, so the frame's colours are never counted as part of
  // the face or the shadow.
  for (int y = 1; y < image.height() - 1; ++y) {
    for (int x = 1; x < image.width() - 1; ++x) {
      if (image.pixel(x, y) == color) {
        // Each matching pixel is united into the box. If the colour never appears, the box stays
        // empty.
        bounds |= QRect(x, y, 1, 1);
      }
    }
  }
  return bounds;
}

TQorLabel& PlainBanner(TQorLabel& label) {
  QFont font = label.font();
  font.setPointSize(16);
  // Without antialiasing, glyph edges are not blended, so Bounds finds every face and shadow pixel
  // by exact colour.
  font.setStyleStrategy(QFont::NoAntialias);
  label.setFont(font);
  label.resize(300, 41);
  label.SetCaption("Tavo");
  return label;
}

TEST(QorLabel, StartsWithTheConstructorsValues) {
  TQorLabel label;
  EXPECT_TRUE(label.PaintEnabled);
  EXPECT_EQ(label.size(), QSize(320, 41));
  EXPECT_EQ(label.Alignment(), taCenter);
  EXPECT_TRUE(label.Transparent());
  EXPECT_EQ(label.xOffset(), 6);
  EXPECT_EQ(label.yOffset(), 4);
  EXPECT_EQ(label.BackgroundColor(), clMedGray);
  EXPECT_EQ(label.ForegroundColor(), clTeal);
  EXPECT_EQ(label.font().pointSize(), 32);
  EXPECT_TRUE(label.font().bold());
  const QFontMetrics metrics(label.font());
  EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
            metrics.horizontalAdvance(QLatin1Char('W')))
      << "a fixed-pitch face: " << QFontInfo(label.font()).family().toStdString();
}

TEST(QorLabel, EmptyCaptionStillDrawsTheSunkenFrame) {
  TQorLabel label;
  const QImage image = Render(label);
  const int right = label.width() - 1;
  const int bottom = label.height() - 1;
  EXPECT_EQ(image.pixel(0, 0), clBtnShadow);
  EXPECT_EQ(image.pixel(0, bottom), clBtnShadow);
  EXPECT_EQ(image.pixel(0, 20), clBtnShadow);
  EXPECT_EQ(image.pixel(right - 1, 0), clBtnShadow);
  EXPECT_EQ(image.pixel(right, 0), clBtnHighlight);
  EXPECT_EQ(image.pixel(right, bottom), clBtnHighlight);
  EXPECT_EQ(image.pixel(right, 20), clBtnHighlight);
  EXPECT_EQ(image.pixel(1, bottom), clBtnHighlight);
  EXPECT_EQ(image.pixel(20, 20), Backdrop);  // transparent inside
}

TEST(QorLabel, ShadowCopyLiesAtTheOffsetsFromTheFace) {
  TQorLabel label;
  PlainBanner(label);
  const QImage image = Render(label);
  const QRect face = Bounds(image, clTeal);
  const QRect shadow = Bounds(image, clMedGray);
  ASSERT_FALSE(face.isEmpty());
  ASSERT_FALSE(shadow.isEmpty());
  // The face covers the shadow's top left; their bottom right corners show the offset.
  EXPECT_EQ(shadow.right() - face.right(), 6 - 1);
  EXPECT_EQ(shadow.bottom() - face.bottom(), 4 - 1);
}

TEST(QorLabel, VerticalOffsetRaisesTheBaseRectangle) {
  TQorLabel label;
  PlainBanner(label);
  label.SetyOffset(0);
  const int topWithout = Bounds(Render(label), clTeal).top();
  label.SetyOffset(4);
  const int topWith = Bounds(Render(label), clTeal).top();
  // A vertical offset of 4 moves the face up by 2 pixels.
  EXPECT_EQ(topWithout - topWith, 2);
}

TEST(QorLabel, BothOffsetsZeroPutTheFaceOnePixelFromTheShadow) {
  TQorLabel label;
  PlainBanner(label);
  label.SetxOffset(0);
  label.SetyOffset(0);
  label.SetForegroundColor(clRed);
  label.SetBackgroundColor(clBlue);
  const QImage image = Render(label);
  const QRect face = Bounds(image, clRed);
  const QRect shadow = Bounds(image, clBlue);
  // Even with both offsets at zero, the face is drawn one pixel right of and below the shadow.
  EXPECT_EQ(face.left() - shadow.left(), 1);
  EXPECT_EQ(face.top() - shadow.top(), 1);
}

TEST(QorLabel, AlignmentPlacesTheCaption) {
  TQorLabel label;
  PlainBanner(label);
  label.SetAlignment(taLeftJustify);
  const QRect left = Bounds(Render(label), clTeal);
  label.SetAlignment(taRightJustify);
  const QRect right = Bounds(Render(label), clTeal);
  label.SetAlignment(taCenter);
  const QRect centre = Bounds(Render(label), clTeal);
  EXPECT_LT(left.left(), 10);
  EXPECT_GT(right.right(), label.width() - 10);
  // A tolerance of 4 pixels allows for uneven glyph widths.
  EXPECT_NEAR(centre.center().x(), label.width() / 2, 4);
}

TEST(QorLabel, OpaqueLabelFillsItsColour) {
  TQorLabel label;
  label.SetTransparent(false);
  label.SetColor(clYellow);
  EXPECT_EQ(Render(label).pixel(20, 20), clYellow);
}

}  // namespace
