#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "DecodedInstruction.h"

// The instruction window shared by both disassemblers and the hex view. The hex view fills
// InstructionBytes and InstructionAddress before each call; every call sets InstructionLength.
extern std::array<std::uint8_t, 16> InstructionBytes;
extern std::int32_t InstructionAddress;
extern std::uint8_t InstructionLength;

// Decodes the 68000 instruction at the start of window, which lies at buffer offset address (the
// base of branch and PC-relative targets). Bytes past the end of the window read as zeros; no
// instruction reads more than 10 bytes.
DecodedInstruction DecodeInstruction68K(std::span<const std::uint8_t> window, std::int32_t address);

// The same from the shared window: decodes the instruction held in InstructionBytes (at buffer
// offset position; PC-relative operands count from InstructionAddress) into text and sets
// InstructionLength.
void Disassemble68K(std::int32_t position, std::string& text);

// Operand texts and instruction lengths. ReadWord, ReadLong and OperandText read the shared
// window from where the last of them or Disassemble68K left off.
std::uint16_t ReadWord();
std::uint32_t ReadLong();
std::string OperandText(int size, int mode, int reg);
std::string RegisterListText(std::uint16_t mask, int mode);
std::string TargetLabel(std::int32_t value);
std::uint8_t InstructionLength68K(std::uint16_t op);
std::uint8_t ExtensionBytes(int size, int mode, int reg);
