#pragma once

#include <QFont>

#include <array>
#include <span>

// The window's and the controls' fonts. Each asks for the face the window was laid out with first,
// then a stand-in of the same widths that scripts/setup-deps installs from Debian, so the captions
// fit their boxes, and the look and the tests are the same on every machine whatever else it has.
struct FontFace {
  const char* family;
  int stretch;  // percent of the face's own width that matches the designed face's widths
};

// "MS Sans Serif": fontconfig knows no face of its widths (it sends it to the generic sans,
// some 12% wider). Liberation Sans has Arial's widths, 4% above it; narrowed to 95% it fits.
inline constexpr std::array<FontFace, 2> kSansSerifFaces = {{
    {"MS Sans Serif", 100},
    {"Liberation Sans", 95},
}};

// "Courier" and "Courier New": Liberation Mono has their widths (fontconfig's metric alias of
// "Courier New", which "Courier" falls back to).
inline constexpr std::array<FontFace, 2> kCourierFaces = {{
    {"Courier", 100},
    {"Liberation Mono", 100},
}};
inline constexpr std::array<FontFace, 2> kCourierNewFaces = {{
    {"Courier New", 100},
    {"Liberation Mono", 100},
}};

// A font of the first installed face of faces, at the default size; the caller sizes it.
QFont DesignedFace(std::span<const FontFace> faces);

// A font of the first installed face of faces, at a character height of pixelSize pixels.
QFont DesignedFont(std::span<const FontFace> faces, int pixelSize, bool bold = false);

QFont WindowFont();  // "MS Sans Serif", height 11: labels, buttons, tabs
QFont ListFont();    // "Courier", height 11: the file list, whose columns line up by position
QFont BannerFont();  // "Courier New", height 27, bold: the title banner
QFont LabelFont();   // "Courier New", 32 points, bold: a new banner label's own font
QFont HexFont();     // "Courier", 8 points: the hex view's picture
