#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QRect>
#include <QScrollBar>
#include <QTest>
#include <cstdint>
#include <vector>

#include "QorHex.h"
#include "ScriptedPrompts.h"

// A shown hex view with the blink stopped (tests paint on purpose), scripted prompts and a
// record of every position report.
class HexViewTest : public ::testing::Test {
 protected:
  HexViewTest() {
    view.BlinkTimer.stop();
    view.OnChangeOffsetPos = [this](QObject*, TQorHexParams& params) { reports.push_back(params); };
    view.show();
    QApplication::setActiveWindow(&view);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
  }

  // Fills the stream with size bytes (byte i holds i mod 256) and resets the view.
  void Load(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<std::uint8_t>(i);
    }
    Load(bytes);
  }

  void Load(const std::vector<std::uint8_t>& bytes) {
    view.FStream()->Clear();
    view.FStream()->Write(bytes.data(), bytes.size());
    view.ResetView();
  }

  std::vector<std::uint8_t> Contents() const {
    const auto bytes = view.FStream()->Bytes();
    return {bytes.begin(), bytes.end()};
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view, key, modifiers);
  }
  // Sends a key press that types text, as an input method does for non-ASCII characters.
  void TypeText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &press);
  }
  void Type(const char* text) {
    for (; *text != '\0'; ++text) {
      QTest::keyClick(&view, *text);
    }
  }

  ScriptedPrompts prompts;
  HexCursorState cursorState;
  InstructionWindow instructionWindow;
  TQorHex view{cursorState, instructionWindow};
  std::vector<TQorHexParams> reports;
};

// True when some pixel of the area has exactly the colour.
inline bool AreaHasColor(const QImage& image, const QRect& area, QRgb color) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) == color) {
        return true;
      }
    }
  }
  return false;
}

// True when every pixel of the area has exactly the colour.
inline bool AreaIsColor(const QImage& image, const QRect& area, QRgb color) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != color) {
        return false;
      }
    }
  }
  return true;
}

// The text areas of the picture: a row's offset label, a hexadecimal and a character cell
// (without the cursor marks' columns at their left edges).
inline QRect LabelArea(int row) {
  return QRect(4, 17 * row, 70, 17);
}
inline QRect HexCellArea(int row, int column) {
  return QRect(80 + 18 * column, 17 * row, 16, 17);
}
inline QRect TextCellArea(int row, int column) {
  return QRect(372 + 10 * column, 17 * row, 8, 17);
}
