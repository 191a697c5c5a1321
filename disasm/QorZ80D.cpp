// The unit's face: DisassembleZ80 over an instruction window, a thin wrapper over
// DecodeInstructionZ80 with the window's bytes, length and fetch position as the state it reads
// and sets.

#include "QorZ80D.h"

#include <utility>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"

void DisassembleZ80(InstructionWindow& window, std::int32_t position, std::string& text) {
  DecodedInstruction decoded = DecodeInstructionZ80(window.InstructionBytes, position);
  window.FetchPosition = decoded.bytesRead;
  window.InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint8_t FetchPositionZ80(const InstructionWindow& window) {
  return window.FetchPosition;
}
