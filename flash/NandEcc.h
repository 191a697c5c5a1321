#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Hamming codes of NAND flash as the Linux kernel's software ECC computes them: 3 bytes for every
// 256 data bytes, enough to correct one flipped bit and notice two. Of each code, two bytes hold
// the 16 line parities (the parity of the bytes whose index has bit k clear, and of those whose
// index has it set, for k = 0 to 7) and the third the 6 column parities (the parity of one
// bit position pattern over all bytes) and two bits of 1. Every parity is stored inverted, so a
// block of 0xFF, as erased flash reads, has the code FF FF FF.
inline constexpr std::size_t EccBlockSize = 256;
inline constexpr std::size_t EccCodeSize = 3;

// Where the two bytes of line parities go. Linux's own order puts the parities of index bits 4-7
// first and those of bits 0-3 second; the SmartMedia order swaps the two.
enum class EccByteOrder { Linux, SmartMedia };

using EccCode = std::array<std::uint8_t, EccCodeSize>;

// The code of one block of EccBlockSize bytes.
EccCode HammingCode(std::span<const std::uint8_t, EccBlockSize> block, EccByteOrder order);

// The codes of the blocks of data (a whole number of blocks), one after another in codes, which
// holds EccCodeSize bytes for each block. Throws std::invalid_argument for other sizes.
void HammingCodes(std::span<const std::uint8_t> data, EccByteOrder order,
                  std::span<std::uint8_t> codes);
