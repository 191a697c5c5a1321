#include "NandEcc.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, EccBlockSize>;

// The code computed bit by bit from the parity definitions, as plainly as they read. Line parity
// rp(2k) covers the bytes whose index has bit k clear, rp(2k+1) those with it set; column parity
// cp(2m) covers the bit positions with bit m clear, cp(2m+1) those with it set. Each is stored
// inverted: one byte rp7..rp0, one byte rp15..rp8 (Linux's order puts this one first, SmartMedia
// second), then cp5..cp0 and two bits of 1.
EccCode ReferenceCode(const Block& block, EccByteOrder order) {
  const auto bit = [&](unsigned byte, unsigned position) { return (block[byte] >> position) & 1u; };
  std::array<unsigned, 16> line{};
  std::array<unsigned, 6> column{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned position = 0; position < 8; ++position) {
      for (unsigned k = 0; k < 8; ++k) {
        line[2 * k + ((byte >> k) & 1u)] ^= bit(byte, position);
      }
      for (unsigned m = 0; m < 3; ++m) {
        column[2 * m + ((position >> m) & 1u)] ^= bit(byte, position);
      }
    }
  }
  unsigned low = 0;
  unsigned high = 0;
  for (unsigned j = 0; j < 8; ++j) {
    low |= (line[j] ^ 1u) << j;
    high |= (line[8 + j] ^ 1u) << j;
  }
  unsigned third = 3;
  for (unsigned j = 0; j < 6; ++j) {
    third |= (column[j] ^ 1u) << (j + 2);
  }
  const auto lowByte = static_cast<std::uint8_t>(low);
  const auto highByte = static_cast<std::uint8_t>(high);
  if (order == EccByteOrder::Linux) {
    return {highByte, lowByte, static_cast<std::uint8_t>(third)};
  }
  return {lowByte, highByte, static_cast<std::uint8_t>(third)};
}

Block Filled(std::uint8_t value) {
  Block block;
  block.fill(value);
  return block;
}

constexpr std::array<EccByteOrder, 2> kOrders = {EccByteOrder::Linux, EccByteOrder::SmartMedia};

TEST(NandEcc, FixedVectors) {
  Block oneBitAt15 = Filled(0);
  oneBitAt15[0x0F] = 0x01;  // index bits 0-3 set, 4-7 clear; column bit 0
  struct Case {
    const char* name;
    Block block;
    EccCode linuxOrder;
    EccCode smartMediaOrder;
  };
  const Case cases[] = {
      {"erased", Filled(0xFF), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"zeros", Filled(0x00), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"one bit in byte 15", oneBitAt15, {0xAA, 0x55, 0xAB}, {0x55, 0xAA, 0xAB}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HammingCode(c.block, EccByteOrder::Linux), c.linuxOrder) << c.name;
    EXPECT_EQ(HammingCode(c.block, EccByteOrder::SmartMedia), c.smartMediaOrder) << c.name;
  }
}

// Every block with one bit set, and random blocks, against the plain computation.
TEST(NandEcc, AgreesWithTheParityDefinitions) {
  std::vector<Block> blocks;
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned position = 0; position < 8; ++position) {
      Block block = Filled(0);
      block[byte] = static_cast<std::uint8_t>(1u << position);
      blocks.push_back(block);
    }
  }
  std::mt19937 random(25);
  for (int i = 0; i < 64; ++i) {
    Block block;
    for (std::uint8_t& byte : block) {
      byte = static_cast<std::uint8_t>(random());
    }
    blocks.push_back(block);
  }
  for (const Block& block : blocks) {
    for (const EccByteOrder order : kOrders) {
      ASSERT_EQ(HammingCode(block, order), ReferenceCode(block, order));
    }
  }
}

TEST(NandEcc, CodesOfAPageAreThoseOfItsBlocksInTurn) {
  std::vector<std::uint8_t> data(1792);
  std::mt19937 random(1792);
  for (std::uint8_t& byte : data) {
    byte = static_cast<std::uint8_t>(random());
  }
  std::vector<std::uint8_t> codes(21);
  HammingCodes(data, EccByteOrder::SmartMedia, codes);
  for (std::size_t block = 0; block < 7; ++block) {
    Block bytes;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(block * 256), 256, bytes.begin());
    const EccCode expected = ReferenceCode(bytes, EccByteOrder::SmartMedia);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), codes.begin() + 3 * block)) << block;
  }

  std::vector<std::uint8_t> wrongCodes(20);
  EXPECT_THROW(HammingCodes(data, EccByteOrder::Linux, wrongCodes), std::invalid_argument);
  EXPECT_THROW(HammingCodes(std::span(data).first(1000), EccByteOrder::Linux, codes),
               std::invalid_argument);
}

}  // namespace
