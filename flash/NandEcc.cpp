#include "NandEcc.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

// The bits of a byte that each column parity covers, cp0 to cp5.
constexpr std::array<unsigned, 6> kColumnMasks = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
constexpr unsigned kByteParityBit = 1u << kColumnMasks.size();

// For every byte value: its six column parities in bits 0-5 and the parity of the whole byte in
// bit 6, so one look-up per data byte gives all the code needs from it.
constexpr std::array<std::uint8_t, 256> kByteParities = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned value = 0; value < table.size(); ++value) {
    unsigned parities = 0;
    for (std::size_t column = 0; column < kColumnMasks.size(); ++column) {
      parities |= (std::popcount(value & kColumnMasks[column]) & 1u) << column;
    }
    parities |= (std::popcount(value) & 1u) != 0 ? kByteParityBit : 0;
    table[value] = static_cast<std::uint8_t>(parities);
  }
  return table;
}();

// One byte of line parities for index bits firstBit to firstBit + 3: the parity of the bytes
// whose index has the bit set goes to the odd bit position, that of the others to the even one.
std::uint8_t LineParityByte(unsigned setLines, unsigned clearLines, unsigned firstBit) {
  unsigned result = 0;
  for (unsigned k = 0; k < 4; ++k) {
    result |= ((clearLines >> (firstBit + k)) & 1u) << (2 * k);
    result |= ((setLines >> (firstBit + k)) & 1u) << (2 * k + 1);
  }
  return static_cast<std::uint8_t>(result);
}

}  // namespace

EccCode HammingCode(std::span<const std::uint8_t, EccBlockSize> block, EccByteOrder order) {
  // Only bytes of odd parity change a line parity. XOR-ing the indexes of those bytes gives, in
  // bit k, the parity of all bytes whose index has bit k set.
  unsigned columns = 0;
  unsigned setLines = 0;
  for (unsigned index = 0; index < EccBlockSize; ++index) {
    const unsigned parities = kByteParities[block[index]];
    columns ^= parities;
    setLines ^= index & (0u - ((parities & kByteParityBit) != 0 ? 1u : 0u));
  }
  // The bytes with bit k clear hold the rest of the block's bits: their parity is the whole
  // block's parity against that of the bytes with it set.
  const unsigned clearLines = setLines ^ ((columns & kByteParityBit) != 0 ? 0xFFu : 0u);

  const auto low = static_cast<std::uint8_t>(~LineParityByte(setLines, clearLines, 0));
  const auto high = static_cast<std::uint8_t>(~LineParityByte(setLines, clearLines, 4));
  const auto columnByte = static_cast<std::uint8_t>(~((columns & 0x3Fu) << 2));
  if (order == EccByteOrder::Linux) {
    return {high, low, columnByte};
  }
  return {low, high, columnByte};
}

void HammingCodes(std::span<const std::uint8_t> data, EccByteOrder order,
                  std::span<std::uint8_t> codes) {
  const std::size_t blocks = data.size() / EccBlockSize;
  if (data.size() % EccBlockSize != 0 || codes.size() != blocks * EccCodeSize) {
    throw std::invalid_argument("Hamming codes need whole blocks of 256 bytes");
  }
  for (std::size_t block = 0; block < blocks; ++block) {
    const EccCode code =
        HammingCode(data.subspan(block * EccBlockSize).first<EccBlockSize>(), order);
    std::copy(code.begin(), code.end(),
              codes.begin() + static_cast<std::ptrdiff_t>(block * EccCodeSize));
  }
}
