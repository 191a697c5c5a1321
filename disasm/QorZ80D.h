#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "DecodedInstruction.h"

struct InstructionWindow;

// Decodes the Z80 instruction at the start of window, which lies at buffer offset address; the
// address only serves the targets of relative jumps. The length is the number of bytes the
// instruction occupies, all of which it reads (at most 4); bytes past the end of the window read
// as zeros.
DecodedInstruction DecodeInstructionZ80(std::span<const std::uint8_t> window, std::int32_t address);

// The same from an instruction window (see QorM68000D.h): decodes the instruction held in its
// InstructionBytes at buffer offset position into text and sets InstructionLength.
void DisassembleZ80(InstructionWindow& window, std::int32_t position, std::string& text);

// The fields of one opcode byte: x bits 7-6, y bits 5-3, z bits 2-0, p bits 5-4, q bit 3.
struct Z80Fields {
  std::uint8_t x;
  std::uint8_t y;
  std::uint8_t z;
  std::uint8_t p;
  std::uint8_t q;
};

// Fetches from the window's InstructionBytes where the last fetch or DisassembleZ80 left off.
// The byte at the fetch position; advances the fetch position and InstructionLength by one.
std::uint8_t FetchByte(InstructionWindow& window);
// The next two bytes, little-endian; advances both counters by two.
std::uint16_t FetchWord(InstructionWindow& window);
// Fetches one byte and splits it into its fields.
Z80Fields SplitFields(InstructionWindow& window);
