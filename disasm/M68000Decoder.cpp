// The 68000 opcode map: one instruction of a window into text, with the bytes the text read
// and the length the hex view steps over, which is the bytes read but for the forms of
// LengthRows. Formats and names are string views, so no length is counted while decoding.

#include "M68000Decoder.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "M68000Operands.h"
#include "QorM68000D.h"
#include "QorSysLib.h"

namespace {

constexpr std::size_t MaxTextLength = 48;
constexpr const char* UnknownOpcode = "Unknow Opcode";
constexpr const char* BadOpcode = "bad opcode";

// ---- Opcode fields ----

struct Opcode {
  std::uint16_t op;
  int line;    // bits 15-12
  int rx;      // bits 11-9
  int opmode;  // bits 8-6
  int size;    // bits 7-6
  int mode;    // bits 5-3
  int ry;      // bits 2-0
  int cond;    // bits 11-8
  int group;   // bits 11-6, the second-level index of lines 0 and 4
};

Opcode SplitOpcode(std::uint16_t op) {
  return Opcode{op,     op >> 12,       (op >> 9) & 7, (op >> 6) & 7, (op >> 6) & 3, (op >> 3) & 7,
                op & 7, (op >> 8) & 15, (op >> 6) & 63};
}

bool Bit(std::uint16_t op, int bit) {
  return ((op >> bit) & 1) != 0;
}

// Integer arguments of Format.
std::int64_t Number(std::uint32_t value) {
  return value;
}

// ---- Small texts shared by several lines ----

// Size 3 never reaches a suffix; its entry only keeps the table total.
constexpr std::array<std::string_view, 4> SizeSuffixes = {".b", ".w", ".l", ""};
constexpr std::array<std::string_view, 2> WordLongSuffixes = {".w", ".l"};

std::string_view SizeSuffix(int size) {
  return SizeSuffixes[size];
}
std::string_view WordLongSuffix(int bit) {
  return WordLongSuffixes[bit];
}

// Conditions 2-15; 0 and 1 depend on the line (see ConditionName).
constexpr std::array<std::string_view, 16> ConditionNames = {
    "",   "",   "hi", "ls", "cc", "cs", "ne", "eq",  //
    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

std::string ConditionName(const Opcode& o) {
  if (o.cond == 0)
    return o.line == 5 ? "t" : "ra";
  if (o.cond == 1) {
    if (o.line == 5)
      return o.mode == 1 ? "ra" : "f";
    return "sr";
  }
  return std::string(ConditionNames[o.cond]);
}

// The count of addq, subq and the immediate shifts: 1 to 8, with 0 standing for 8.
std::int64_t QuickValue(const Opcode& o) {
  return IIf(o.rx == 0, 8, o.rx);
}

// The label of a branch target, relative to the position the caller decodes at.
std::string BranchTargetText(std::int32_t position, std::int32_t displacement) {
  const std::uint32_t target =
      static_cast<std::uint32_t>(position) + 2u + static_cast<std::uint32_t>(displacement);
  return TargetLabel(static_cast<std::int32_t>(target));
}

std::uint32_t ReadImmediate(M68000Reader& in, int size) {
  if (size == 0)
    return in.Word() & 0xFF;
  if (size == 1)
    return in.Word();
  return in.Long();
}

// ---- Line 0: immediate and bit instructions ----

struct ImmediateRow {
  int group;
  std::string_view format;
  int size;                 // 0 byte, 1 word, 2 long; bit numbers are byte immediates
  std::uint16_t specialOp;  // the opcode that writes specialText in place of the operand
  const char* specialText;
};

// clang-format off
constexpr std::array<ImmediateRow, 22> ImmediateRows = {{
    {0,  "ori.b   #$%.2X, %s", 0, 0x003C, "CCR"},
    {1,  "ori.w   #$%.4X, %s", 1, 0x007C, "SR"},
    {2,  "ori.l   #$%.8X, %s", 2, 0, nullptr},
    {8,  "andi.b  #$%.2X, %s", 0, 0x023C, "CCR"},
    {9,  "andi.w  #$%.4X, %s", 1, 0x027C, "SR"},
    {10, "andi.l  #$%.8X, %s", 2, 0, nullptr},
    {16, "subi.b  #$%.2X, %s", 0, 0, nullptr},
    {17, "subi.w  #$%.4X, %s", 1, 0, nullptr},
    {18, "subi.l  #$%.8X, %s", 2, 0, nullptr},
    {24, "addi.b  #$%.2X, %s", 0, 0, nullptr},
    {25, "addi.w  #$%.4X, %s", 1, 0, nullptr},
    {26, "addi.l  #$%.8X, %s", 2, 0, nullptr},
    {32, "btst    #$%.2x, %s", 0, 0, nullptr},
    {33, "bchg    #%.2x, %s",  0, 0, nullptr},  // this format has no "$"
    {34, "bclr    #$%.2x, %s", 0, 0, nullptr},
    {35, "bset    #$%.2x, %s", 0, 0, nullptr},
    {40, "eori.b  #$%.2X, %s", 0, 0x0A3C, "CCR"},
    {41, "eori.w  #$%.4X, %s", 1, 0x0A7C, "SR"},
    {42, "eori.l  #$%.8X, %s", 2, 0, nullptr},
    {48, "cmpi.b  #$%.2X, %s", 0, 0, nullptr},
    {49, "cmpi.w  #$%.4X, %s", 1, 0, nullptr},
    {50, "cmpi.l  #$%.8X, %s", 2, 0, nullptr},
}};
// clang-format on

// The rows above indexed by group; groups without a row are "Unknow Opcode".
constexpr std::array<const ImmediateRow*, 64> ImmediateRowOfGroup = [] {
  std::array<const ImmediateRow*, 64> table{};
  for (const ImmediateRow& row : ImmediateRows)
    table[row.group] = &row;
  return table;
}();

constexpr std::array<std::string_view, 4> DynamicBitFormats = {
    "btst    D%.1d, %s", "bchg    D%.1d, %s", "bclr    D%.1d, %s", "bset    D%.1d, %s"};

std::string DecodeMovep(const Opcode& o, M68000Reader& in) {
  const bool registerToMemory = CBool(Variant::Integer(VariantKind::UInt16, o.op & 0x80));
  const std::string_view suffix = WordLongSuffix(Bit(o.op, 6));
  const std::uint16_t displacement = in.Word();
  if (registerToMemory) {
    return Format("movep%-3sD%.1d, #$%.4X(A%.1d)", {suffix, o.rx, displacement, o.ry});
  }
  return Format("movep%-3s#$%.4X(A%.1d), D%.1d", {suffix, displacement, o.ry, o.rx});
}

std::string DecodeLine0(const Opcode& o, M68000Reader& in, std::int32_t) {
  if (Bit(o.op, 8)) {
    if (o.mode == 1)
      return DecodeMovep(o, in);
    return Format(DynamicBitFormats[o.size], {o.rx, OperandText(in, 2, o.mode, o.ry)});
  }
  const ImmediateRow* row = ImmediateRowOfGroup[o.group];
  if (row == nullptr)
    return UnknownOpcode;
  const std::uint32_t immediate = ReadImmediate(in, row->size);
  const std::string operand = (row->specialText != nullptr && o.op == row->specialOp)
                                  ? std::string(row->specialText)
                                  : OperandText(in, row->size, o.mode, o.ry);
  return Format(row->format, {Number(immediate), operand});
}

// ---- Lines 1, 2, 3: move ----

struct MoveRow {
  std::string_view format;
  int size;
};

constexpr std::array<MoveRow, 3> MoveRows = {{
    {"move.b  %s, %s", 0},  // line 1
    {"move.l  %s, %s", 2},  // line 2
    {"move.w  %s, %s", 1},  // line 3
}};

std::string DecodeMove(const Opcode& o, M68000Reader& in, std::int32_t) {
  const MoveRow& row = MoveRows[o.line - 1];
  const std::string source = OperandText(in, row.size, o.mode, o.ry);
  const std::string destination = OperandText(in, row.size, o.opmode, o.rx);
  return Format(row.format, {source, destination});
}

// ---- Line 4: miscellaneous ----

enum class Line4Form {
  Fixed,             // the format is the text
  SizedOperand,      // SizeSuffix(size), operand(size)
  Operand,           // operand(operandSize)
  Register,          // Ry
  RegisterAndWord,   // Ry, one word
  Word,              // one word
  TrapVector,        // bits 3-0 of op
  Ext,               // WordLongSuffix(bit 6), operand(bit 6 + 1)
  MovemToMemory,     // mask word, then the operand
  MovemToRegisters,  // mask word, then the operand
};

struct Line4Row {
  std::uint16_t first;
  std::uint16_t last;
  Line4Form form;
  std::string_view format;
  int operandSize;
};

// Line 4 with bit 8 clear, tried from the top.
constexpr std::array<Line4Row, 37> Line4Rows = {{
    {0x4000, 0x40BF, Line4Form::SizedOperand, "negx%-4s%s", 0},
    {0x40C0, 0x40FF, Line4Form::Operand, "move    SR, %s", 1},
    {0x4200, 0x42BF, Line4Form::SizedOperand, "clr%-5s%s", 0},
    {0x42C0, 0x42FF, Line4Form::Fixed, UnknownOpcode, 0},
    {0x4400, 0x44BF, Line4Form::SizedOperand, "neg%-5s%s", 0},
    {0x44C0, 0x44FF, Line4Form::Operand, "move    %s, CCR", 1},
    {0x4600, 0x46BF, Line4Form::SizedOperand, "not%-5s%s", 0},
    {0x46C0, 0x46FF, Line4Form::Operand, "move    %s, SR", 1},
    {0x4800, 0x483F, Line4Form::Operand, "nbcd    %s", 0},
    {0x4840, 0x4847, Line4Form::Register, "swap.w  D%d", 0},
    {0x4848, 0x487F, Line4Form::Operand, "pea     %s", 2},
    {0x4880, 0x4887, Line4Form::Ext, "ext%-5s%s", 0},
    {0x48C0, 0x48C7, Line4Form::Ext, "ext%-5s%s", 0},
    {0x4888, 0x48BF, Line4Form::MovemToMemory, {}, 0},
    {0x48C8, 0x48FF, Line4Form::MovemToMemory, {}, 0},
    {0x4A00, 0x4ABF, Line4Form::SizedOperand, "tst%-5s%s", 0},
    {0x4AFC, 0x4AFC, Line4Form::Fixed, "illegal", 0},
    {0x4AC0, 0x4AFF, Line4Form::Operand, "tas.b %s", 0},
    {0x4C00, 0x4C7F, Line4Form::Fixed, BadOpcode, 0},
    {0x4C80, 0x4CFF, Line4Form::MovemToRegisters, {}, 0},
    {0x4E00, 0x4E3F, Line4Form::Fixed, UnknownOpcode, 0},
    {0x4E40, 0x4E4F, Line4Form::TrapVector, "trap    #$%.1X", 0},
    {0x4E50, 0x4E57, Line4Form::RegisterAndWord, "link    A%.1d, #$%.4X", 0},
    {0x4E58, 0x4E5F, Line4Form::Register, "unlk    A%.1d", 0},
    {0x4E60, 0x4E67, Line4Form::Register, "move    A%.1d, USP", 0},
    {0x4E68, 0x4E6F, Line4Form::Register, "move    USP, A%.1d", 0},
    {0x4E70, 0x4E70, Line4Form::Fixed, "reset", 0},
    {0x4E71, 0x4E71, Line4Form::Fixed, "nop", 0},
    {0x4E72, 0x4E72, Line4Form::Word, "stop    #$%.4X", 0},
    {0x4E73, 0x4E73, Line4Form::Fixed, "rte", 0},
    {0x4E74, 0x4E74, Line4Form::Fixed, BadOpcode, 0},
    {0x4E75, 0x4E75, Line4Form::Fixed, "rts", 0},
    {0x4E76, 0x4E76, Line4Form::Fixed, "trapv", 0},
    {0x4E77, 0x4E77, Line4Form::Fixed, "rtr", 0},
    {0x4E78, 0x4E7F, Line4Form::Fixed, UnknownOpcode, 0},
    {0x4E80, 0x4EBF, Line4Form::Operand, "jsr     %s", 2},
    {0x4EC0, 0x4EFF, Line4Form::Operand, "jmp     %s", 2},
}};

std::string DecodeMovem(const Opcode& o, M68000Reader& in, Line4Form form) {
  const std::uint16_t mask = in.Word();
  const int longSize = Bit(o.op, 6);
  const std::string_view suffix = WordLongSuffix(longSize);
  const std::string operand = OperandText(in, longSize + 1, o.mode, o.ry);
  const std::string registers = RegisterListText(mask, o.mode);
  if (form == Line4Form::MovemToMemory) {
    return Format("movem%-3s", {suffix}) + registers + Format(", %s", {operand});
  }
  return Format("movem%-3s%s, ", {suffix, operand}) + registers;
}

std::string DecodeLine4Row(const Opcode& o, M68000Reader& in, const Line4Row& row) {
  switch (row.form) {
    case Line4Form::Fixed:
      return std::string(row.format);
    case Line4Form::SizedOperand:
      return Format(row.format, {SizeSuffix(o.size), OperandText(in, o.size, o.mode, o.ry)});
    case Line4Form::Operand:
      return Format(row.format, {OperandText(in, row.operandSize, o.mode, o.ry)});
    case Line4Form::Register:
      return Format(row.format, {o.ry});
    case Line4Form::RegisterAndWord:
      return Format(row.format, {o.ry, in.Word()});
    case Line4Form::Word:
      return Format(row.format, {in.Word()});
    case Line4Form::TrapVector:
      return Format(row.format, {o.op & 0xF});
    case Line4Form::Ext: {
      const int longSize = Bit(o.op, 6);
      return Format(row.format,
                    {WordLongSuffix(longSize), OperandText(in, longSize + 1, o.mode, o.ry)});
    }
    case Line4Form::MovemToMemory:
    case Line4Form::MovemToRegisters:
      return DecodeMovem(o, in, row.form);
  }
  return UnknownOpcode;
}

std::string DecodeLine4(const Opcode& o, M68000Reader& in, std::int32_t) {
  if (Bit(o.op, 8)) {
    if (Bit(o.op, 6))
      return Format("lea     %s, A%.1d", {OperandText(in, 2, o.mode, o.ry), o.rx});
    return Format("chk.w   %s, D%.1d", {OperandText(in, 1, o.mode, o.ry), o.rx});
  }
  for (const Line4Row& row : Line4Rows) {
    if (o.op >= row.first && o.op <= row.last)
      return DecodeLine4Row(o, in, row);
  }
  return UnknownOpcode;
}

// ---- Line 5: addq, subq, Scc, DBcc ----

std::string DecodeLine5(const Opcode& o, M68000Reader& in, std::int32_t position) {
  if (o.size != 3) {
    const std::string_view format = Bit(o.op, 8) ? "subq%-4s#$0%.1d, %s" : "addq%-4s#$0%.1d, %s";
    return Format(format,
                  {SizeSuffix(o.size), QuickValue(o), OperandText(in, o.size, o.mode, o.ry)});
  }
  if (o.mode == 1) {
    const auto displacement = static_cast<std::int16_t>(in.Word());
    return Format("db%-6sD%.1d, %s",
                  {ConditionName(o), o.ry, BranchTargetText(position, displacement)});
  }
  return Format("s%-7s%s", {ConditionName(o), OperandText(in, 0, o.mode, o.ry)});
}

// ---- Line 6: Bcc, bra, bsr ----

std::string DecodeLine6(const Opcode& o, M68000Reader& in, std::int32_t position) {
  const std::uint8_t lowByte = o.op & 0xFF;
  if (CBool(Variant::Integer(VariantKind::UInt8, lowByte))) {
    return Format("b%-7s%s", {ConditionName(o) + ".s",
                              BranchTargetText(position, static_cast<std::int8_t>(lowByte))});
  }
  const auto displacement = static_cast<std::int16_t>(in.Word());
  return Format("b%-7s%s", {ConditionName(o), BranchTargetText(position, displacement)});
}

// ---- Line 7: moveq (bit 8 is not examined) ----

std::string DecodeLine7(const Opcode& o, M68000Reader&, std::int32_t) {
  const std::uint8_t lowByte = o.op & 0xFF;
  const std::string value =
      lowByte >= 0x80 ? Format("$FFFFFF%.2X", {lowByte}) : Format("$%.2X", {lowByte});
  return Format("moveq   #%s, D%.1d", {value, o.rx});
}

// ---- Lines 8, 9, B, C, D: rows chosen by opmode and mode ----

enum class PairForm {
  SizedToRegister,    // SizeSuffix(size), operand(size), Rx
  ToRegister,         // operand(operandSize), Rx
  SuffixToRegister,   // suffix, operand(operandSize), Rx
  SizedFromRegister,  // SizeSuffix(size), Rx, operand(size)
  SizedRegisters,     // SizeSuffix(size), Ry, Rx
  RegistersRyRx,      // Ry, Rx
  RegistersRxRy,      // Rx, Ry
};

constexpr int AnyMode = -1;

struct OpmodeRow {
  std::uint8_t opmodes;  // one bit per opmode the row takes
  int mode;              // the mode the row takes, or AnyMode
  PairForm form;
  std::string_view format;
  std::string_view suffix;
  int operandSize;
};

constexpr std::uint8_t Opmodes(std::initializer_list<int> opmodes) {
  std::uint8_t bits = 0;
  for (int opmode : opmodes)
    bits |= static_cast<std::uint8_t>(1 << opmode);
  return bits;
}

constexpr std::uint8_t Sizes = Opmodes({0, 1, 2});
constexpr std::uint8_t ToMemory = Opmodes({4, 5, 6});

constexpr std::array<OpmodeRow, 6> Line8Rows = {{
    {Sizes, AnyMode, PairForm::SizedToRegister, "or%-6s%s, D%.1d", {}, 0},
    {Opmodes({3}), AnyMode, PairForm::ToRegister, "divu.w  %s, D%.1d", {}, 1},
    {Opmodes({4}), 0, PairForm::RegistersRyRx, "sbcd    D%.1d, D%.1d", {}, 0},
    {Opmodes({4}), 1, PairForm::RegistersRyRx, "sbcd    -(A%.1d), -(A%.1d)", {}, 0},
    {ToMemory, AnyMode, PairForm::SizedFromRegister, "or%-6sD%.1d, %s", {}, 0},
    {Opmodes({7}), AnyMode, PairForm::ToRegister, "divs.w  %s, D%.1d", {}, 1},
}};

constexpr std::array<OpmodeRow, 6> Line9Rows = {{
    {Sizes, AnyMode, PairForm::SizedToRegister, "sub%-5s%s, D%.1d", {}, 0},
    {Opmodes({3}), AnyMode, PairForm::SuffixToRegister, "suba%-4s%s, A%.1d", ".w", 1},
    {ToMemory, 0, PairForm::SizedRegisters, "subx%-4sD%.1d, D%.1d", {}, 0},
    {ToMemory, 1, PairForm::SizedRegisters, "subx%-4s-(A%.1d), -(A%.1d)", {}, 0},
    {ToMemory, AnyMode, PairForm::SizedFromRegister, "sub%-5sD%.1d, %s", {}, 0},
    {Opmodes({7}), AnyMode, PairForm::SuffixToRegister, "suba%-4s%s, A%.1d", ".l", 2},
}};

constexpr std::array<OpmodeRow, 6> LineDRows = {{
    {Sizes, AnyMode, PairForm::SizedToRegister, "add%-5s%s, D%.1d", {}, 0},
    {Opmodes({3}), AnyMode, PairForm::SuffixToRegister, "adda%-4s%s, A%.1d", ".w", 1},
    {ToMemory, 0, PairForm::SizedRegisters, "addx%-4sD%.1d, D%.1d", {}, 0},
    {ToMemory, 1, PairForm::SizedRegisters, "addx%-4s-(A%.1d), -(A%.1d)", {}, 0},
    {ToMemory, AnyMode, PairForm::SizedFromRegister, "add%-5sD%.1d, %s", {}, 0},
    {Opmodes({7}), AnyMode, PairForm::SuffixToRegister, "adda%-4s%s, A%.1d", ".l", 2},
}};

constexpr std::array<OpmodeRow, 5> LineBRows = {{
    {Sizes, AnyMode, PairForm::SizedToRegister, "cmp%-5s%s, D%.1d", {}, 0},
    {Opmodes({3}), AnyMode, PairForm::SuffixToRegister, "cmpa%-4s%s, A%.1d", ".w", 1},
    {ToMemory, 1, PairForm::SizedRegisters, "cmpm%-4s(A%.1d)+, (A%.1d)+", {}, 0},
    {ToMemory, AnyMode, PairForm::SizedFromRegister, "eor%-5sD%.1d, %s", {}, 0},
    {Opmodes({7}), AnyMode, PairForm::SuffixToRegister, "cmpa%-4s%s, A%.1d", ".l", 2},
}};

// The first five rows compare bits 8-3 of op; opmode 6 with mode 0 falls through to and.l.
constexpr std::array<OpmodeRow, 9> LineCRows = {{
    {Opmodes({4}), 0, PairForm::RegistersRyRx, "abcd    D%.1d, D%.1d", {}, 0},
    {Opmodes({4}), 1, PairForm::RegistersRyRx, "abcd    -(A%.1d), -(A%.1d)", {}, 0},
    {Opmodes({5}), 0, PairForm::RegistersRxRy, "exg.l   D%.1d, D%.1d", {}, 0},
    {Opmodes({5}), 1, PairForm::RegistersRxRy, "exg.l   A%.1d, A%.1d", {}, 0},
    {Opmodes({6}), 1, PairForm::RegistersRxRy, "exg.l   D%.1d, A%.1d", {}, 0},
    {Opmodes({3}), AnyMode, PairForm::ToRegister, "mulu.w  %s, D%.1d", {}, 1},
    {Opmodes({7}), AnyMode, PairForm::ToRegister, "muls.w  %s, D%.1d", {}, 1},
    {ToMemory, AnyMode, PairForm::SizedFromRegister, "and%-5sD%.1d, %s", {}, 0},
    {Sizes, AnyMode, PairForm::SizedToRegister, "and%-5s%s, D%.1d", {}, 0},
}};

std::string DecodeOpmodeRow(const Opcode& o, M68000Reader& in, const OpmodeRow& row) {
  switch (row.form) {
    case PairForm::SizedToRegister:
      return Format(row.format, {SizeSuffix(o.size), OperandText(in, o.size, o.mode, o.ry), o.rx});
    case PairForm::ToRegister:
      return Format(row.format, {OperandText(in, row.operandSize, o.mode, o.ry), o.rx});
    case PairForm::SuffixToRegister:
      return Format(row.format, {row.suffix, OperandText(in, row.operandSize, o.mode, o.ry), o.rx});
    case PairForm::SizedFromRegister:
      return Format(row.format, {SizeSuffix(o.size), o.rx, OperandText(in, o.size, o.mode, o.ry)});
    case PairForm::SizedRegisters:
      return Format(row.format, {SizeSuffix(o.size), o.ry, o.rx});
    case PairForm::RegistersRyRx:
      return Format(row.format, {o.ry, o.rx});
    case PairForm::RegistersRxRy:
      return Format(row.format, {o.rx, o.ry});
  }
  return UnknownOpcode;
}

template <std::size_t N>
std::string DecodeByOpmode(const Opcode& o, M68000Reader& in,
                           const std::array<OpmodeRow, N>& rows) {
  for (const OpmodeRow& row : rows) {
    const bool opmodeMatches = ((row.opmodes >> o.opmode) & 1) != 0;
    if (opmodeMatches && (row.mode == AnyMode || row.mode == o.mode)) {
      return DecodeOpmodeRow(o, in, row);
    }
  }
  return UnknownOpcode;
}

std::string DecodeLine8(const Opcode& o, M68000Reader& in, std::int32_t) {
  return DecodeByOpmode(o, in, Line8Rows);
}
std::string DecodeLine9(const Opcode& o, M68000Reader& in, std::int32_t) {
  return DecodeByOpmode(o, in, Line9Rows);
}
std::string DecodeLineB(const Opcode& o, M68000Reader& in, std::int32_t) {
  return DecodeByOpmode(o, in, LineBRows);
}
std::string DecodeLineC(const Opcode& o, M68000Reader& in, std::int32_t) {
  return DecodeByOpmode(o, in, LineCRows);
}
std::string DecodeLineD(const Opcode& o, M68000Reader& in, std::int32_t) {
  return DecodeByOpmode(o, in, LineDRows);
}

// ---- Lines A and F: reserved ----

std::string DecodeReserved(const Opcode&, M68000Reader&, std::int32_t) {
  return BadOpcode;
}

// ---- Line E: shifts and rotates ----

// Indexed by direction (bit 8: right, left), kind (bits 4-3) and count form (bit 5).
constexpr std::array<std::array<std::array<std::string_view, 2>, 4>, 2> RegisterShiftFormats = {{
    {{
        {"asr%-5s#$0%.1d, D%.1d", "asr%-5sD%.1d, D%.1d"},
        {"lsr%-5s#$0%.1d, D%.1d", "lsr%-5sD%.1d, D%.1d"},
        {"roxr%-4s#$0%.1d, D%.1d", "roxr%-4sD%.1d, D%.1d"},
        {"ror%-5s#$0%.1d, D%.1d", "ror%-5sD%.1d, D%.1d"},
    }},
    {{
        {"asl%-5s#$0%.1d, D%.1d", "asl%-5sD%.1d, D%.1d"},
        {"lsl%-5s#$0%.1d, D%.1d", "lsl%-5sD%.1d, D%.1d"},
        {"roxl%-4s#$0%.1d, D%.1d", "roxl%-4sD%.1d, D%.1d"},
        {"rol%-5s#$0%.1d, D%.1d", "rol%-5sD%.1d, D%.1d"},
    }},
}};

// Indexed by bits 10-8; bit 11 is not examined.
constexpr std::array<std::string_view, 8> MemoryShiftFormats = {
    "asr.w   %s", "asl.w   %s", "lsr.w   %s", "lsl.w   %s",
    "roxr.w  %s", "roxl.w  %s", "ror.w   %s", "rol.w   %s"};

std::string DecodeLineE(const Opcode& o, M68000Reader& in, std::int32_t) {
  if (o.size == 3) {
    return Format(MemoryShiftFormats[(o.op >> 8) & 7], {OperandText(in, 1, o.mode, o.ry)});
  }
  const int kind = (o.op >> 3) & 3;
  const bool countInRegister = Bit(o.op, 5);
  const std::string_view format = RegisterShiftFormats[Bit(o.op, 8)][kind][countInRegister];
  const std::int64_t count = countInRegister ? o.rx : QuickValue(o);
  return Format(format, {SizeSuffix(o.size), count, o.ry});
}

// ---- Dispatch on line ----

using LineDecoder = std::string (*)(const Opcode&, M68000Reader&, std::int32_t);

constexpr std::array<LineDecoder, 16> LineDecoders = {
    DecodeLine0, DecodeMove,  DecodeMove,     DecodeMove,   // 0-3
    DecodeLine4, DecodeLine5, DecodeLine6,    DecodeLine7,  // 4-7
    DecodeLine8, DecodeLine9, DecodeReserved, DecodeLineB,  // 8-B
    DecodeLineC, DecodeLineD, DecodeLineE,    DecodeReserved};

// ---- Length ----

// The opcodes whose length differs from the bytes their text reads; the first row whose mask
// takes the opcode to its match gives the length. Every other opcode's length is what its text
// reads.
struct LengthRow {
  std::uint16_t mask;
  std::uint16_t match;
  std::uint8_t length;
};

constexpr std::array<LengthRow, 14> LengthRows = {{
    // Line 0 with bit 8 clear and low byte 3C or 7C counts one immediate word, whatever the
    // group: the CCR and SR forms of ori, andi and eori read just that; subi, addi, cmpi and
    // the static btst and bchg read a second word as an immediate operand; 0E3C and 0E7C read
    // nothing more.
    {0xF1BF, 0x003C, 4},
    // addq.l and subq.l with an immediate operand count it as a word; the text reads a long.
    {0xF0FF, 0x50BC, 4},
    // Patterns the hex view does not step over: length 0, so the cursor stays where it is.
    {0xFFC0, 0x00C0, 0},  // 00C0-00FF
    {0xFFC0, 0x02C0, 0},  // 02C0-02FF
    {0xFFC0, 0x04C0, 0},  // 04C0-04FF
    {0xFFC0, 0x06C0, 0},  // 06C0-06FF
    {0xFFC0, 0x0AC0, 0},  // 0AC0-0AFF
    {0xFFC0, 0x0CC0, 0},  // 0CC0-0CFF
    {0xFF00, 0x0E00, 0},  // 0E00-0EFF
    {0xFFC0, 0x42C0, 0},  // 42C0-42FF
    {0xFF80, 0x4C00, 0},  // 4C00-4C7F
    {0xFFC0, 0x4E00, 0},  // 4E00-4E3F
    {0xF000, 0xA000, 0},  // line A
    {0xF000, 0xF000, 0},  // line F
}};

constexpr bool EveryLengthRowNamesItsLine() {
  for (const LengthRow& row : LengthRows) {
    if ((row.mask >> 12) != 0xF)
      return false;
  }
  return true;
}
static_assert(EveryLengthRowNamesItsLine(), "LineHasLengthRows looks rows up by line");

// Whether any row above takes opcodes of a line: most lines have none to look through.
constexpr std::array<bool, 16> LineHasLengthRows = [] {
  std::array<bool, 16> lines{};
  for (const LengthRow& row : LengthRows)
    lines[row.match >> 12] = true;
  return lines;
}();

std::uint8_t LengthOf(std::uint16_t op, std::uint8_t bytesRead) {
  if (!LineHasLengthRows[op >> 12])
    return bytesRead;
  for (const LengthRow& row : LengthRows) {
    if ((op & row.mask) == row.match)
      return row.length;
  }
  return bytesRead;
}

}  // namespace

DecodedInstruction DecodeInstruction68K(std::span<const std::uint8_t> window, std::int32_t position,
                                        std::int32_t pcAddress) {
  M68000Reader in(window, pcAddress);
  const std::uint16_t op = in.Word();
  std::string text = LineDecoders[op >> 12](SplitOpcode(op), in, position);
  if (text.size() > MaxTextLength)
    text.resize(MaxTextLength);
  return DecodedInstruction{std::move(text), LengthOf(op, in.Position()), in.Position()};
}

DecodedInstruction DecodeInstruction68K(std::span<const std::uint8_t> window,
                                        std::int32_t address) {
  return DecodeInstruction68K(window, address, address);
}
