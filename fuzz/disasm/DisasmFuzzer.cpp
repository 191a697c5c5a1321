// Feeds any 16-byte window and any position to both decoders. Input: the window (missing bytes
// are zero), then the position as four big-endian bytes. Beyond the sanitizers, it stops on a
// text longer than 48 characters, a 68000 read past byte 9, an unknown 68000 opcode that reads
// extension words, a Z80 length that is not the count of bytes fetched or exceeds 4, or an
// explicit call, handed only the bytes given, that does not agree with its window wrapper.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"
#include "QorZ80D.h"

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

std::int32_t PositionFrom(const std::uint8_t* data, std::size_t size) {
  std::uint32_t position = 0;
  for (std::size_t i = 16; i < 20; ++i)
    position = (position << 8) | (i < size ? data[i] : 0);
  return static_cast<std::int32_t>(position);
}

void LoadWindow(InstructionWindow& window, const std::uint8_t* data, std::size_t size,
                std::int32_t position) {
  window.InstructionBytes.fill(0);
  std::copy_n(data, std::min(size, InstructionWindow::ByteCount), window.InstructionBytes.begin());
  window.InstructionAddress = position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int32_t position = PositionFrom(data, size);
  const std::span<const std::uint8_t> given(data, std::min<std::size_t>(size, 16));
  InstructionWindow window;
  std::string text;

  LoadWindow(window, data, size, position);
  Disassemble68K(window, position, text);
  Check(!text.empty() && text.size() <= 48);
  Check(ReadPosition68K(window) <= 10);
  if (text == "Unknow Opcode" || text == "bad opcode")
    Check(ReadPosition68K(window) == 2);
  const DecodedInstruction decoded68K = DecodeInstruction68K(given, position);
  Check(decoded68K.text == text && decoded68K.length == window.InstructionLength &&
        decoded68K.bytesRead == ReadPosition68K(window));

  LoadWindow(window, data, size, position);
  DisassembleZ80(window, position, text);
  Check(!text.empty());
  Check(window.InstructionLength == FetchPositionZ80(window) && window.InstructionLength >= 1 &&
        window.InstructionLength <= 4);
  const DecodedInstruction decodedZ80 = DecodeInstructionZ80(given, position);
  Check(decodedZ80.text == text && decodedZ80.length == window.InstructionLength &&
        decodedZ80.bytesRead == window.InstructionLength);
  return 0;
}
