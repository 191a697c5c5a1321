#pragma once

#include <array>
#include <cstdint>
#include <string>

// The instruction window shared by both disassemblers and the hex view. The hex view fills
// InstructionBytes and InstructionAddress before each call; every call sets InstructionLength.
extern std::array<std::uint8_t, 16> InstructionBytes;
extern std::int32_t InstructionAddress;
extern std::uint8_t InstructionLength;

// Decodes the 68000 instruction held in InstructionBytes (at buffer offset position) into text
// and sets InstructionLength.
void Disassemble68K(std::int32_t position, std::string& text);

// Operand texts and instruction lengths (also used by the Z80 decoder and the tests).
std::uint16_t ReadWord();
std::uint32_t ReadLong();
std::string OperandText(int size, int mode, int reg);
std::string RegisterListText(std::uint16_t mask, int mode);
std::string TargetLabel(std::int32_t value);
std::uint8_t InstructionLength68K(std::uint16_t op);
std::uint8_t ExtensionBytes(int size, int mode, int reg);
