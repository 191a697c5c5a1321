#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QorM68000D.h"

namespace {

struct LengthCase {
  std::uint16_t op;
  int length;
};

TEST(InstructionLength68K, EdgeCasesOfTheLengthRules) {
  const std::vector<LengthCase> cases = {
      {0x23FC, 10}, {0x4E75, 2}, {0x6000, 4}, {0x6002, 2}, {0x51C8, 4},  //
      {0x0108, 4},  {0x01C8, 4}, {0xD105, 2}, {0xD307, 2}, {0xD987, 2}, {0x9105, 2},
      {0x003C, 4},  {0x007C, 4}, {0x0C7C, 4}, {0x063C, 4}, {0x0E3C, 4},  //
      {0x013C, 6},  {0x50BC, 4}, {0x51BC, 4},                            //
      {0x4AFC, 2},  {0x4E72, 4}, {0x4E50, 4}, {0x4E74, 2}, {0x4E7A, 2},  //
      {0x4C00, 0},  {0x42C0, 0}, {0xA000, 0}, {0xF000, 0}, {0x00C0, 0}, {0x4EFD, 2},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(InstructionLength68K(c.op), c.length) << std::hex << c.op;
  }
}

TEST(InstructionLength68K, FollowsTheOperandsOfEachLine) {
  const std::vector<LengthCase> cases = {
      {0x0079, 8},   // ori.w #imm, abs.l
      {0x00B9, 10},  // ori.l #imm, abs.l
      {0x0839, 8},   // btst #n, abs.l
      {0x11FC, 6},   // move.b #imm, abs.w
      {0x4AF9, 6},   // tas abs.l
      {0x48F9, 8},   // movem.l to abs.l
      {0x4CBC, 6},   // movem.w #imm to registers
      {0x4880, 2},   // ext
      {0x4EB9, 6},   // jsr abs.l
      {0x4E40, 2},   // trap
      {0x41FA, 4},   // lea (d16,PC)
      {0x50F9, 6},   // st abs.l
      {0x7000, 2},   // moveq
      {0x80FC, 4},   // divu #imm
      {0x90FC, 4},   // suba.w #imm
      {0x91FC, 6},   // suba.l #imm
      {0xB388, 2},   // cmpm.l
      {0xB1BC, 6},   // eor.l with an immediate operand
      {0xC188, 2},   // exg
      {0xC1FC, 4},   // muls #imm
      {0xE1F9, 6},   // asl.w abs.l
      {0xE388, 2},   // lsl.l #1
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(InstructionLength68K(c.op), c.length) << std::hex << c.op;
  }
}

TEST(ExtensionBytes, ByModeRegisterAndSize) {
  struct Case {
    int size, mode, reg, bytes;
  };
  const std::vector<Case> cases = {
      {2, 0, 0, 0}, {2, 4, 7, 0}, {0, 5, 3, 2}, {0, 6, 0, 2}, {0, 7, 0, 2},
      {0, 7, 1, 4}, {0, 7, 2, 2}, {0, 7, 3, 2}, {0, 7, 4, 2}, {1, 7, 4, 2},
      {2, 7, 4, 4}, {3, 7, 4, 4}, {2, 7, 5, 0}, {2, 7, 6, 0}, {2, 7, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionBytes(c.size, c.mode, c.reg), c.bytes)
        << c.size << " " << c.mode << " " << c.reg;
  }
}

}  // namespace
