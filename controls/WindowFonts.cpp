/*
 * Builds fonts from ordered face lists: every family goes into one QFont's family list, Qt's font
 * matching resolves it, and the resolved face's stretch is applied. DesignedFont then sets a pixel
 * height and weight, and the named helpers fix the sizes for each use.
 */
#include "WindowFonts.h"

#include <QFontInfo>
#include <QStringList>

#include <algorithm>

QFont DesignedFace(std::span<const FontFace> faces) {
  QStringList families;
  for (const FontFace& face : faces) {
    families << QString::fromLatin1(face.family);
  }
  QFont font;
  font.setFamilies(families);
  // The stretch belongs to the face the font database chose.
  const QString chosen = QFontInfo(font).family();
  // Matched case-insensitively; if no listed face matches, the font keeps its default stretch.
  const auto face = std::find_if(faces.begin(), faces.end(), [&chosen](const FontFace& f) {
    return chosen.compare(QString::fromLatin1(f.family), Qt::CaseInsensitive) == 0;
  });
  // Only non-100 stretches are set: Liberation Sans narrows to 95, the Courier faces stay as they
  // are.
  if (face != faces.end() && face->stretch != 100) {
    font.setStretch(face->stretch);
  }
  return font;
}

QFont DesignedFont(std::span<const FontFace> faces, int pixelSize, bool bold) {
  QFont font = DesignedFace(faces);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont WindowFont() {
  return DesignedFont(kSansSerifFaces, 11);
}

QFont ListFont() {
  return DesignedFont(kCourierFaces, 11);
}

QFont BannerFont() {
  return DesignedFont(kCourierNewFaces, 27, true);
}

QFont LabelFont() {
  // Sized in points, not pixels, so DesignedFont does not fit here.
  QFont font = DesignedFace(kCourierNewFaces);
  font.setPointSize(32);
  font.setBold(true);
  return font;
}

QFont HexFont() {
  QFont font = DesignedFace(kCourierFaces);
  font.setPointSize(8);
  return font;
}
