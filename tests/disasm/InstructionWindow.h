#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QorM68000D.h"

// Fills the instruction window the way the hex view does: the given bytes from byte 0 on, the
// rest zero, and the address of byte 0.
inline void LoadBytes(const std::vector<std::uint8_t>& bytes, std::int32_t address = 0) {
  InstructionBytes.fill(0);
  std::copy(bytes.begin(), bytes.end(), InstructionBytes.begin());
  InstructionAddress = address;
}

// The same with big-endian 16-bit words, as 68000 code is written down.
inline void LoadWords(const std::vector<std::uint16_t>& words, std::int32_t address = 0) {
  InstructionBytes.fill(0);
  std::size_t index = 0;
  for (std::uint16_t word : words) {
    InstructionBytes[index++] = static_cast<std::uint8_t>(word >> 8);
    InstructionBytes[index++] = static_cast<std::uint8_t>(word & 0xFF);
  }
  InstructionAddress = address;
}

inline std::string Decode68K(std::int32_t position) {
  std::string text = "stale";
  Disassemble68K(position, text);
  return text;
}
