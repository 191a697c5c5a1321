// The unit's face: DisassembleZ80 and the fetch routines over the shared instruction window
// (QorM68000D.h), thin wrappers over DecodeInstructionZ80 and its reader with FetchPosition and
// InstructionLength as the state they read and set.

#include "QorZ80D.h"

#include <utility>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"
#include "Z80Reader.h"

namespace {

// Index in InstructionBytes of the next byte FetchByte takes; each call of DisassembleZ80 leaves
// it after the last byte the instruction took.
std::uint8_t FetchPosition = 0;

// One fetch from the shared window at FetchPosition; the bytes it takes advance both
// FetchPosition and InstructionLength.
template <typename Fetch>
auto FetchFromWindow(Fetch fetch) {
  Z80Reader in(InstructionBytes, FetchPosition);
  const auto value = fetch(in);
  const auto taken = static_cast<std::uint8_t>(in.Position() - FetchPosition);
  InstructionLength = static_cast<std::uint8_t>(InstructionLength + taken);
  FetchPosition = in.Position();
  return value;
}

}  // namespace

void DisassembleZ80(std::int32_t position, std::string& text) {
  DecodedInstruction decoded = DecodeInstructionZ80(InstructionBytes, position);
  FetchPosition = decoded.bytesRead;
  InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint8_t FetchByte() {
  return FetchFromWindow([](Z80Reader& in) { return in.Byte(); });
}

std::uint16_t FetchWord() {
  return FetchFromWindow([](Z80Reader& in) { return in.Word(); });
}

Z80Fields SplitFields() {
  return FetchFromWindow([](Z80Reader& in) { return in.Fields(); });
}

std::uint8_t FetchPositionZ80() {
  return FetchPosition;
}
