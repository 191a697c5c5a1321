#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QorM68000D.h"

// Fills an instruction window the way the hex view does: the given bytes from byte 0 on, the
// rest zero, and the address of byte 0.
inline void LoadBytes(InstructionWindow& window, const std::vector<std::uint8_t>& bytes,
                      std::int32_t address = 0) {
  window.InstructionBytes.fill(0);
  std::copy(bytes.begin(), bytes.end(), window.InstructionBytes.begin());
  window.InstructionAddress = address;
}

// The same with big-endian 16-bit words, as 68000 code is written down.
inline void LoadWords(InstructionWindow& window, const std::vector<std::uint16_t>& words,
                      std::int32_t address = 0) {
  window.InstructionBytes.fill(0);
  std::size_t index = 0;
  for (std::uint16_t word : words) {
    window.InstructionBytes[index++] = static_cast<std::uint8_t>(word >> 8);
    window.InstructionBytes[index++] = static_cast<std::uint8_t>(word & 0xFF);
  }
  window.InstructionAddress = address;
}

inline std::string Decode68K(InstructionWindow& window, std::int32_t position) {
  std::string text = "stale";
  Disassemble68K(window, position, text);
  return text;
}
