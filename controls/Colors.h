#pragma once

#include <QColor>

// Colours are stored as 0xAARRGGBB values. The named colours of the controls' properties,
// the system colours included, are fixed to the values of a standard Windows desktop so the
// picture is the same on every machine.
using TColor = QRgb;

inline constexpr TColor clBlack = qRgb(0, 0, 0);
inline constexpr TColor clMaroon = qRgb(128, 0, 0);
inline constexpr TColor clGreen = qRgb(0, 128, 0);
inline constexpr TColor clOlive = qRgb(128, 128, 0);
inline constexpr TColor clNavy = qRgb(0, 0, 128);
inline constexpr TColor clPurple = qRgb(128, 0, 128);
inline constexpr TColor clTeal = qRgb(0, 128, 128);
inline constexpr TColor clGray = qRgb(128, 128, 128);
inline constexpr TColor clSilver = qRgb(192, 192, 192);
inline constexpr TColor clRed = qRgb(255, 0, 0);
inline constexpr TColor clLime = qRgb(0, 255, 0);
inline constexpr TColor clYellow = qRgb(255, 255, 0);
inline constexpr TColor clBlue = qRgb(0, 0, 255);
inline constexpr TColor clFuchsia = qRgb(255, 0, 255);
inline constexpr TColor clAqua = qRgb(0, 255, 255);
inline constexpr TColor clWhite = qRgb(255, 255, 255);
inline constexpr TColor clMoneyGreen = qRgb(192, 220, 192);
inline constexpr TColor clSkyBlue = qRgb(166, 202, 240);
inline constexpr TColor clCream = qRgb(255, 251, 240);
inline constexpr TColor clMedGray = qRgb(160, 160, 164);

// System colours (COLOR_WINDOWTEXT, COLOR_WINDOW, ...), as a default desktop shows them.
inline constexpr TColor clWindowText = qRgb(0, 0, 0);
inline constexpr TColor clWindow = qRgb(255, 255, 255);
inline constexpr TColor clWindowFrame = qRgb(100, 100, 100);
inline constexpr TColor clHighlight = qRgb(0, 120, 215);
inline constexpr TColor clHighlightText = qRgb(255, 255, 255);
inline constexpr TColor clBtnFace = qRgb(240, 240, 240);
inline constexpr TColor clBtnShadow = qRgb(160, 160, 160);
inline constexpr TColor clBtnHighlight = qRgb(255, 255, 255);
inline constexpr TColor clBtnText = qRgb(0, 0, 0);
inline constexpr TColor cl3DDkShadow = qRgb(105, 105, 105);
inline constexpr TColor cl3DLight = qRgb(227, 227, 227);
