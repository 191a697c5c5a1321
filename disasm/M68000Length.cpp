// Length of a 68000 instruction from its opcode word alone. The hex view steps over an
// instruction by this length; 0 marks the opcodes it does not size.

#include <array>
#include <initializer_list>

#include "QorM68000D.h"

namespace {

// Extension bytes of one operand by mode (0-6), and of mode 7 by register; mode 7 register 4
// (immediate) depends on the size code.
constexpr std::array<std::uint8_t, 7> ModeBytes = {0, 0, 0, 0, 0, 2, 2};
constexpr std::array<std::uint8_t, 8> AbsoluteModeBytes = {2, 4, 2, 2, 0, 0, 0, 0};

struct Fields {
  std::uint16_t op;
  int rx;
  int opmode;
  int size;
  int mode;
  int ry;
  int group;  // bits 11-6, for lines 0 and 4
};

Fields SplitOpcode(std::uint16_t op) {
  return Fields{op,     (op >> 9) & 7, (op >> 6) & 7, (op >> 6) & 3, (op >> 3) & 7,
                op & 7, (op >> 6) & 63};
}

bool Bit(std::uint16_t op, int bit) {
  return ((op >> bit) & 1) != 0;
}

// 2 + the extension bytes of the operand named by mode and Ry at size code s.
std::uint8_t WithOperand(const Fields& f, int s) {
  return static_cast<std::uint8_t>(2 + ExtensionBytes(s, f.mode, f.ry));
}

template <std::size_t N>
constexpr bool Contains(const std::array<int, N>& groups, int group) {
  for (int g : groups) {
    if (g == group)
      return true;
  }
  return false;
}

// ---- Line 0 ----

constexpr std::array<int, 10> ByteImmediateGroups = {0, 8, 16, 24, 32, 33, 34, 35, 40, 48};
constexpr std::array<int, 6> WordImmediateGroups = {1, 9, 17, 25, 41, 49};
constexpr std::array<int, 6> LongImmediateGroups = {2, 10, 18, 26, 42, 50};

std::uint8_t Line0Length(const Fields& f) {
  if (Bit(f.op, 8)) {
    if (f.mode == 1)
      return 4;  // movep
    return WithOperand(f, 2);
  }
  const int lowByte = f.op & 0xFF;
  if (lowByte == 0x3C || lowByte == 0x7C)
    return 4;
  if (Contains(ByteImmediateGroups, f.group))
    return 4 + ExtensionBytes(0, f.mode, f.ry);
  if (Contains(WordImmediateGroups, f.group))
    return 4 + ExtensionBytes(1, f.mode, f.ry);
  if (Contains(LongImmediateGroups, f.group))
    return 6 + ExtensionBytes(2, f.mode, f.ry);
  return 0;
}

// ---- Lines 1, 2, 3 ----

std::uint8_t MoveLength(const Fields& f, int s) {
  return static_cast<std::uint8_t>(2 + ExtensionBytes(s, f.mode, f.ry) +
                                   ExtensionBytes(s, f.opmode, f.rx));
}

// ---- Line 4 ----

enum class Line4Rule {
  None,          // 0
  SizedOperand,  // 2 + E(size)
  WordOperand,   // 2 + E(1)
  ByteOperand,   // 2 + E(0)
  LongOperand,   // 2 + E(2)
  ExtOrMovem,    // 2 for mode 0, else as Movem
  Movem,         // 4 + E(2) when bit 6 is set, 4 + E(1) when clear
  Group57,       // stop and link 4, the rest 2
};

struct Line4Groups {
  std::initializer_list<int> groups;
  Line4Rule rule;
};

// Line 4 with bit 8 clear, by group; groups not listed have length 0.
constexpr std::array<Line4Rule, 64> Line4RuleOfGroup = [] {
  std::array<Line4Rule, 64> table{};
  const Line4Groups rows[] = {
      {{0, 1, 2, 8, 9, 10, 16, 17, 18, 24, 25, 26, 40, 41, 42, 43}, Line4Rule::SizedOperand},
      {{3, 19, 27}, Line4Rule::WordOperand},
      {{32}, Line4Rule::ByteOperand},
      {{33, 58, 59}, Line4Rule::LongOperand},
      {{34, 35}, Line4Rule::ExtOrMovem},
      {{50, 51}, Line4Rule::Movem},
      {{57}, Line4Rule::Group57},
  };
  for (const Line4Groups& row : rows) {
    for (int group : row.groups)
      table[group] = row.rule;
  }
  return table;
}();

std::uint8_t MovemLength(const Fields& f) {
  return static_cast<std::uint8_t>(4 + ExtensionBytes(Bit(f.op, 6) ? 2 : 1, f.mode, f.ry));
}

std::uint8_t Line4Length(const Fields& f) {
  if (Bit(f.op, 8))
    return WithOperand(f, Bit(f.op, 6) ? 2 : 1);  // lea, chk
  if (f.op == 0x4AFC)
    return 2;
  switch (Line4RuleOfGroup[f.group]) {
    case Line4Rule::None:
      return 0;
    case Line4Rule::SizedOperand:
      return WithOperand(f, f.size);
    case Line4Rule::WordOperand:
      return WithOperand(f, 1);
    case Line4Rule::ByteOperand:
      return WithOperand(f, 0);
    case Line4Rule::LongOperand:
      return WithOperand(f, 2);
    case Line4Rule::ExtOrMovem:
      return f.mode == 0 ? 2 : MovemLength(f);
    case Line4Rule::Movem:
      return MovemLength(f);
    case Line4Rule::Group57:
      return (f.op == 0x4E72 || f.mode == 2) ? 4 : 2;
  }
  return 0;
}

// ---- Lines 5 to E ----

std::uint8_t Line5Length(const Fields& f) {
  if (f.size == 3 && f.mode == 1)
    return 4;  // DBcc
  return WithOperand(f, 0);
}

std::uint8_t Line6Length(const Fields& f) {
  return (f.op & 0xFF) != 0 ? 2 : 4;
}

std::uint8_t Line8Length(const Fields& f) {
  if (f.opmode == 4 && (f.mode == 0 || f.mode == 1))
    return 2;  // sbcd
  return WithOperand(f, f.size == 3 ? 1 : f.size);
}

std::uint8_t AddSubLength(const Fields& f) {
  if (f.size == 3)
    return WithOperand(f, Bit(f.op, 8) ? 2 : 1);  // suba, adda
  if (Bit(f.op, 8) && (f.mode == 0 || f.mode == 1))
    return 2;  // subx, addx
  return WithOperand(f, f.size);
}

std::uint8_t LineBLength(const Fields& f) {
  if (f.size == 3)
    return WithOperand(f, Bit(f.op, 8) ? 2 : 1);  // cmpa
  if (Bit(f.op, 8) && f.mode == 1)
    return 2;  // cmpm
  return WithOperand(f, f.size);
}

std::uint8_t LineCLength(const Fields& f) {
  const bool registerPair = f.mode == 0 || f.mode == 1;
  if (((f.opmode == 4 || f.opmode == 5) && registerPair) || (f.opmode == 6 && f.mode == 1)) {
    return 2;  // abcd, exg
  }
  if (f.opmode == 3 || f.opmode == 7)
    return WithOperand(f, 1);  // mulu, muls
  return WithOperand(f, f.size);
}

std::uint8_t LineELength(const Fields& f) {
  return f.size == 3 ? WithOperand(f, 1) : 2;
}

}  // namespace

std::uint8_t ExtensionBytes(int size, int mode, int reg) {
  if (mode == 7 && reg == 4)
    return size <= 1 ? 2 : 4;  // immediate
  return mode == 7 ? AbsoluteModeBytes[reg] : ModeBytes[mode];
}

std::uint8_t InstructionLength68K(std::uint16_t op) {
  const Fields f = SplitOpcode(op);
  switch (op >> 12) {
    case 0x0:
      return Line0Length(f);
    case 0x1:
    case 0x3:
      return MoveLength(f, 0);
    case 0x2:
      return MoveLength(f, 2);
    case 0x4:
      return Line4Length(f);
    case 0x5:
      return Line5Length(f);
    case 0x6:
      return Line6Length(f);
    case 0x7:
      return 2;
    case 0x8:
      return Line8Length(f);
    case 0x9:
    case 0xD:
      return AddSubLength(f);
    case 0xB:
      return LineBLength(f);
    case 0xC:
      return LineCLength(f);
    case 0xE:
      return LineELength(f);
    default:  // lines A and F
      return 0;
  }
}
