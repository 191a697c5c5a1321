/*
 * Checks the text and length the 68000 disassembler gives for chosen opcode words. Most cases load
 * big-endian words into a shared InstructionWindow, decode it through Decode68K, and compare the
 * text and, where asked, InstructionLength; ReadPosition68K tells how many bytes the decode read.
 * DecodeInstruction68K is the explicit form: it takes its own bytes and address and returns the
 * text, the length and the bytes read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DisassemblerProbe.h"
#include "InstructionWindow.h"
#include "QorM68000D.h"

namespace {

// Marks a case whose length is not checked; it is the default, so a case given only three values
// skips the length comparison.
constexpr int AnyLength = -1;

// position serves both as the window's address and as the position handed to the decoder, so
// branch targets in these cases count from it.
struct Case {
  std::vector<std::uint16_t> window;
  std::int32_t position;
  std::string text;
  int length = AnyLength;
};

// One window serves every case; LoadWords clears it first, so no case sees the bytes of the one
// before.
void ExpectDecodes(const std::vector<Case>& cases) {
  InstructionWindow window;
  for (const Case& c : cases) {
    LoadWords(window, c.window, c.position);
    const std::string text = Decode68K(window, c.position);
    SCOPED_TRACE(::testing::Message() << "window " << std::hex << c.window.front());
    EXPECT_EQ(text, c.text);
    if (c.length != AnyLength) {
      EXPECT_EQ(window.InstructionLength, c.length);
    }
  }
}

TEST(Disassemble68K, EdgeCasesOfTheOpcodeMap) {
  // Worked targets: bra at 0x1000 with 0x7FFE goes to 0x1000 + 2 + 0x7FFE = 0x9000; bra.s with
  // byte 0x80 is -128, giving 0x1002 - 0x80 = 0xF82; 0x60FC at 0 gives 2 - 4 = -2, shown as 32
  // bits. moveq sign-extends 0x80, and addq's data field 0 stands for 8.
  ExpectDecodes({
      {{0x4E75}, 0, "rts", 2},
      {{0x4AFC}, 0, "illegal"},
      {{0x4AC0}, 0, "tas.b D0"},
      {{0xA000}, 0, "bad opcode", 0},
      {{0x4E7A}, 0, "Unknow Opcode"},
      {{0x7080}, 0, "moveq   #$FFFFFF80, D0"},
      {{0x5040}, 0, "addq.w  #$08, D0"},
      {{0xE348}, 0, "lsl.w   #$01, D0"},
      {{0xE5B8}, 0, "rol.l   D2, D0"},
      {{0xE2D0}, 0, "lsr.w   (A0)"},
      {{0x6000, 0x7FFE}, 0x1000, "bra     Offset_0x009000", 4},
      {{0x6080}, 0x1000, "bra.s   Offset_0x000F82"},
      {{0x51C8, 0xFFFE}, 0x1000, "dbra    D0, Offset_0x001000"},
      {{0x60FC}, 0, "bra.s   Offset_0xFFFFFFFE"},
      {{0x48E7, 0xFFFE}, 0, "movem.l D0-D7/A0-A6, -(A7)"},
      {{0x4CDF, 0x7FFF}, 0, "movem.l (A7)+, D0-D7/A0-A6"},
      {{0x48A7, 0x0000}, 0, "movem.w , -(A7)"},
      {{0x23FC, 0x1234, 0x5678, 0x00FF, 0x0000}, 0, "move.l  #$12345678, ($00FF0000)", 10},
      {{0x11F8, 0x1234, 0x5678}, 0, "move.b  (Offset_0x001234).w, (Offset_0x005678).w"},
      {{0x003C, 0x00FF}, 0, "ori.b   #$FF, CCR"},
      {{0x0840, 0x0003}, 0, "bchg    #03, D0"},
      {{0x0108, 0x0010}, 0, "movep.w #$0010(A0), D0", 4},
      {{0x4840}, 0, "swap.w  D0"},
      {{0x4880}, 0, "ext.w   D0"},
      {{0xC188}, 0, "exg.l   D0, A0"},
      {{0x4E4F}, 0, "trap    #$F"},
      {{0x4E50, 0x0010}, 0, "link    A0, #$0010"},
      {{0x4EFD}, 0, "jmp     ", 2},
  });
}

TEST(Disassemble68K, TextIsCutToFortyEightCharacters) {
  InstructionWindow window;
  LoadWords(window, {0x11F8, 0x1234, 0x5678});
  // 8 characters of mnemonic and padding, two 19-character operands and the 2-character separator
  // make 48.
  EXPECT_EQ(Decode68K(window, 0).size(), 48u);  // a move with two labels fills the limit exactly

  // Mask 0xAAAA lists D1/D3/D5/D7/A1/A3/A5/A7, and the cut leaves only the A of A5.
  LoadWords(window, {0x4CF8, 0xAAAA, 0x0000});
  EXPECT_EQ(Decode68K(window, 0), "movem.l (Offset_0x000000).w, D1/D3/D5/D7/A1/A3/A");
}

TEST(Disassemble68K, ExtensionWordsAreConsumedInOperandOrder) {
  // cmpi.w with an immediate destination takes 0x1234 as its source and 0x0000 as the destination;
  // the movem mask 0x0003 names D0 and D1 before 0x1234 is read as the address.
  ExpectDecodes({
      // immediate before the operand; only ori, andi and eori know CCR and SR
      {{0x0C7C, 0x1234, 0x0000}, 0, "cmpi.w  #$1234, #$0000"},
      {{0x043C, 0x0001, 0x0002}, 0, "subi.b  #$01, #$02"},
      {{0x0280, 0x0000, 0xFFFF}, 0, "andi.l  #$0000FFFF, D0"},
      // dynamic bit instructions format their operand as a long
      {{0x013C, 0x0000, 0x0000}, 0, "btst    D0, #$00000000"},
      // the mask before the movem operand, the source before the destination
      {{0x48B8, 0x0003, 0x1234}, 0, "movem.w D0/D1, (Offset_0x001234).w"},
      {{0x33FC, 0x8000, 0x0080, 0x0000}, 0, "move.w  #$8000, ($00800000)"},
  });
}

TEST(Disassemble68K, Line0) {
  // The static bit forms take only the low byte of their extension word as the bit number (0x0107
  // gives #$07), and movep given no extension word reads the zero that follows as its
  // displacement.
  ExpectDecodes({
      {{0x0000, 0x0012}, 0, "ori.b   #$12, D0"},
      {{0x007C, 0x2700}, 0, "ori.w   #$2700, SR"},
      {{0x0A3C, 0x0001}, 0, "eori.b  #$01, CCR"},
      {{0x027C, 0xF8FF}, 0, "andi.w  #$F8FF, SR"},
      {{0x0800, 0x0107}, 0, "btst    #$07, D0"},
      {{0x08D0, 0x0001}, 0, "bset    #$01, (A0)"},
      {{0x0680, 0x1234, 0x5678}, 0, "addi.l  #$12345678, D0"},
      {{0x00C0}, 0, "Unknow Opcode"},
      {{0x0E00}, 0, "Unknow Opcode"},
      {{0x0188, 0x0010}, 0, "movep.w D0, #$0010(A0)"},
      {{0x01C8}, 0, "movep.l D0, #$0000(A0)"},
      {{0x0348}, 0, "movep.l #$0000(A0), D1"},
      {{0x0380}, 0, "bclr    D1, D0"},
  });
}

TEST(Disassemble68K, MoveWritesEveryDestinationMode) {
  // The destination register sits in bits 11-9 and its mode in bits 8-6: 0x2F00 has register 7,
  // mode 4. A byte immediate still takes a whole word and shows its low byte.
  ExpectDecodes({
      {{0x3040}, 0, "move.w  D0, A0"},
      {{0x2F00}, 0, "move.l  D0, -(A7)"},
      {{0x10FC, 0x12AB}, 0, "move.b  #$AB, (A0)+"},
  });
}

TEST(Disassemble68K, Line4) {
  // 0x4A3D has mode 7 register 5, for which the operand text is empty, so only the mnemonic and
  // its padding remain.
  ExpectDecodes({
      {{0x41F9, 0x00FF, 0x0000}, 0, "lea     ($00FF0000), A0"},
      {{0x4180}, 0, "chk.w   D0, D0"},
      {{0x43C0}, 0, "lea     D0, A1"},  // opmode 7 is lea, whatever the mode
      {{0x4000}, 0, "negx.b  D0"},
      {{0x40C0}, 0, "move    SR, D0"},
      {{0x44FC, 0x0012}, 0, "move    #$0012, CCR"},
      {{0x46D8}, 0, "move    (A0)+, SR"},
      {{0x4290}, 0, "clr.l   (A0)"},
      {{0x42C0}, 0, "Unknow Opcode"},
      {{0x4487}, 0, "neg.l   D7"},
      {{0x4640}, 0, "not.w   D0"},
      {{0x4810}, 0, "nbcd    (A0)"},
      {{0x4850}, 0, "pea     (A0)"},
      {{0x48C0}, 0, "ext.l   D0"},
      {{0x4A3D}, 0, "tst.b   "},
      {{0x4C00}, 0, "bad opcode"},
      {{0x4E00}, 0, "Unknow Opcode"},
      {{0x4E58}, 0, "unlk    A0"},
      {{0x4E60}, 0, "move    A0, USP"},
      {{0x4E68}, 0, "move    USP, A0"},
      {{0x4E70}, 0, "reset"},
      {{0x4E71}, 0, "nop"},
      {{0x4E72, 0x2700}, 0, "stop    #$2700"},
      {{0x4E73}, 0, "rte"},
      {{0x4E74}, 0, "bad opcode"},
      {{0x4E76}, 0, "trapv"},
      {{0x4E77}, 0, "rtr"},
      {{0x4E90}, 0, "jsr     (A0)"},
      {{0x4EB9, 0x0000, 0x1234}, 0, "jsr     (Offset_0x001234)"},
  });
}

TEST(Disassemble68K, ConditionsAndBranches) {
  // Targets count from the position plus 2: bsr.s with byte 0xFF at 0 gives 1, and ble at 0x1000
  // with 0x8000 gives 0x1002 - 0x8000, shown as $FFFF9002.
  ExpectDecodes({
      {{0x5340}, 0, "subq.w  #$01, D0"},
      {{0x50C0}, 0, "st      D0"},
      {{0x51C0}, 0, "sf      D0"},
      {{0x57C0}, 0, "seq     D0"},
      {{0x50C8, 0x0000}, 0, "dbt     D0, Offset_0x000002"},
      {{0x56C8, 0xFFFE}, 0x100, "dbne    D0, Offset_0x000100"},
      {{0x6100, 0x0000}, 0, "bsr     Offset_0x000002"},
      {{0x61FF}, 0, "bsr.s   Offset_0x000001"},
      {{0x6700, 0x0010}, 0, "beq     Offset_0x000012"},
      {{0x6602}, 0, "bne.s   Offset_0x000004"},
      {{0x6F00, 0x8000}, 0x1000, "ble     Offset_0xFFFF9002"},
      {{0x7E7F}, 0, "moveq   #$7F, D7"},
      {{0x7101}, 0, "moveq   #$01, D0"},  // bit 8 is not examined
  });
}

TEST(Disassemble68K, BranchTargetsUseThePositionNotTheWindowAddress) {
  // The window's address 0x5000 plays no part: the target is 0x10 + 2 + 2 = 0x14.
  InstructionWindow window;
  LoadWords(window, {0x6002}, 0x5000);
  EXPECT_EQ(Decode68K(window, 0x10), "bra.s   Offset_0x000014");
}

TEST(Disassemble68K, ArithmeticAndLogicLines) {
  // The register field in bits 11-9 is the source for eor (0xB141 gives D0, D1), and 0xC180
  // decodes as and.l rather than exg.
  ExpectDecodes({
      {{0x8041}, 0, "or.w    D1, D0"},   {{0x80C1}, 0, "divu.w  D1, D0"},
      {{0x8101}, 0, "sbcd    D1, D0"},   {{0x8109}, 0, "sbcd    -(A1), -(A0)"},
      {{0x8150}, 0, "or.w    D0, (A0)"}, {{0x81C1}, 0, "divs.w  D1, D0"},
      {{0x9041}, 0, "sub.w   D1, D0"},   {{0x90C1}, 0, "suba.w  D1, A0"},
      {{0x9181}, 0, "subx.l  D1, D0"},   {{0x9189}, 0, "subx.l  -(A1), -(A0)"},
      {{0x9190}, 0, "sub.l   D0, (A0)"}, {{0x91C1}, 0, "suba.l  D1, A0"},
      {{0xD041}, 0, "add.w   D1, D0"},   {{0xD109}, 0, "addx.b  -(A1), -(A0)"},
      {{0xD1C8}, 0, "adda.l  A0, A0"},   {{0xB041}, 0, "cmp.w   D1, D0"},
      {{0xB0C1}, 0, "cmpa.w  D1, A0"},   {{0xB109}, 0, "cmpm.b  (A1)+, (A0)+"},
      {{0xB141}, 0, "eor.w   D0, D1"},   {{0xB1C1}, 0, "cmpa.l  D1, A0"},
      {{0xC101}, 0, "abcd    D1, D0"},   {{0xC109}, 0, "abcd    -(A1), -(A0)"},
      {{0xC141}, 0, "exg.l   D0, D1"},   {{0xC149}, 0, "exg.l   A0, A1"},
      {{0xC0C1}, 0, "mulu.w  D1, D0"},   {{0xC1C1}, 0, "muls.w  D1, D0"},
      {{0xC150}, 0, "and.w   D0, (A0)"}, {{0xC041}, 0, "and.w   D1, D0"},
      {{0xC180}, 0, "and.l   D0, D0"},   {{0xF000}, 0, "bad opcode"},
  });
}

TEST(Disassemble68K, ShiftsAndRotates) {
  // In the immediate form a count field of 0 stands for 8, as in 0xE000; with bit 5 set, as in
  // 0xE130, the field names a data register instead.
  ExpectDecodes({
      {{0xE000}, 0, "asr.b   #$08, D0"},
      {{0xE088}, 0, "lsr.l   #$08, D0"},
      {{0xE050}, 0, "roxr.w  #$08, D0"},
      {{0xE130}, 0, "roxl.b  D0, D0"},
      {{0xE1D0}, 0, "asl.w   (A0)"},
      {{0xE4D0}, 0, "roxr.w  (A0)"},
      {{0xE6D0}, 0, "ror.w   (A0)"},
      {{0xEED0}, 0, "ror.w   (A0)"},  // bit 11 is not examined
  });
}

TEST(Disassemble68K, EachCallStartsAfresh) {
  // The 10-byte move leaves the read position at 10; the next decode must start again from byte 0
  // and report only its own 2 bytes.
  InstructionWindow window;
  LoadWords(window, {0x23FC, 0x1234, 0x5678, 0x00FF, 0x0000});
  Decode68K(window, 0);
  EXPECT_EQ(ReadPosition68K(window), 10);
  LoadWords(window, {0x4E75});
  EXPECT_EQ(Decode68K(window, 0), "rts");
  EXPECT_EQ(ReadPosition68K(window), 2);
  EXPECT_EQ(window.InstructionLength, 2);
}

TEST(DecodeInstruction68K, DecodesAWindowOfItsOwnAndLeavesTheSharedOneAlone) {
  InstructionWindow window;
  LoadWords(window, {0x4E71}, 0x7777);
  Decode68K(window, 0x7777);
  struct ExplicitCase {
    std::vector<std::uint8_t> window;
    std::int32_t address;
    std::string text;
    int length;
    int bytesRead;
  };
  // The last two cases show reads past the given bytes returning zero: four bytes of move.l give
  // the immediate $12340000 and a zero address, and no bytes at all decode as 0x0000 with a zero
  // immediate.
  const std::vector<ExplicitCase> cases = {
      {{0x4E, 0x75}, 0, "rts", 2, 2},
      // the length counts the second immediate as no word
      {{0x0C, 0x7C, 0x12, 0x34, 0x00, 0x00}, 0, "cmpi.w  #$1234, #$0000", 4, 6},
      {{0xA0, 0x00}, 0, "bad opcode", 0, 2},
      // branch and PC-relative targets both count from the address
      {{0x61, 0x00, 0x00, 0x10}, 0x1000, "bsr     Offset_0x001012", 4, 4},
      {{0x41, 0xFA, 0x00, 0x10}, 0x1000, "lea     Offset_0x001012(PC), A0", 4, 4},
      // past the end of the window the decoder reads zeros
      {{0x23, 0xFC, 0x12, 0x34}, 0, "move.l  #$12340000, (Offset_0x000000)", 10, 10},
      {{}, 0, "ori.b   #$00, D0", 4, 4},
  };
  for (const ExplicitCase& c : cases) {
    const DecodedInstruction decoded = DecodeInstruction68K(c.window, c.address);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.length, c.length) << c.text;
    EXPECT_EQ(decoded.bytesRead, c.bytesRead) << c.text;
  }
  // The shared window still holds the nop's length, read position and address, so the explicit
  // calls changed none of it.
  EXPECT_EQ(window.InstructionLength, 2);
  EXPECT_EQ(ReadPosition68K(window), 2);
  EXPECT_EQ(window.InstructionAddress, 0x7777);
}

}  // namespace
