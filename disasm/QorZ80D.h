#pragma once

#include <cstdint>
#include <string>

// Decodes the Z80 instruction held in InstructionBytes (see QorM68000D.h) at buffer offset
// position into text and sets InstructionLength to the number of bytes it occupies.
void DisassembleZ80(std::int32_t position, std::string& text);
