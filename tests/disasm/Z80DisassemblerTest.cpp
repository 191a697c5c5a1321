/*
 * Checks the Z80 disassembler against hand-written cases and sweeps, matching both the text and
 * the byte count it records. Each case loads bytes into an InstructionWindow, decodes them at a
 * given address and compares the text and InstructionLength. The sweeps try every first byte and
 * every byte after each prefix, over three different trailing fillers. They require that
 * InstructionLength equals the fetch position, stays within four bytes and matches the length each
 * instruction form implies. They also require that the standalone DecodeInstructionZ80 agrees.
 * Other tests check that Z80 decoding leaves the 68000 read position alone, that fetches resume
 * where the last call stopped, and that DecodeInstructionZ80 leaves a shared window untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DisassemblerProbe.h"
#include "InstructionWindow.h"
#include "QorM68000D.h"
#include "QorZ80D.h"

namespace {

// Seeding the text with "stale" makes a call that never writes its output fail every comparison,
// instead of passing by chance on an empty expected string.
std::string DecodeZ80(InstructionWindow& window, std::int32_t position) {
  std::string text = "stale";
  DisassembleZ80(window, position, text);
  return text;
}

// One expected decode. The position is the instruction's address, which relative jumps add to. The
// length is the expected InstructionLength after the call.
struct Case {
  std::vector<std::uint8_t> bytes;
  std::int32_t position;
  std::string text;
  int length;
};

// A single window serves every case, and LoadBytes reloads it before each decode. A failure inside
// the loop therefore names its bytes through the trace, not through the case index.
void ExpectDecodes(const std::vector<Case>& cases) {
  InstructionWindow window;
  for (const Case& c : cases) {
    LoadBytes(window, c.bytes);
    std::ostringstream bytes;
    for (std::uint8_t b : c.bytes)
      bytes << std::hex << int(b) << ' ';
    // Bytes print in lowercase hex without padding, so DD CB 05 46 shows as "dd cb 5 46 ".
    SCOPED_TRACE(bytes.str());
    EXPECT_EQ(DecodeZ80(window, c.position), c.text);
    EXPECT_EQ(window.InstructionLength, c.length);
  }
}

// Relative targets are the address plus two plus the signed displacement. djnz FE at 0x1000 gives
// 0x1000+2-2 = 0x1000, and jr 05 gives 0x1007. jr 80 at 0 gives 0+2-128 = -126, which prints as
// the 32-bit value FFFFFF82.
TEST(DisassembleZ80, EdgeCasesOfPrefixesTargetsAndNames) {
  ExpectDecodes({
      {{0x10, 0xFE}, 0x1000, "djnz    z80_1000h", 2},
      {{0x18, 0x05}, 0x1000, "jr      z80_1007h", 2},
      {{0x18, 0x80}, 0, "jr      z80_FFFFFF82h", 2},
      {{0x01, 0x34, 0x12}, 0, "ld      BC, 01234h", 3},
      {{0x06, 0xFF}, 0, "ld      B, 0FFh", 2},
      {{0x22, 0x34, 0x12}, 0, "ld      (z80_1234h), HL", 3},
      {{0x17}, 0, "rla ", 1},
      {{0xE0}, 0, "ret     nv", 1},
      {{0xB0}, 0, "or      A, B", 1},
      {{0xFF}, 0, "rst     038h", 1},
      {{0xD3, 0x12}, 0, "out     012h, A", 2},
      {{0xCB, 0x46}, 0, "bit     0, (HL)", 2},
      {{0xCB, 0x00}, 0, "rlc    B", 2},
      {{0xED, 0x44}, 0, "neg", 2},
      {{0xED, 0xA3}, 0, " outi", 2},
      {{0xED, 0xB0}, 0, "ldir", 2},
      {{0xED, 0xA4}, 0, "bad or unknow opcode", 2},
      {{0xED, 0x00}, 0, "bad or unknow opcode", 2},
      {{0xED, 0x70}, 0, "in      (C)", 2},
      {{0xED, 0x4E}, 0, "im      0/1", 2},
      {{0xED, 0x43, 0x34, 0x12}, 0, "ld      (z80_1234h), BC", 4},
      {{0xDD, 0x7E, 0xFB}, 0, "ld      A, (IX-005h)", 3},
      {{0xFD, 0x36, 0x05, 0xFF}, 0, "ld      (IY+005h), 0FFh", 4},
      {{0xDD, 0x34, 0x00}, 0, "inc     (IX+000h)", 3},
      {{0xDD, 0xCB, 0x05, 0x46}, 0, "bit     0, (IX+005h)", 4},
      {{0xFD, 0xCB, 0x80, 0x06}, 0, "rlc    (IY-080h)", 4},
      {{0xDD, 0x76}, 0, "halt", 3},
      {{0xDD, 0x00}, 0, "bad or unknow opcode", 2},
  });
}

// After DD, the middle bits of some opcodes do not pick the register pair. All four of 01, 11, 21
// and 31 print "ld IX, 01234h", and E1, E9 and F9 all print "pop IX".
TEST(DisassembleZ80, LooseIndexDecodingSharesTexts) {
  ExpectDecodes({
      {{0xDD, 0x01, 0x34, 0x12}, 0, "ld      IX, 01234h", 4},
      {{0xDD, 0x11, 0x34, 0x12}, 0, "ld      IX, 01234h", 4},
      {{0xDD, 0x21, 0x34, 0x12}, 0, "ld      IX, 01234h", 4},
      {{0xDD, 0x31, 0x34, 0x12}, 0, "ld      IX, 01234h", 4},
      {{0xDD, 0x09}, 0, "add     IX, BC", 2},
      {{0xDD, 0x19}, 0, "add     IX, DE", 2},
      {{0xDD, 0x29}, 0, "add     IX, HL", 2},
      {{0xDD, 0x39}, 0, "add     IX, SP", 2},
      {{0xDD, 0xE1}, 0, "pop     IX", 2},
      {{0xDD, 0xE9}, 0, "pop     IX", 2},
      {{0xDD, 0xF9}, 0, "pop     IX", 2},
      {{0xDD, 0xE5}, 0, "push    IX", 2},
      {{0xDD, 0xED}, 0, "push    IX", 2},
      {{0xDD, 0x40, 0x05}, 0, "ld      (IX+005h), B", 3},
      {{0xDD, 0xE3}, 0, "bad or unknow opcode", 2},
  });
}

// The jump targets are not wrapped to 16 bits. djnz 7F at 0xFFF0 gives 0xFFF0+2+127 = 0x10071, and
// jr c FE at 0xFFFF stays at 0xFFFF.
TEST(DisassembleZ80, UnprefixedForms) {
  ExpectDecodes({
      {{0x00}, 0, "nop", 1},
      {{0x08}, 0, "ex      AF, AF'", 1},
      {{0x20, 0x00}, 0x10, "jr      nz, z80_0012h", 2},
      {{0x38, 0xFE}, 0xFFFF, "jr      c, z80_FFFFh", 2},
      {{0x10, 0x7F}, 0xFFF0, "djnz    z80_10071h", 2},
      {{0x39}, 0, "add     HL, SP", 1},
      {{0x02}, 0, "ld      (BC), A", 1},
      {{0x1A}, 0, "ld      A, (DE)", 1},
      {{0x2A, 0xCD, 0xAB}, 0, "ld      HL, (z80_ABCDh)", 3},
      {{0x32, 0x00, 0x80}, 0, "ld      (z80_8000h), A", 3},
      {{0x3A, 0x00, 0x80}, 0, "ld      A, (z80_8000h)", 3},
      {{0x23}, 0, "inc     HL", 1},
      {{0x3B}, 0, "dec     SP", 1},
      {{0x34}, 0, "inc     (HL)", 1},
      {{0x3D}, 0, "dec     A", 1},
      {{0x07}, 0, "rlca", 1},
      {{0x3F}, 0, "ccf ", 1},
      {{0x76}, 0, "halt", 1},
      {{0x7E}, 0, "ld      A, (HL)", 1},
      {{0x86}, 0, "add     A, (HL)", 1},
      {{0xBF}, 0, "cp      A, A", 1},
      {{0xC8}, 0, "ret     z", 1},
      {{0xF5}, 0, "push    AF", 1},
      {{0xC1}, 0, "pop     BC", 1},
      {{0xC9}, 0, "ret", 1},
      {{0xD9}, 0, "exx", 1},
      {{0xE9}, 0, "jp      HL", 1},
      {{0xF9}, 0, "ld      SP, HL", 1},
      {{0xC2, 0x34, 0x12}, 0, "jp      nz, z80_1234h", 3},
      {{0xC3, 0x00, 0x00}, 0, "jp      z80_0000h", 3},
      {{0xDB, 0xFE}, 0, "in      A, 0FEh", 2},
      {{0xE3}, 0, "ex      (SP), HL", 1},
      {{0xEB}, 0, "ex      DE, HL", 1},
      {{0xF3}, 0, "di", 1},
      {{0xFB}, 0, "ei", 1},
      {{0xFC, 0x34, 0x12}, 0, "call    s, z80_1234h", 3},
      {{0xCD, 0x34, 0x12}, 0, "call    z80_1234h", 3},
      {{0xFE, 0x10}, 0, "cp      A, 010h", 2},
      {{0xC7}, 0, "rst     000h", 1},
  });
}

// In the DD CB form the displacement comes before the final opcode byte, so DD CB 01 FE reads +1
// and then FE, giving "set 7, (IX+001h)". A displacement of FF prints as IY-001h.
TEST(DisassembleZ80, PrefixedForms) {
  ExpectDecodes({
      {{0xCB, 0x3F}, 0, "srl    A", 2},
      {{0xCB, 0x16}, 0, "rl    (HL)", 2},
      {{0xCB, 0xFF}, 0, "set     7, A", 2},
      {{0xCB, 0x87}, 0, "res     0, A", 2},
      {{0xED, 0x78}, 0, "in      A, (C)", 2},
      {{0xED, 0x71}, 0, "out     (C)", 2},
      {{0xED, 0x79}, 0, "out     (C), A", 2},
      {{0xED, 0x42}, 0, "sbc     HL, BC", 2},
      {{0xED, 0x7A}, 0, "adc     HL, SP", 2},
      {{0xED, 0x7B, 0x00, 0xF0}, 0, "ld      SP, (z80_F000h)", 4},
      {{0xED, 0x4D}, 0, "reti", 2},
      {{0xED, 0x45}, 0, "retn", 2},
      {{0xED, 0x5E}, 0, "im      2", 2},
      {{0xED, 0x47}, 0, "ld      I, A", 2},
      {{0xED, 0x5F}, 0, "ld      A, R", 2},
      {{0xED, 0x67}, 0, "rrd", 2},
      {{0xED, 0x77}, 0, "nop", 2},
      {{0xED, 0xBB}, 0, " outdr", 2},
      {{0xED, 0xC0}, 0, "bad or unknow opcode", 2},
      {{0xFD, 0x22, 0x34, 0x12}, 0, "ld      (z80_1234h), IY", 4},
      {{0xFD, 0x2A, 0x34, 0x12}, 0, "ld      IY, (z80_1234h)", 4},
      {{0xFD, 0x23}, 0, "inc     IY", 2},
      {{0xFD, 0x2B}, 0, "dec     IY", 2},
      {{0xFD, 0x35, 0xFF}, 0, "dec     (IY-001h)", 3},
      {{0xFD, 0x77, 0x7F}, 0, "ld      (IY+07Fh), A", 3},
      {{0xFD, 0x96, 0x02}, 0, "sub     A, (IY+002h)", 3},
      {{0xFD, 0xB6, 0x02}, 0, "or      A, (IY+002h)", 3},
      {{0xDD, 0x07}, 0, "bad or unknow opcode", 2},
      {{0xDD, 0xDD}, 0, "push    IX", 2},
      {{0xDD, 0xCB, 0x01, 0xFE}, 0, "set     7, (IX+001h)", 4},
      {{0xDD, 0xCB, 0x01, 0x8E}, 0, "res     1, (IX+001h)", 4},
      {{0xDD, 0xCB, 0x01, 0x3E}, 0, "srl    (IX+001h)", 4},
  });
}

// ---- Sweeps: the length is the count of bytes fetched, as each form lists it ----

int UnprefixedLength(std::uint8_t b) {
  // The byte is split as x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4 and q = bit 3. For
  // example, 0x01 gives x 0, z 1 and q 0, which is three bytes.
  const int x = b >> 6, y = (b >> 3) & 7, z = b & 7, p = (b >> 4) & 3, q = (b >> 3) & 1;
  if (x == 1 || x == 2)
    return 1;
  if (x == 0) {
    // With z 0, nop and ex AF, AF' (y 0 and 1) are one byte, while djnz and every jr carry a
    // displacement byte.
    if (z == 0)
      return y < 2 ? 1 : 2;
    // ld rp, nn takes a 16-bit immediate (q 0), while add HL, rp has none.
    if (z == 1)
      return q == 0 ? 3 : 1;
    // With z 2, p 2 and 3 are 22, 2A, 32 and 3A, which carry an absolute address. The (BC) and
    // (DE) loads are one byte.
    if (z == 2)
      return p >= 2 ? 3 : 1;
    return z == 6 ? 2 : 1;
  }
  switch (z) {
    case 2:
    case 4:
      return 3;
    // With z 3, y 0 is jp nn. y 1 is CB, which the first-byte sweep skips. y 2 and 3 are out (n),
    // A and in A, (n), with one port byte.
    case 3:
      if (y == 0)
        return 3;
      return y <= 3 ? 2 : 1;
    case 5:
      // q 1 with p 0 is CD, call nn. q 1 with p 1 to 3 gives the DD, ED and FD prefixes, which are
      // never swept here.
      return (q == 1 && p == 0) ? 3 : 1;
    case 6:
      return 2;
    default:
      return 1;
  }
}

// Only the x 1, z 3 forms, ld (nn), rp and ld rp, (nn), read a two-byte address. Every other byte
// after ED counts two, unknown ones included.
int EDLength(std::uint8_t b) {
  return ((b >> 6) == 1 && (b & 7) == 3) ? 4 : 2;
}

// Counts from the DD or FD byte. Every x 1 or x 2 opcode is expected to read a displacement byte,
// which is why DD 40 05 and DD 76 both count three.
int IndexedLength(std::uint8_t b) {
  const int x = b >> 6, y = (b >> 3) & 7, z = b & 7;
  if (x == 1 || x == 2)
    return 3;
  // With x 3, only CB (y 1, z 3) leads to the four-byte DD CB d op form.
  if (x == 3)
    return (z == 3 && y == 1) ? 4 : 2;
  switch (z) {
    // ld IX, nn (q 0) takes two more bytes than add IX, rp.
    case 1:
      return ((b >> 3) & 1) == 0 ? 4 : 2;
    // z 2 and z 6 forms carry either a 16-bit operand or a displacement plus an immediate, as in
    // DD 22 nn nn or DD 36 d n.
    case 2:
    case 6:
      return 4;
    case 4:
    case 5:
      return 3;
    default:
      return 2;
  }
}

bool IsPrefix(std::uint8_t b) {
  return b == 0xCB || b == 0xED || b == 0xDD || b == 0xFD;
}

void ExpectFetchedLength(const std::vector<std::uint8_t>& bytes, int expected) {
  InstructionWindow window;
  // Three fillers make the bytes after the form differ, so a length that depended on what follows
  // would fail for at least one of them. As a displacement, 0x80 is -128.
  for (std::uint8_t filler : {0x00, 0xFF, 0x80}) {
    window.InstructionBytes.fill(filler);
    std::copy(bytes.begin(), bytes.end(), window.InstructionBytes.begin());
    const std::string text = DecodeZ80(window, 0x8000);
    ASSERT_FALSE(text.empty());
    // InstructionLength must equal the bytes actually fetched, not a count the decoder states on
    // its own.
    ASSERT_EQ(window.InstructionLength, FetchPositionZ80(window)) << text;
    ASSERT_LE(window.InstructionLength, 4) << text;
    ASSERT_EQ(window.InstructionLength, expected) << text;
    const DecodedInstruction decoded = DecodeInstructionZ80(window.InstructionBytes, 0x8000);
    ASSERT_EQ(decoded.text, text);
    ASSERT_EQ(decoded.length, expected) << text;
    ASSERT_EQ(decoded.bytesRead, expected) << text;
  }
}

// The four prefix bytes are skipped here and swept with a second byte below.
TEST(DisassembleZ80Sweep, EveryFirstByte) {
  for (int b = 0; b < 256; ++b) {
    if (IsPrefix(static_cast<std::uint8_t>(b)))
      continue;
    SCOPED_TRACE(b);
    ExpectFetchedLength({static_cast<std::uint8_t>(b)}, UnprefixedLength(b));
  }
}

// Every second byte after CB expects two bytes, while ED, DD and FD use their own length rules.
TEST(DisassembleZ80Sweep, EverySecondByteAfterAPrefix) {
  for (int b = 0; b < 256; ++b) {
    const auto second = static_cast<std::uint8_t>(b);
    SCOPED_TRACE(b);
    ExpectFetchedLength({0xCB, second}, 2);
    ExpectFetchedLength({0xED, second}, EDLength(second));
    ExpectFetchedLength({0xDD, second}, IndexedLength(second));
    ExpectFetchedLength({0xFD, second}, IndexedLength(second));
  }
}

// Displacements 0x80 and 0x7F are -128 and +127, the two extremes of the signed byte.
TEST(DisassembleZ80Sweep, EveryFourthByteOfTheIndexedBitForm) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    ExpectFetchedLength({0xDD, 0xCB, 0x80, static_cast<std::uint8_t>(b)}, 4);
    ExpectFetchedLength({0xFD, 0xCB, 0x7F, static_cast<std::uint8_t>(b)}, 4);
  }
}

// Disassembling the single 68000 word 0x4E75 advances that read position to 2. The Z80 decode
// after it must leave the position there while recording its own four bytes.
TEST(DisassembleZ80, LeavesThe68000ReadPositionAlone) {
  InstructionWindow window;
  LoadWords(window, {0x4E75});
  std::string text;
  Disassemble68K(window, 0, text);
  LoadBytes(window, {0xDD, 0xCB, 0x05, 0x46});
  DecodeZ80(window, 0);
  EXPECT_EQ(ReadPosition68K(window), 2);
  EXPECT_EQ(window.InstructionLength, 4);
}

// The nop consumes byte 0. FetchWord then reads 34 12 little-endian as 0x1234, FetchByte reads CB,
// and SplitFields consumes 5E. That makes five bytes, and InstructionLength follows the position.
TEST(DisassembleZ80, FetchesGoOnWhereTheLastCallLeftOff) {
  InstructionWindow window;
  LoadBytes(window, {0x00, 0x34, 0x12, 0xCB, 0x5E});
  DecodeZ80(window, 0);  // nop: one byte
  EXPECT_EQ(FetchWord(window), 0x1234);
  EXPECT_EQ(FetchByte(window), 0xCB);
  const Z80Fields fields = SplitFields(window);  // 0x5E: 01 011 110
  EXPECT_EQ(fields.x, 1);
  EXPECT_EQ(fields.y, 3);
  EXPECT_EQ(fields.z, 6);
  EXPECT_EQ(fields.p, 1);
  EXPECT_EQ(fields.q, 1);
  EXPECT_EQ(FetchPositionZ80(window), 5);
  EXPECT_EQ(window.InstructionLength, 5);
  EXPECT_EQ(FetchByte(window), 0);  // past the bytes loaded, the window reads zeros
}

// The shared window decodes a one-byte nop first. Its length and fetch position must still be 1
// after the standalone decodes.
TEST(DecodeInstructionZ80, DecodesAWindowOfItsOwnAndLeavesTheSharedOneAlone) {
  InstructionWindow window;
  LoadBytes(window, {0x00});
  DecodeZ80(window, 0);
  const std::vector<Case> cases = {
      {{0x18, 0x05}, 0x1000, "jr      z80_1007h", 2},
      {{0xDD, 0xCB, 0x05, 0x46}, 0, "bit     0, (IX+005h)", 4},
      {{0xED, 0x00}, 0, "bad or unknow opcode", 2},
      {{0x01}, 0, "ld      BC, 00000h", 3},  // past the end of the window the decoder reads zeros
  };
  for (const Case& c : cases) {
    const DecodedInstruction decoded = DecodeInstructionZ80(c.bytes, c.position);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.length, c.length) << c.text;
    EXPECT_EQ(decoded.bytesRead, c.length) << c.text;
  }
  EXPECT_EQ(window.InstructionLength, 1);
  EXPECT_EQ(FetchPositionZ80(window), 1);
}

}  // namespace
