// The unit's face: DisassembleZ80 and the fetch routines over an instruction window, thin
// wrappers over DecodeInstructionZ80 and its reader with the window's bytes, length and fetch
// position as the state they read and set.

#include "QorZ80D.h"

#include <utility>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"
#include "Z80Reader.h"

namespace {

// One fetch from the window at its fetch position; the bytes it takes advance both the fetch
// position and InstructionLength.
template <typename Fetch>
auto FetchFromWindow(InstructionWindow& window, Fetch fetch) {
  Z80Reader in(window.InstructionBytes, window.FetchPosition);
  const auto value = fetch(in);
  const auto taken = static_cast<std::uint8_t>(in.Position() - window.FetchPosition);
  window.InstructionLength = static_cast<std::uint8_t>(window.InstructionLength + taken);
  window.FetchPosition = in.Position();
  return value;
}

}  // namespace

void DisassembleZ80(InstructionWindow& window, std::int32_t position, std::string& text) {
  DecodedInstruction decoded = DecodeInstructionZ80(window.InstructionBytes, position);
  window.FetchPosition = decoded.bytesRead;
  window.InstructionLength = decoded.length;
  text = std::move(decoded.text);
}

std::uint8_t FetchPositionZ80(const InstructionWindow& window) {
  return window.FetchPosition;
}

std::uint8_t FetchByte(InstructionWindow& window) {
  return FetchFromWindow(window, [](Z80Reader& in) { return in.Byte(); });
}

std::uint16_t FetchWord(InstructionWindow& window) {
  return FetchFromWindow(window, [](Z80Reader& in) { return in.Word(); });
}

Z80Fields SplitFields(InstructionWindow& window) {
  return FetchFromWindow(window, [](Z80Reader& in) { return in.Fields(); });
}
