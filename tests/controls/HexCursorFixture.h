#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HexCursor.h"
#include "HexPositionReport.h"
#include "MemoryStream.h"
#include "QorM68000D.h"

// A hex view's fields, stream and cursor with no widget. The view paints after every action it
// takes; Paint stands in for that paint by running the position report, which is what the next
// action sees of it: the stream position its read leaves (typing looks at it) and CurrentOffset
// (stepping starts from it).
class HexCursorTest : public ::testing::Test {
 protected:
  // Fills the stream with size bytes (byte i holds i mod 256) and resets the view.
  void Load(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<std::uint8_t>(i);
    }
    Load(bytes);
  }

  void Load(const std::vector<std::uint8_t>& bytes) {
    stream.Clear();
    stream.Write(bytes);
    cursor.Reset();
    Paint();
  }

  std::vector<std::uint8_t> Contents() const {
    const auto bytes = stream.Bytes();
    return {bytes.begin(), bytes.end()};
  }

  void Paint() {
    reports.push_back(ReportPosition(stream, window, cursor.Offset(), displayMode, decoder));
    state.CurrentOffset = static_cast<std::int32_t>(cursor.Offset());
  }

  void Press(std::uint16_t key) {
    cursor.KeyDown(key);
    Paint();
  }

  // Types the characters one by one; a refused one is counted and paints nothing.
  void Type(const std::string& text) {
    for (const char character : text) {
      if (cursor.TypeCharacter(character)) {
        Paint();
      } else {
        ++refused;
      }
    }
  }

  bool GotoOffset(std::int32_t target) {
    const bool moved = cursor.GotoOffset(target);
    if (moved) {
      Paint();
    }
    return moved;
  }

  void Click(int x, int y) {
    if (cursor.MouseDown(x, y)) {
      Paint();
    }
  }

  void Scroll(TScrollCode code, std::int32_t trackPosition = 0) {
    cursor.ScrollTo(cursor.ScrollTarget(code, trackPosition));
    Paint();
  }

  HexViewState state;
  HexCursorState cursorState;
  InstructionWindow window;
  MemoryStream stream;
  HexCursor cursor{state, cursorState, stream};
  TDisplayMode displayMode = dmByte;
  TDisassembler decoder = &Disassemble68K;
  std::vector<TQorHexParams> reports;
  int refused = 0;
};
