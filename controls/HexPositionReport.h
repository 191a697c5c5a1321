#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "HexLayout.h"
#include "MemoryStream.h"
#include "QorM68000D.h"

// The hex view's position report, apart from any widget: after every paint the view loads the
// bytes at the cursor into the disassemblers' instruction window, decodes the instruction there
// and hands what it found to OnChangeOffsetPos.

// What a paint reports about the cursor position.
struct TQorHexParams {
  std::int64_t Offset = 0;
  // The address operand of a 68000 jump, branch or address instruction at the cursor; else 0.
  std::int64_t TargetAddress = 0;
  // The leading bytes read big-endian, as many as the display mode groups (four at most).
  std::int64_t Value = 0;
  // Binary digits of Value for dmByte (8) and dmWord (16); empty for the other modes.
  std::string BinaryText;
  std::string Disassembly;
  // The selection: its first and last byte and its length; all 0 when nothing is selected.
  std::int64_t SelectionStart = 0;
  std::int64_t SelectionEnd = 0;
  std::int64_t SelectionLength = 0;
};

// A decoder of the instruction held in a window's InstructionBytes (Disassemble68K,
// DisassembleZ80).
using TDisassembler = void (*)(InstructionWindow& window, std::int32_t position, std::string& text);

// The address operand of a 68000 jump, branch or address instruction whose first bytes are
// bytes, at offset; 0 when the bytes are none of those.
std::int64_t TargetAddressOf(const std::array<std::uint8_t, 16>& bytes, std::int64_t offset);
std::int64_t LeadingValue(const std::array<std::uint8_t, 16>& bytes, TDisplayMode mode);
std::string BinaryTextOf(std::int64_t value, TDisplayMode mode);

// Loads up to 16 bytes at offset into the window's InstructionBytes (zeros past the data), sets
// its InstructionAddress, decodes with decoder and builds the report. The stream is left after
// the bytes read.
TQorHexParams ReportPosition(MemoryStream& stream, InstructionWindow& window, std::int64_t offset,
                             TDisplayMode mode, TDisassembler decoder);

// Where instruction stepping goes from offset: past the instruction there, as decoder measures it
// from the bytes the last report loaded into the window.
std::int32_t NextInstructionOffset(InstructionWindow& window, std::int32_t offset,
                                   TDisassembler decoder);
