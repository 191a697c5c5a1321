#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "DecodedInstruction.h"

// The instruction window through which the hex view hands the bytes at its cursor to either
// disassembler and gets the instruction's length back. The hex view fills InstructionBytes and
// InstructionAddress before each call; every call sets InstructionLength. The program keeps one
// (SharedInstructionWindow), shared by every view, so a paint of one view replaces the bytes
// another view's next step would decode.
struct InstructionWindow {
  static constexpr std::size_t ByteCount = 16;

  std::array<std::uint8_t, ByteCount> InstructionBytes{};
  std::int32_t InstructionAddress = 0;
  std::uint8_t InstructionLength = 0;
  // The decoders' own read positions in InstructionBytes, each left after the last byte its
  // decoder's last call read: ReadWord, ReadLong and OperandText go on from ReadPosition.
  std::uint8_t ReadPosition = 0;
  std::uint8_t FetchPosition = 0;
};

// The program's one instruction window.
InstructionWindow& SharedInstructionWindow();

// Decodes the 68000 instruction at the start of window, which lies at buffer offset address (the
// base of branch and PC-relative targets). Bytes past the end of the window read as zeros; no
// instruction reads more than 10 bytes.
DecodedInstruction DecodeInstruction68K(std::span<const std::uint8_t> window, std::int32_t address);

// The same from an instruction window: decodes the instruction held in its InstructionBytes (at
// buffer offset position; PC-relative operands count from InstructionAddress) into text and sets
// InstructionLength.
void Disassemble68K(InstructionWindow& window, std::int32_t position, std::string& text);

// Operand texts and instruction lengths. ReadWord, ReadLong and OperandText read the window from
// where the last of them or Disassemble68K left off.
std::uint16_t ReadWord(InstructionWindow& window);
std::uint32_t ReadLong(InstructionWindow& window);
std::string OperandText(InstructionWindow& window, int size, int mode, int reg);
std::string RegisterListText(std::uint16_t mask, int mode);
std::string TargetLabel(std::int32_t value);
std::uint8_t InstructionLength68K(std::uint16_t op);
std::uint8_t ExtensionBytes(int size, int mode, int reg);
