/*
 * Checks Format, a printf-like formatter taking a list of FormatArgument values that holds
 * integers or texts. It accepts %d or %D, %x or %X (upper-case hexadecimal of the low 32 bits), %s
 * and %%, each with an optional "-" flag, width and precision. A bad format or an argument of the
 * wrong kind throws ConversionError.
 */
#include "QorSysLib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Precision on %d or %x sets a minimum digit count, with zeros placed after the sign; precision on
// %s cuts the text. Width only pads, so 0x123456789 under %x prints its low 32 bits, "23456789".
TEST(Format, Conversions) {
  using A = FormatArgument;
  const struct {
    const char* format;
    std::initializer_list<FormatArgument> arguments;
    const char* expected;
  } cases[] = {
      {"plain", {}, "plain"},
      {"", {}, ""},
      {"100%%", {}, "100%"},
      {"%d", {A{-42}}, "-42"},
      {"%D", {A{7}}, "7"},
      {"%.1d", {A{0}}, "0"},
      {"%.4d", {A{-5}}, "-0005"},
      {"%6.3d|", {A{-5}}, "  -005|"},
      {"%-6.3d|", {A{5}}, "005   |"},
      {"%d", {A{INT64_MIN}}, "-9223372036854775808"},
      {"%x", {A{255}}, "FF"},
      {"%X", {A{0}}, "0"},
      {"%.2X", {A{0xA}}, "0A"},
      {"%.2x", {A{0x123}}, "123"},
      {"%.8X", {A{-1}}, "FFFFFFFF"},  // unsigned 32-bit
      {"%x", {A{0x1'2345'6789}}, "23456789"},
      {"%6x|%-6X|", {A{0xAB}, A{0xCD}}, "    AB|CD    |"},
      {"%s", {A{"text"}}, "text"},
      {"%s", {A{""}}, ""},
      {"%-5s|", {A{"ab"}}, "ab   |"},
      {"%5s|", {A{"ab"}}, "   ab|"},
      {"%-3s|", {A{"abcdef"}}, "abcdef|"},  // a width never cuts
      {"%-4s", {A{""}}, "    "},
      {"%.2s", {A{"abc"}}, "ab"},
      {"ori.b   #$%.2X, %s", {A{0x3C}, A{"CCR"}}, "ori.b   #$3C, CCR"},
      {"swap.w  D%d", {A{3}}, "swap.w  D3"},
      {"%s%s%s", {A{"a"}, A{"b"}, A{"c"}}, "abc"},
      {"x%sy", {A{"\xE9"}}, "x\xE9y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.format, c.arguments), std::string(c.expected, std::strlen(c.expected)))
        << c.format;
  }
  // Texts of any length, NUL bytes included, from temporaries of the call.
  const std::string longText = std::string("a\0b", 3) + std::string(40, 'z');
  // The argument is a temporary std::string holding a NUL, so texts must be carried by length and
  // must not be cut at the first zero byte.
  EXPECT_EQ(Format("[%s]", {std::string(longText)}), "[" + longText + "]");
}

TEST(Format, ExtraArgumentsAreIgnored) {
  // Arguments left over after the format runs out raise no error.
  EXPECT_EQ(Format("%d", {1, 2}), "1");
}

// Missing arguments, %d or %x given text, %s given an integer, a cut-off spec, an unknown letter
// and a positional "%0:" all throw.
TEST(Format, RejectsMalformedFormatsAndMismatchedArguments) {
  using A = FormatArgument;
  const struct {
    const char* format;
    std::initializer_list<FormatArgument> arguments;
  } cases[] = {
      {"%d", {}},     {"%s %s", {A{"a"}}}, {"%d", {A{"1"}}},   {"%x", {A{"1"}}},
      {"%s", {A{1}}}, {"%", {A{1}}},       {"%-5", {A{1}}},    {"%.", {A{1}}},
      {"%q", {A{1}}}, {"%f", {A{1}}},      {"%0:s", {A{"a"}}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(Format(c.format, c.arguments), ConversionError) << c.format;
  }
}

}  // namespace
