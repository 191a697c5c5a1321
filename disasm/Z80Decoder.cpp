// The Z80 opcode map: one instruction of a window into text; its length is the bytes it read.
// Names are string views, so no length is counted while decoding.

#include <array>
#include <string>
#include <string_view>

#include "QorSysLib.h"
#include "QorZ80D.h"
#include "Z80Reader.h"

namespace {

// Returned as the whole text for every encoding left unnamed. The bytes read before it is reached
// still count toward the length: an unknown ED byte gives length 2.
constexpr const char* BadOrUnknown = "bad or unknow opcode";

// ---- Name tables ----

constexpr std::array<std::string_view, 8> Reg8Names = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
// Indexed by p (bits 5-4) wherever a register pair is named. Pair 3 is SP here and AF in
// Reg16AFNames, which only push and pop use.
constexpr std::array<std::string_view, 4> Reg16Names = {"BC", "DE", "HL", "SP"};
constexpr std::array<std::string_view, 4> Reg16AFNames = {"BC", "DE", "HL", "AF"};
// Indexed by y for ret, jp and call. The conditional jr indexes it by y - 4, so it only reaches
// the first four.
constexpr std::array<std::string_view, 8> CondNames = {"nz", "z", "nc", "c", "nv", "v", "ns", "s"};
// Indexed by y. The trailing space on the two-letter names pads every entry to three characters,
// so that "%s     " puts the operand in column 9, as "ld      " does.
constexpr std::array<std::string_view, 8> AluNames = {"add", "adc", "sub", "sbc",
                                                      "and", "xor", "or ", "cp "};
constexpr std::array<std::string_view, 8> RotNames = {"rlc", "rrc", "rl",  "rr",
                                                      "sla", "sra", "sll", "srl"};
// Indexed by y for x = 0, z = 7, and returned as the whole text.
constexpr std::array<std::string_view, 8> AccOpNames = {"rlca", "rrca", "rla ", "rra ",
                                                        "daa ", "cpl ", "scf ", "ccf "};
// Rows y = 4 to 7, columns z = 0 to 3.
constexpr std::array<std::array<std::string_view, 4>, 4> BlockOpNames = {{
    {"ldi", "cpi", "ini", " outi"},
    {"ldd", "cpd", "ind", " outd"},
    {"ldir", "cpir", "inir", " outir"},
    {"lddr", "cpdr", "indr", " outdr"},
}};
// Indexed by y of ED x = 1, z = 6. The second half repeats the first, so y and y + 4 print alike.
constexpr std::array<std::string_view, 8> ImModeNames = {"0", "0/1", "1", "2",
                                                         "0", "0/1", "1", "2"};
// Indexed by q in the register-pair forms. The 8-bit forms take entry 0 for z = 4 and entry 1 for
// z = 5.
constexpr std::array<std::string_view, 2> IncDecNames = {"inc", "dec"};
// Indexed by p / 2. The DD byte has p = 1 and FD has p = 3, which gives 0 and 1.
constexpr std::array<std::string_view, 2> IndexRegNames = {"IX", "IY"};

// Texts of x = 3, z = 3, y = 4 to 7; of x = 3, z = 1, q = 1 by p; of ED x = 1, z = 7 by y.
constexpr std::array<std::string_view, 4> ExchangeAndInterruptTexts = {
    "ex      (SP), HL", "ex      DE, HL", "di", "ei"};
constexpr std::array<std::string_view, 4> ReturnAndJumpTexts = {"ret", "exx", "jp      HL",
                                                                "ld      SP, HL"};
constexpr std::array<std::string_view, 8> SpecialLoadTexts = {
    "ld      I, A", "ld      R, A", "ld      A, I", "ld      A, R", "rrd", "rld", "nop", "nop"};

// The registers of the x = 0, z = 2 loads through an absolute address.
constexpr std::string_view HL = "HL";
constexpr std::string_view A = "A";

// ---- Number and operand texts ----

std::string ByteText(Z80Reader& in) {
  // Two hex digits of the next byte; the callers wrap them as "0…h".
  return HexText(in.Byte(), 2);
}
std::string WordText(Z80Reader& in) {
  return HexText(in.Word(), 4);
}

// The displacement byte is signed and counts from the end of the two-byte instruction. At position
// 0x100, the byte 0xFE gives 0x100 - 2 + 2 = 0x100, a jump to itself.
std::string RelativeTarget(Z80Reader& in, std::int32_t position) {
  const auto e = static_cast<std::int8_t>(in.Byte());
  const std::uint32_t target =
      static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(e) + 2u;
  return HexText(target, 4);
}

// Sign and magnitude of one displacement byte. Values of 128 or more are negative, with magnitude
// 256 - d, so 0xFE prints as "-" with magnitude 2.
std::string DisplacementText(Z80Reader& in) {
  const std::uint8_t d = in.Byte();
  std::string text(1, d < 128 ? '+' : '-');
  text += HexText(d < 128 ? d : 256 - d, 3);
  text += 'h';
  return text;
}

// The bit number of bit, res and set is y (0-7), one hex digit.
std::string BitText(const Z80Fields& f) {
  return HexText(f.y, 1);
}

// ---- CB prefix ----

std::string DecodeCB(Z80Reader& in) {
  // Reads the byte after CB. Rotates and shifts are named by y; bit, res and set use y as the bit
  // number. z picks the register, with 6 standing for (HL).
  const Z80Fields f = in.Fields();
  switch (f.x) {
    case 0:
      return Format("%s    %s", {RotNames[f.y], Reg8Names[f.z]});
    case 1:
      return Format("bit     %s, %s", {BitText(f), Reg8Names[f.z]});
    case 2:
      return Format("res     %s, %s", {BitText(f), Reg8Names[f.z]});
    default:
      return Format("set     %s, %s", {BitText(f), Reg8Names[f.z]});
  }
}

// ---- ED prefix ----

std::string DecodeEDLine1(Z80Reader& in, const Z80Fields& f) {
  switch (f.z) {
    case 0:
      // With y = 6, Reg8Names would print "(HL)", so this form and out (C) get texts of their own.
      if (f.y == 6)
        return "in      (C)";
      return Format("in      %s, (C)", {Reg8Names[f.y]});
    case 1:
      if (f.y == 6)
        return "out     (C)";
      return Format("out     (C), %s", {Reg8Names[f.y]});
    case 2:
      return Format(f.q == 0 ? "sbc     HL, %s" : "adc     HL, %s", {Reg16Names[f.p]});
    case 3:
      // q = 0 stores the pair at the address and q = 1 loads it; each form reads one address word.
      if (f.q == 0)
        return Format("ld      (z80_%sh), %s", {WordText(in), Reg16Names[f.p]});
      return Format("ld      %s, (z80_%sh)", {Reg16Names[f.p], WordText(in)});
    case 4:
      return "neg";
    case 5:
      // y = 1 is reti and every other y is retn.
      return f.y == 1 ? "reti" : "retn";
    case 6:
      return Format("im      %s", {ImModeNames[f.y]});
    default:
      return std::string(SpecialLoadTexts[f.y]);
  }
}

std::string DecodeED(Z80Reader& in) {
  const Z80Fields f = in.Fields();
  if (f.x == 1)
    return DecodeEDLine1(in, f);
  // Block operations sit only at x = 2, y 4-7, z 0-3; the row is y - 4 and the column is z.
  if (f.x == 2 && f.z <= 3 && f.y >= 4)
    return std::string(BlockOpNames[f.y - 4][f.z]);
  return BadOrUnknown;
}

// ---- DD and FD prefixes ----

std::string DecodeIndexedCB(Z80Reader& in, std::string_view r) {
  // In this layout the displacement precedes the final opcode byte, so it must be read first. The
  // form then takes 4 bytes: prefix, CB, d and the opcode.
  const std::string d = DisplacementText(in);
  const Z80Fields f = in.Fields();  // z is not looked at
  switch (f.x) {
    case 0:
      return Format("%s    (%s%s)", {RotNames[f.y], r, d});
    case 1:
      return Format("bit     %s, (%s%s)", {BitText(f), r, d});
    case 2:
      return Format("res     %s, (%s%s)", {BitText(f), r, d});
    default:
      return Format("set     %s, (%s%s)", {BitText(f), r, d});
  }
}

std::string DecodeIndexedLine0(Z80Reader& in, const Z80Fields& f, std::string_view r) {
  switch (f.z) {
    case 1:
      if (f.q == 0)
        return Format("ld      %s, 0%sh", {r, WordText(in)});
      return Format("%s     %s, %s", {"add", r, Reg16Names[f.p]});
    case 2:
      if (f.q == 0)
        return Format("ld      (z80_%sh), %s", {WordText(in), r});
      return Format("ld      %s, (z80_%sh)", {r, WordText(in)});
    case 3:
      return Format("%s     %s", {IncDecNames[f.q], r});
    case 4:
      // z = 4 is inc and z = 5 is dec, each of (r+d) and each reading one displacement byte.
      return Format("%s     (%s%s)", {IncDecNames[0], r, DisplacementText(in)});
    case 5:
      return Format("%s     (%s%s)", {IncDecNames[1], r, DisplacementText(in)});
    case 6: {
      // The displacement precedes the immediate, so the displacement is read first. The form then
      // takes 4 bytes: prefix, 36h, d and n.
      const std::string d = DisplacementText(in);
      return Format("ld      (%s%s), 0%sh", {r, d, ByteText(in)});
    }
    default:  // 0 and 7
      return BadOrUnknown;
  }
}

std::string DecodeIndexedLine1(Z80Reader& in, const Z80Fields& f, std::string_view r) {
  // The displacement is read before any check, so even the halt form counts 3 bytes.
  const std::string d = DisplacementText(in);
  if (f.z != 6)
    return Format("ld      (%s%s), %s", {r, d, Reg8Names[f.z]});
  if (f.y != 6)
    return Format("ld      %s, (%s%s)", {Reg8Names[f.y], r, d});
  return "halt";
}

std::string DecodeIndexedLine3(Z80Reader& in, const Z80Fields& f, std::string_view r) {
  // pop and push are chosen by z alone, whatever y is. z = 3, y = 1 is the CB byte, which leads to
  // the four-byte indexed bit forms.
  if (f.z == 1)
    return Format("pop     %s", {r});
  if (f.z == 5)
    return Format("push    %s", {r});
  if (f.z == 3 && f.y == 1)
    return DecodeIndexedCB(in, r);
  return BadOrUnknown;
}

// The fields are not looked at beyond what the forms name, so several encodings share a text.
std::string DecodeIndexed(Z80Reader& in, int p) {
  const std::string_view r = IndexRegNames[p / 2];
  const Z80Fields f = in.Fields();
  switch (f.x) {
    case 0:
      return DecodeIndexedLine0(in, f, r);
    case 1:
      return DecodeIndexedLine1(in, f, r);
    case 2:
      // ALU operation y with (r+d); z is not looked at.
      return Format("%s     A, (%s%s)", {AluNames[f.y], r, DisplacementText(in)});
    default:
      return DecodeIndexedLine3(in, f, r);
  }
}

// ---- Unprefixed opcodes ----

std::string DecodeLine0(Z80Reader& in, const Z80Fields& f, std::int32_t position) {
  switch (f.z) {
    case 0:
      // y 0-3 are fixed forms. y 4-7 are jr with CondNames[y - 4]: y = 5 gives "z".
      if (f.y == 0)
        return "nop";
      if (f.y == 1)
        return "ex      AF, AF'";
      if (f.y == 2)
        return Format("djnz    z80_%sh", {RelativeTarget(in, position)});
      if (f.y == 3)
        return Format("jr      z80_%sh", {RelativeTarget(in, position)});
      return Format("jr      %s, z80_%sh", {CondNames[f.y - 4], RelativeTarget(in, position)});
    case 1:
      if (f.q == 0)
        return Format("ld      %s, 0%sh", {Reg16Names[f.p], WordText(in)});
      return Format("%s     HL, %s", {"add", Reg16Names[f.p]});
    case 2: {
      // p 0 and 1 go through (BC) or (DE) with no operand bytes. p 2 and 3 read an absolute
      // address and move HL for p = 2 and A for p = 3.
      if (f.p <= 1) {
        if (f.q == 0)
          return Format("ld      (%s), %s", {Reg16Names[f.p], A});
        return Format("ld      %s, (%s)", {A, Reg16Names[f.p]});
      }
      const std::string_view reg = f.p == 2 ? HL : A;
      if (f.q == 0)
        return Format("ld      (z80_%sh), %s", {WordText(in), reg});
      return Format("ld      %s, (z80_%sh)", {reg, WordText(in)});
    }
    case 3:
      // q = 0 is inc and q = 1 is dec of pair p.
      return Format("%s     %s", {IncDecNames[f.q], Reg16Names[f.p]});
    case 4:
      return Format("%s     %s", {IncDecNames[0], Reg8Names[f.y]});
    case 5:
      return Format("%s     %s", {IncDecNames[1], Reg8Names[f.y]});
    case 6:
      return Format("ld      %s, 0%sh", {Reg8Names[f.y], ByteText(in)});
    default:
      return std::string(AccOpNames[f.y]);
  }
}

std::string DecodeLine3(Z80Reader& in, const Z80Fields& f) {
  switch (f.z) {
    case 0:
      return Format("ret     %s", {CondNames[f.y]});
    case 1:
      if (f.q == 0)
        return Format("pop     %s", {Reg16AFNames[f.p]});
      return std::string(ReturnAndJumpTexts[f.p]);
    case 2:
      return Format("jp      %s, z80_%sh", {CondNames[f.y], WordText(in)});
    case 3:
      // y = 1 is the CB prefix, whose byte then names the whole instruction. y 4-7 index
      // ExchangeAndInterruptTexts by y - 4.
      if (f.y == 0)
        return Format("jp      z80_%sh", {WordText(in)});
      if (f.y == 1)
        return DecodeCB(in);
      if (f.y == 2)
        return Format("out     0%sh, A", {ByteText(in)});
      if (f.y == 3)
        return Format("in      A, 0%sh", {ByteText(in)});
      return std::string(ExchangeAndInterruptTexts[f.y - 4]);
    case 4:
      return Format("call    %s, z80_%sh", {CondNames[f.y], WordText(in)});
    case 5:
      if (f.q == 0)
        return Format("push    %s", {Reg16AFNames[f.p]});
      // With q = 1, p = 0 is call, p = 2 is the ED prefix, and p 1 and 3 are the DD and FD
      // prefixes.
      if (f.p == 0)
        return Format("call    z80_%sh", {WordText(in)});
      if (f.p == 2)
        return DecodeED(in);
      return DecodeIndexed(in, f.p);
    case 6:
      return Format("%s     A, 0%sh", {AluNames[f.y], ByteText(in)});
    default:
      // The restart address is 8 * y: y = 7 gives 56, printed as "038h".
      return Format("rst     0%sh", {HexText(8 * f.y, 2)});
  }
}

std::string Decode(Z80Reader& in, std::int32_t position) {
  // The first byte is split into fields and x picks the quarter of the map. In x = 1, y = z = 6
  // would read "ld (HL), (HL)", so it prints halt.
  const Z80Fields f = in.Fields();
  switch (f.x) {
    case 0:
      return DecodeLine0(in, f, position);
    case 1:
      if (f.y == 6 && f.z == 6)
        return "halt";
      return Format("ld      %s, %s", {Reg8Names[f.y], Reg8Names[f.z]});
    case 2:
      return Format("%s     A, %s", {AluNames[f.y], Reg8Names[f.z]});
    default:
      return DecodeLine3(in, f);
  }
}

}  // namespace

DecodedInstruction DecodeInstructionZ80(std::span<const std::uint8_t> window,
                                        std::int32_t address) {
  // Reading starts at byte 0 of the window; address serves only the relative-jump targets. Length
  // and bytesRead are both the final position, since every byte read belongs to the instruction.
  Z80Reader in(window);
  // The text is decoded in place; the counts are taken after it, as a braced list is evaluated
  // in order.
  return DecodedInstruction{Decode(in, address), in.Position(), in.Position()};
}
