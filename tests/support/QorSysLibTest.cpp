/*
 * Checks the small text helpers: hexadecimal and decimal rendering, hex digit values, zero padding
 * to a fixed width, binary-text reading, byte reversal, 1-based Mid, splitting into lines and byte
 * length. Each test stands alone and calls one helper on literal inputs.
 */
#include "QorSysLib.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// The digit count is a minimum: shorter values get leading zeros, and longer ones are never cut. A
// count of 0 gives the bare digits, at least "0".
TEST(HexText, PadsToTheDigitCountAndNeverCuts) {
  const struct {
    std::uint32_t value;
    std::uint8_t digits;
    const char* expected;
  } cases[] = {
      {0, 0, "0"},
      {0x1F, 4, "001F"},
      {0x12345, 4, "12345"},
      {0xFFFFFFFF, 2, "FFFFFFFF"},
      {0xABCDEF, 0, "ABCDEF"},
      {static_cast<std::uint32_t>(-1), 8, "FFFFFFFF"},
      {0x7, 10, "0000000007"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexText(c.value, c.digits), c.expected) << c.value << " digits " << int{c.digits};
  }
  // Up to 255 digits, the widest a std::uint8_t count allows.
  EXPECT_EQ(HexText(1, 255), std::string(254, '0') + "1");
}

TEST(HexText64, UsesTheFullSixtyFourBits) {
  EXPECT_EQ(HexText64(0x8000000000000000u, 0), "8000000000000000");
  EXPECT_EQ(HexText64(static_cast<std::uint64_t>(-1), 2), std::string(16, 'F'));
  EXPECT_EQ(HexText64(0x1F, 4), "001F");
  EXPECT_EQ(HexText64(0, 0), "0");
}

TEST(DecText, PlainDecimalWithoutGrouping) {
  EXPECT_EQ(DecText(0), "0");
  EXPECT_EQ(DecText(-1234567), "-1234567");
  EXPECT_EQ(DecText(INT32_MIN), "-2147483648");
  EXPECT_EQ(DecText64(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(DecText64(INT64_MAX), "9223372036854775807");
}

// The refused characters sit just outside each digit range, along with a space, NUL and a high
// byte.
TEST(HexDigitValue, ReadsDigitsOfEitherCaseAndRefusesTheRest) {
  const std::string digits = "0123456789ABCDEF";
  for (std::size_t value = 0; value < digits.size(); ++value) {
    EXPECT_EQ(HexDigitValue(digits[value]), static_cast<int>(value)) << digits[value];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[value])));
    EXPECT_EQ(HexDigitValue(lower), static_cast<int>(value)) << lower;
  }
  for (const char other : {'G', 'g', '/', ':', '@', '`', ' ', '\0', '\xC1'}) {
    EXPECT_EQ(HexDigitValue(other), -1) << int{other};
  }
}

// The result is always exactly the width. Longer text keeps its rightmost characters, and a
// leading "-" stays first and counts toward the width: "-12345" at 3 gives "-45". A lone sign
// survives even at width 0.
TEST(PadZeros, GivesExactlyTheWidth) {
  const struct {
    const char* text;
    std::uint8_t width;
    const char* expected;
  } cases[] = {
      {"101", 8, "00000101"}, {"110011001", 8, "10011001"},
      {"-11", 4, "-011"},     {"-12345", 3, "-45"},
      {"", 3, "000"},         {"abc", 0, ""},
      {"-7", 0, "-"},         {"-", 3, "-00"},
      {"7", 1, "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadZeros(c.text, c.width), c.expected) << c.text << " to " << int{c.width};
  }
}

// Each "1" shifts in as a set bit and any other character as a clear bit. Bits wrap in 64 signed
// bits, so the 64th digit is the sign and a 65th shifts the first one out.
TEST(BinTextToDecText, ReadsOnesAsBitsAndAnythingElseAsZero) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"", "0"},
      {"0101", "5"},
      {"1x1", "5"},
      {"1111111111111111", "65535"},
      {"1" + std::string(63, '0'), "-9223372036854775808"},  // the 64th digit is the sign bit
      {std::string(64, '1'), "-1"},
      {"1" + std::string(64, '0'), "0"},  // a 65th digit shifts out
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinTextToDecText(c.text), c.expected) << c.text;
  }
}

TEST(StrReverse, ReversesBytes) {
  EXPECT_EQ(StrReverse(""), "");
  EXPECT_EQ(StrReverse("a\xE9"
                       "z"),
            "z\xE9"
            "a");
}

// Starts at 1 or below clamp to the first byte. A count of -1 takes the rest, while -2 or 0 give
// nothing, as does a start past the end, even INT32_MAX.
TEST(Mid, CountsFromOneAndClampsTheStart) {
  const struct {
    std::int32_t start;
    std::int16_t count;
    const char* expected;
  } cases[] = {
      {2, -1, "bc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {1, 10, "abc"}, {3, 1, "c"},
      {4, 1, ""},    {4, -1, ""},  {1, 0, ""},    {1, -2, ""},    {INT32_MAX, -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mid("abc", c.start, c.count), c.expected) << c.start << ", " << c.count;
  }
}

// Text whose bytes are all 32 or below gives no lines; anything else comes back whole and
// untrimmed as a single line.
TEST(TextToLines, KeepsTheUntrimmedTextWhenItHasContent) {
  EXPECT_TRUE(TextToLines("  ").empty());
  EXPECT_TRUE(TextToLines("").empty());
  EXPECT_TRUE(TextToLines(std::string("\0\t\r\n", 4)).empty());
  EXPECT_EQ(TextToLines(" 1A "), std::vector<std::string>{" 1A "});
  EXPECT_EQ(TextToLines("\xA0"), std::vector<std::string>{"\xA0"});  // above 32: not blank
}

// Length is counted in bytes, so a Latin-1 byte above 0x7F counts as one.
TEST(TextLength, CountsBytes) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("ab\xE7"), 3);
}

}  // namespace
