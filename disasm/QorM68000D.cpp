// The unit's face: the instruction window shared with the Z80 decoder and the hex view, and the
// calls that decode from it. Each is a thin wrapper over DecodeInstruction68K and the operand
// texts, with the window variables and the read position as the state they read and set.

#include "QorM68000D.h"

#include <array>
#include <utility>

#include "DisassemblerProbe.h"
#include "M68000Decoder.h"
#include "M68000Operands.h"

std::array<std::uint8_t, 16> InstructionBytes{};
std::int32_t InstructionAddress = 0;
std::uint8_t InstructionLength = 0;

namespace {

// Index in InstructionBytes of the next byte ReadWord, ReadLong and OperandText take; each call
// of Disassemble68K leaves it after the last byte its text read.
std::uint8_t ReadPosition = 0;

// One read from the shared window at ReadPosition, which then follows the bytes it took.
template <typename Read>
auto ReadFromWindow(Read read) {
  M68000Reader in(InstructionBytes, InstructionAddress, ReadPosition);
  auto value = read(in);
  ReadPosition = in.Position();
  return value;
}

// A window of the opcode word alone; the rest reads as zeros.
std::array<std::uint8_t, 2> OpcodeWindow(std::uint16_t op) {
  return {static_cast<std::uint8_t>(op >> 8), static_cast<std::uint8_t>(op & 0xFF)};
}

}  // namespace

void Disassemble68K(std::int32_t position, std::string& text) {
  DecodedInstruction decoded = DecodeInstruction68K(InstructionBytes, position, InstructionAddress);
  ReadPosition = decoded.bytesRead;
  InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint16_t ReadWord() {
  return ReadFromWindow([](M68000Reader& in) { return in.Word(); });
}

std::uint32_t ReadLong() {
  return ReadFromWindow([](M68000Reader& in) { return in.Long(); });
}

std::string OperandText(int size, int mode, int reg) {
  return ReadFromWindow([=](M68000Reader& in) { return OperandText(in, size, mode, reg); });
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

std::uint8_t ReadPosition68K() {
  return ReadPosition;
}
