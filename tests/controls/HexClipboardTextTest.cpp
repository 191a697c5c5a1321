// The hexadecimal column's clipboard text: bytes to text for a copy, text to bytes for a paste.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HexClipboardText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexClipboardTextTest, ACopyWritesTwoUpperCaseDigitsPerByteSpaced) {
  EXPECT_EQ(HexTextOf(Bytes{0x4E, 0x75, 0x00, 0x01}), "4E 75 00 01");
  EXPECT_EQ(HexTextOf(Bytes{0xAB}), "AB");
  EXPECT_EQ(HexTextOf(Bytes{}), "");
}

struct PasteCase {
  const char* text;
  std::optional<Bytes> bytes;
};

TEST(HexClipboardTextTest, APasteTakesWholeHexadecimalBytesOrNothing) {
  const PasteCase cases[] = {
      // good
      {"DEADBEEF", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
      {"c0ffee", Bytes{0xC0, 0xFF, 0xEE}},
      {"4E 75 00 01", Bytes{0x4E, 0x75, 0x00, 0x01}},
      // spaced
      {"  DE AD\tBE\r\nEF \n", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
      {"DEAD BEEF", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
      // 0x before any group
      {"0x12 0x34", Bytes{0x12, 0x34}},
      {"0X1234 56", Bytes{0x12, 0x34, 0x56}},
      // bad: anything else
      {"DE,AD", std::nullopt},
      {"GG", std::nullopt},
      {"\"RTS\"", std::nullopt},
      {"$1234", std::nullopt},
      {"12 x34", std::nullopt},
      {"0x", std::nullopt},
      {"0x 12", std::nullopt},
      // odd digit counts, in the whole or in a group
      {"ABC", std::nullopt},
      {"0x123", std::nullopt},
      {"A BC D", std::nullopt},
      // empty
      {"", std::nullopt},
      {" \t\n", std::nullopt},
  };
  for (const PasteCase& c : cases) {
    EXPECT_EQ(ParseHexPaste(c.text), c.bytes) << '"' << c.text << '"';
  }
}

TEST(HexClipboardTextTest, WhatACopyGivesAPasteTakesBack) {
  Bytes every(256);
  for (std::size_t i = 0; i < every.size(); ++i) {
    every[i] = static_cast<std::uint8_t>(i);
  }
  EXPECT_EQ(ParseHexPaste(HexTextOf(every)), every);
}

}  // namespace
