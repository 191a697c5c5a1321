#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterCodec.h"

// The data inspector's values, apart from any widget: the bytes at the hex view's cursor read as
// numbers of each width and byte order, in binary, as a 68000 address and as a character, and a
// value typed into a row turned back into the bytes to write there. Texts are UTF-8.

enum class InspectorKind : std::uint8_t { Signed, Unsigned, Float, Binary, Address, Character };

struct InspectorRow {
  const char* name;
  InspectorKind kind;
  std::uint8_t size;  // bytes the row reads at the cursor and writes there
  bool bigEndian;     // the 68000's order: the most significant byte first
};

inline constexpr std::array<InspectorRow, 15> InspectorRows = {{
    {"int8", InspectorKind::Signed, 1, true},
    {"uint8", InspectorKind::Unsigned, 1, true},
    {"int16 BE", InspectorKind::Signed, 2, true},
    {"int16 LE", InspectorKind::Signed, 2, false},
    {"uint16 BE", InspectorKind::Unsigned, 2, true},
    {"uint16 LE", InspectorKind::Unsigned, 2, false},
    {"int32 BE", InspectorKind::Signed, 4, true},
    {"int32 LE", InspectorKind::Signed, 4, false},
    {"uint32 BE", InspectorKind::Unsigned, 4, true},
    {"uint32 LE", InspectorKind::Unsigned, 4, false},
    {"float32 BE", InspectorKind::Float, 4, true},
    {"float32 LE", InspectorKind::Float, 4, false},
    {"binário", InspectorKind::Binary, 1, true},
    {"endereço 68000", InspectorKind::Address, 4, true},
    {"caractere", InspectorKind::Character, 1, true},
}};

// The row's value of the bytes at the cursor (bytes holds what the data has from the cursor
// on): integers in decimal, floats with a decimal comma as the program writes numbers, binary as
// eight digits, the address as "$" and eight hexadecimal digits, the character through the
// codec. Nothing when fewer bytes remain than the row reads.
std::optional<std::string> FormatInspectorValue(const InspectorRow& row,
                                                std::span<const std::uint8_t> bytes,
                                                const CharacterCodec& codec);

// The bytes a value typed into the row stands for, in the row's byte order. Integers are decimal
// (with a sign), or hexadecimal after "0x" or "$" giving the bits; floats take a decimal comma
// or point; binary takes one to eight digits; the address is hexadecimal (1A2B, 0x1A2B or $1A2B)
// or decimal after "#"; the character is one character with a byte. Nothing for a value the row
// cannot hold: out of range, not a number, or empty.
std::optional<std::vector<std::uint8_t>> ParseInspectorValue(const InspectorRow& row,
                                                             std::string_view text,
                                                             const CharacterCodec& codec);
