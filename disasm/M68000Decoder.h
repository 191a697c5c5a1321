#pragma once

#include <cstdint>
#include <span>

#include "DecodedInstruction.h"

// DecodeInstruction68K (QorM68000D.h) with its two bases apart, as Disassemble68K keeps them:
// branch targets count from position, PC-relative operands from pcAddress.
DecodedInstruction DecodeInstruction68K(std::span<const std::uint8_t> window, std::int32_t position,
                                        std::int32_t pcAddress);
