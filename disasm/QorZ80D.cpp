// The unit's face: DisassembleZ80 over the shared instruction window (QorM68000D.h), a thin
// wrapper over DecodeInstructionZ80 with FetchPosition and InstructionLength as the state it
// sets.

#include "QorZ80D.h"

#include <utility>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"

namespace {

// Index in InstructionBytes after the last byte the last call of DisassembleZ80 took.
std::uint8_t FetchPosition = 0;

}  // namespace

void DisassembleZ80(std::int32_t position, std::string& text) {
  DecodedInstruction decoded = DecodeInstructionZ80(InstructionBytes, position);
  FetchPosition = decoded.bytesRead;
  InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint8_t FetchPositionZ80() {
  return FetchPosition;
}
