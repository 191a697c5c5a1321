// Temporary: the lengths taken from the bytes the decoder reads against the separate length
// rules they replace, before those rules are deleted. Every opcode word, with the extension
// patterns of the sweep test, at each of its three positions; and InstructionLength68K and
// ExtensionBytes over their whole domains.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

#include "QorM68000D.h"

// The header came in before the renaming and so declares only the current names; the renamed
// function needs a declaration of its own.
std::uint8_t OldExtensionBytes(int size, int mode, int reg);
// The macros give the included definitions the Old names, so both rule sets link side by side; the
// #undef lines restore the plain names for the rest of this file.
#define InstructionLength68K OldInstructionLength68K
#define ExtensionBytes OldExtensionBytes
#include "../../disasm/M68000Length.cpp"
#undef InstructionLength68K
#undef ExtensionBytes

namespace {

using Extension = std::array<std::uint8_t, 14>;

// As in M68000SweepTest.cpp.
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
  // A fixed seed makes the three random patterns the same in every run.
  std::mt19937 random(68000);
  for (int n = 0; n < 3; ++n) {
    Extension pattern{};
    for (std::uint8_t& byte : pattern)
      byte = static_cast<std::uint8_t>(random());
    patterns.push_back(pattern);
  }
  return patterns;
}

TEST(M68000LengthEquality, NewLengthsEqualTheOldRules) {
  const std::vector<Extension> patterns = ExtensionPatterns();
  // Zero and the two ends of the signed range, so address arithmetic meets its wrap points while
  // the lengths should stay the same.
  const std::array<std::int32_t, 3> positions = {0, INT_MAX - 1, INT_MIN};
  long compared = 0;
  long differences = 0;
  std::string text;
  for (const Extension& pattern : patterns) {
    for (std::uint32_t op = 0; op <= 0xFFFF; ++op) {
      const auto word = static_cast<std::uint16_t>(op);
      const std::uint8_t old = OldInstructionLength68K(word);
      for (std::int32_t position : positions) {
        // The opcode fills bytes 0-1 and the 14 pattern bytes follow, filling all 16.
        std::array<std::uint8_t, 16> window{};
        window[0] = static_cast<std::uint8_t>(op >> 8);
        window[1] = static_cast<std::uint8_t>(op & 0xFF);
        std::copy(pattern.begin(), pattern.end(), window.begin() + 2);
        // the explicit call
        const DecodedInstruction decoded = DecodeInstruction68K(window, position);
        // the wrapper
        InstructionBytes = window;
        InstructionAddress = position;
        Disassemble68K(position, text);
        compared += 1;
        if (decoded.length != old || InstructionLength != old) {
          ++differences;
          // Only the first 19 differences are reported; every one is counted.
          if (differences < 20)
            ADD_FAILURE() << std::hex << op << ": old " << int(old) << ", new "
                          << int(decoded.length) << " / " << int(InstructionLength);
        }
      }
    }
  }
  long opcodeDifferences = 0;
  for (std::uint32_t op = 0; op <= 0xFFFF; ++op) {
    const auto word = static_cast<std::uint16_t>(op);
    opcodeDifferences += InstructionLength68K(word) != OldInstructionLength68K(word);
  }
  long extensionDifferences = 0;
  // Four sizes, eight modes and eight registers make the 256 combinations printed below.
  for (int size = 0; size <= 3; ++size) {
    for (int mode = 0; mode <= 7; ++mode) {
      for (int reg = 0; reg <= 7; ++reg)
        extensionDifferences +=
            ExtensionBytes(size, mode, reg) != OldExtensionBytes(size, mode, reg);
    }
  }
  std::cout << "decodes compared: " << compared << ", differences: " << differences << "\n"
            << "InstructionLength68K compared: 65536, differences: " << opcodeDifferences << "\n"
            << "ExtensionBytes compared: 256, differences: " << extensionDifferences << "\n";
  // The counts are printed before these checks, so they appear whether or not the test passes.
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(opcodeDifferences, 0);
  EXPECT_EQ(extensionDifferences, 0);
}

}  // namespace
