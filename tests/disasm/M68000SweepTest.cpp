// Every opcode word against a few extension patterns: reads stay in the window, texts respect
// the 48-character limit, the bytes a text consumes match the instruction length except for the
// forms whose length counts one word less, the length depends on the opcode word alone, and the
// explicit call agrees with the window wrapper.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DisassemblerProbe.h"
#include "QorM68000D.h"
#include "ScriptedPrompts.h"

namespace {

using Extension = std::array<std::uint8_t, 14>;

std::vector<Extension> ExtensionPatterns() {
  std::vector<Extension> patterns;
  for (std::uint16_t word : {0x0000, 0xFFFF, 0x8000, 0x7FFF, 0x8880}) {
    Extension pattern{};
    for (std::size_t i = 0; i < pattern.size(); i += 2) {
      pattern[i] = static_cast<std::uint8_t>(word >> 8);
      pattern[i + 1] = static_cast<std::uint8_t>(word & 0xFF);
    }
    patterns.push_back(pattern);
  }
  std::mt19937 random(68000);
  for (int n = 0; n < 3; ++n) {
    Extension pattern{};
    for (std::uint8_t& byte : pattern)
      byte = static_cast<std::uint8_t>(random());
    patterns.push_back(pattern);
  }
  return patterns;
}

bool IsUnknownText(const std::string& text) {
  return text == "Unknow Opcode" || text == "bad opcode";
}

// The two places where the length rules count fewer bytes than the text reads, by one word:
// - line 0 with bit 8 clear and low byte 3C or 7C counts 4 for every group, while subi, addi,
//   cmpi and the static btst/bchg format the immediate mode as an operand after their own
//   immediate (cmpi.w  #$1234, #$0000);
// - addq.l and subq.l with an immediate operand count a word, while the text reads a long.
bool IsKnownLengthDeparture(std::uint16_t op) {
  const int lowByte = op & 0xFF;
  if ((op & 0xF100) == 0x0000 && (lowByte == 0x3C || lowByte == 0x7C)) {
    const int group = (op >> 6) & 63;
    for (int departing : {16, 17, 24, 25, 32, 33, 48, 49}) {
      if (group == departing)
        return true;
    }
    return false;
  }
  return (op & 0xF0FF) == 0x50BC;
}

std::string Describe(const InstructionWindow& window, std::uint16_t op, const std::string& text,
                     const char* problem) {
  std::ostringstream out;
  out << std::hex << std::uppercase << op << " \"" << text << "\": " << problem << " (read "
      << std::dec << int(ReadPosition68K(window)) << ", length " << int(window.InstructionLength)
      << ")";
  return out.str();
}

TEST(Disassemble68KSweep, EveryOpcodeStaysInTheWindowAndMatchesItsLength) {
  InstructionWindow window;
  ScriptedPrompts prompts;
  const std::vector<Extension> patterns = ExtensionPatterns();
  const std::array<std::int32_t, 3> positions = {0, INT_MAX - 1, INT_MIN};
  std::vector<std::uint8_t> opcodeLengths(0x10000);
  for (std::uint32_t op = 0; op <= 0xFFFF; ++op)
    opcodeLengths[op] = InstructionLength68K(static_cast<std::uint16_t>(op));
  std::vector<std::string> problems;
  std::string text;
  int departures = 0;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    for (std::uint32_t op = 0; op <= 0xFFFF; ++op) {
      window.InstructionBytes[0] = static_cast<std::uint8_t>(op >> 8);
      window.InstructionBytes[1] = static_cast<std::uint8_t>(op & 0xFF);
      std::copy(patterns[p].begin(), patterns[p].end(), window.InstructionBytes.begin() + 2);
      const std::int32_t position = positions[(op + p) % positions.size()];
      window.InstructionAddress = position;
      Disassemble68K(window, position, text);

      const int read = ReadPosition68K(window);
      const auto word = static_cast<std::uint16_t>(op);
      const DecodedInstruction decoded = DecodeInstruction68K(window.InstructionBytes, position);
      if (decoded.text != text || decoded.length != window.InstructionLength ||
          decoded.bytesRead != read)
        problems.push_back(Describe(window, word, text, "explicit call differs from the wrapper"));
      if (window.InstructionLength != opcodeLengths[op])
        problems.push_back(
            Describe(window, word, text, "length depends on more than the opcode word"));
      if (text.empty() || text.size() > 48)
        problems.push_back(Describe(window, word, text, "text size"));
      if (read > 10)
        problems.push_back(Describe(window, word, text, "reads past byte 9"));
      if (IsUnknownText(text)) {
        if (read != 2)
          problems.push_back(Describe(window, word, text, "unknown opcode reads"));
      } else if (IsKnownLengthDeparture(word)) {
        ++departures;
        if (read != window.InstructionLength + 2) {
          problems.push_back(Describe(window, word, text, "departure is not one word"));
        }
      } else if (read != window.InstructionLength) {
        problems.push_back(Describe(window, word, text, "length differs from bytes read"));
      }
      if (problems.size() > 20)
        break;
    }
  }
  for (const std::string& problem : problems)
    ADD_FAILURE() << problem;
  EXPECT_GT(departures, 0);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
}

TEST(Disassemble68KSweep, FormsCountedOneWordShortReadOneWordMore) {
  InstructionWindow window;
  // cmpi.w and addi.b with immediate operands read 6 bytes where their length says 4, and so
  // do addq.l and subq.l with an immediate that they read as a long.
  std::string text;
  for (std::uint16_t op : {0x0C7C, 0x063C, 0x50BC, 0x51BC}) {
    window.InstructionBytes.fill(0);
    window.InstructionBytes[0] = static_cast<std::uint8_t>(op >> 8);
    window.InstructionBytes[1] = static_cast<std::uint8_t>(op & 0xFF);
    Disassemble68K(window, 0, text);
    EXPECT_EQ(window.InstructionLength, 4) << std::hex << op;
    EXPECT_EQ(ReadPosition68K(window), 6) << std::hex << op;
  }
}

}  // namespace
