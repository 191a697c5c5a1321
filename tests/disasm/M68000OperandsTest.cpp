/*
 * Checks the operand pieces the 68000 disassembler builds on: OperandText for each addressing
 * mode, ReadWord and ReadLong, TargetLabel and RegisterListText. Operand reads take extension
 * words from the window and advance its read position, which ReadPosition68K reports.
 * PrepareExtensionWords sets that position to 2 by decoding a nop first, so each check can count
 * the bytes an operand consumed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DisassemblerProbe.h"
#include "InstructionWindow.h"
#include "QorM68000D.h"

namespace {

// Puts the extension words after a nop and decodes it, so that the next read starts at byte 2
// exactly as it does for a real operand.
void PrepareExtensionWords(InstructionWindow& window, const std::vector<std::uint16_t>& words,
                           std::int32_t address) {
  LoadWords(window, {0x4E71}, address);
  // The extension words go right after the nop's two bytes; the rest stays zero from LoadWords.
  std::size_t index = 2;
  for (std::uint16_t word : words) {
    window.InstructionBytes[index++] = static_cast<std::uint8_t>(word >> 8);
    window.InstructionBytes[index++] = static_cast<std::uint8_t>(word & 0xFF);
  }
  Decode68K(window, address);
}

struct OperandCase {
  int size, mode, reg;
  std::vector<std::uint16_t> extension;
  std::int32_t address;
  std::string text;
  int bytesRead;
};

// Index words: 0xA880 has bit 15 set for an address register, 2 in bits 14-12 and bit 11 for .l,
// with displacement 0x80. In the PC-relative index form the byte is signed: 0x0880 at 0x1000 gives
// 0x1002 - 0x80 = 0xF82. In these cases a label appears up to 0x7FFFFF, and a plain address from
// 0x800000 or for a sign-extended short address.
TEST(OperandText, EveryAddressingMode) {
  InstructionWindow window;
  const std::vector<OperandCase> cases = {
      {0, 0, 3, {}, 0, "D3", 0},
      {0, 1, 4, {}, 0, "A4", 0},
      {0, 2, 5, {}, 0, "(A5)", 0},
      {0, 3, 6, {}, 0, "(A6)+", 0},
      {0, 4, 7, {}, 0, "-(A7)", 0},
      {0, 5, 3, {0xFFFE}, 0, "$FFFE(A3)", 2},
      {0, 6, 1, {0xA880}, 0, "$80(A1, A2.l)", 2},
      {0, 6, 1, {0x3005}, 0, "$05(A1, D3)", 2},
      {0, 6, 0, {0xF7FF}, 0, "$FF(A0, A7)", 2},  // no sign extension
      {0, 6, 0, {0x1800}, 0, "$00(A0, D1.l)", 2},
      {0, 7, 3, {0x8804}, 0x1000, "Offset_0x001006(PC, A0)", 2},
      {0, 7, 3, {0x0880}, 0x1000, "Offset_0x000F82(PC, D0.l)", 2},
      {0, 7, 3, {0x007E}, 0x1000, "Offset_0x001080(PC, D0)", 2},
      {0, 7, 2, {0xFFFC}, 0, "Offset_0xFFFFFFFE(PC)", 2},
      {0, 7, 2, {0x7FFE}, 0x1000, "Offset_0x009000(PC)", 2},
      {0, 7, 2, {0x8000}, 0x1000, "Offset_0xFFFF9002(PC)", 2},
      {0, 7, 0, {0x7FFF}, 0, "(Offset_0x007FFF).w", 2},
      {0, 7, 0, {0xFFFF}, 0, "($FFFFFFFF).w", 2},
      {0, 7, 0, {0x8000}, 0, "($FFFF8000).w", 2},
      {0, 7, 1, {0x007F, 0xFFFF}, 0, "(Offset_0x7FFFFF)", 4},
      {0, 7, 1, {0x0080, 0x0000}, 0, "($00800000)", 4},
      {0, 7, 4, {0x1234}, 0, "#$34", 2},  // the whole word is consumed
      {1, 7, 4, {0x1234}, 0, "#$1234", 2},
      {2, 7, 4, {0x1234, 0x5678}, 0, "#$12345678", 4},
      {2, 7, 5, {0x1234}, 0, "", 0},
      {2, 7, 6, {0x1234}, 0, "", 0},
      {2, 7, 7, {0x1234}, 0, "", 0},
  };
  for (const OperandCase& c : cases) {
    PrepareExtensionWords(window, c.extension, c.address);
    EXPECT_EQ(OperandText(window, c.size, c.mode, c.reg), c.text);
    EXPECT_EQ(ReadPosition68K(window), 2 + c.bytesRead) << c.text;
  }
}

// Two operands read in turn take 0x0010 and then 0x0020, leaving the position at 2 + 2 + 2 = 6.
TEST(OperandText, ReadsFollowEachOther) {
  InstructionWindow window;
  PrepareExtensionWords(window, {0x0010, 0x0020}, 0);
  EXPECT_EQ(OperandText(window, 1, 5, 0), "$0010(A0)");
  EXPECT_EQ(OperandText(window, 1, 5, 1), "$0020(A1)");
  EXPECT_EQ(ReadPosition68K(window), 6);
}

// 2 for the nop, 2 for the word and 4 for the long give 8.
TEST(ReadWordAndReadLong, AreBigEndian) {
  InstructionWindow window;
  PrepareExtensionWords(window, {0x1234, 0x5678, 0x9ABC}, 0);
  EXPECT_EQ(ReadWord(window), 0x1234);
  EXPECT_EQ(ReadLong(window), 0x56789ABCu);
  EXPECT_EQ(ReadPosition68K(window), 8);
}

TEST(TargetLabel, HasAtLeastSixDigits) {
  EXPECT_EQ(TargetLabel(0), "Offset_0x000000");
  EXPECT_EQ(TargetLabel(0xFFFFFF), "Offset_0xFFFFFF");
  EXPECT_EQ(TargetLabel(0x1000000), "Offset_0x1000000");
  EXPECT_EQ(TargetLabel(-2), "Offset_0xFFFFFFFE");
}

// In mode 4 the mask reads the other way, bit 15 for D0 and bit 0 for A7: 0xC0C0 gives D0/D1 and
// A0/A1, where the other modes read bit 0 as D0.
TEST(RegisterListText, RunsAndSeparators) {
  struct Case {
    std::uint16_t mask;
    int mode;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0x00FF, 2, "D0-D7"},
      {0x0003, 2, "D0/D1"},
      {0x7FFF, 3, "D0-D7/A0-A6"},
      {0x5555, 7, "D0/D2/D4/D6/A0/A2/A4/A6"},
      {0x0180, 2, "D7/A0"},  // no run across D7 and A0
      {0x0700, 2, "A0-A2"},
      {0x8000, 2, "A7"},
      {0x00A0, 2, "D5/D7"},
      {0x3C0F, 2, "D0-D3/A2-A5"},
      {0x8001, 4, "D0/A7"},
      {0x0180, 4, "D7/A0"},
      {0xC0C0, 4, "D0/D1/A0/A1"},
      {0xFFFE, 4, "D0-D7/A0-A6"},
      {0x0000, 2, ""},
      {0x0000, 4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegisterListText(c.mask, c.mode), c.text) << std::hex << c.mask << " " << c.mode;
  }
}

}  // namespace
