// The unit's face: the instruction window shared with the Z80 decoder and the hex view, and the
// calls that decode from a window. Each is a thin wrapper over DecodeInstruction68K and the
// operand texts, with the window's bytes, address, length and read position as the state they
// read and set.

#include "QorM68000D.h"

#include <array>
#include <utility>

#include "DisassemblerProbe.h"
#include "M68000Decoder.h"
#include "M68000Operands.h"

namespace {

// One read from the window at its ReadPosition, which then follows the bytes it took.
template <typename Read>
auto ReadFromWindow(InstructionWindow& window, Read read) {
  M68000Reader in(window.InstructionBytes, window.InstructionAddress, window.ReadPosition);
  auto value = read(in);
  window.ReadPosition = in.Position();
  return value;
}

// A window of the opcode word alone; the rest reads as zeros.
std::array<std::uint8_t, 2> OpcodeWindow(std::uint16_t op) {
  return {static_cast<std::uint8_t>(op >> 8), static_cast<std::uint8_t>(op & 0xFF)};
}

}  // namespace

InstructionWindow& SharedInstructionWindow() {
  static InstructionWindow window;
  return window;
}

void Disassemble68K(InstructionWindow& window, std::int32_t position, std::string& text) {
  DecodedInstruction decoded =
      DecodeInstruction68K(window.InstructionBytes, position, window.InstructionAddress);
  window.ReadPosition = decoded.bytesRead;
  window.InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint16_t ReadWord(InstructionWindow& window) {
  return ReadFromWindow(window, [](M68000Reader& in) { return in.Word(); });
}

std::uint32_t ReadLong(InstructionWindow& window) {
  return ReadFromWindow(window, [](M68000Reader& in) { return in.Long(); });
}

std::string OperandText(InstructionWindow& window, int size, int mode, int reg) {
  return ReadFromWindow(window, [=](M68000Reader& in) { return OperandText(in, size, mode, reg); });
}

// The bytes an instruction's text reads follow from its opcode word alone, never from the values
// of its extension words, so any extension words give its length: zeros are used.
std::uint8_t InstructionLength68K(std::uint16_t op) {
  return DecodeInstruction68K(OpcodeWindow(op), 0).length;
}

// What OperandText reads for the operand; as above, the values of the words do not matter.
std::uint8_t ExtensionBytes(int size, int mode, int reg) {
  M68000Reader in({}, 0);
  OperandText(in, size, mode, reg);
  return in.Position();
}

std::uint8_t ReadPosition68K(const InstructionWindow& window) {
  return window.ReadPosition;
}
