/*
 * Tests conversion between Windows-1252 and UTF-8 in both directions. It also checks the question
 * mark given for characters Windows-1252 lacks and for malformed UTF-8, and which bytes count as
 * control characters.
 */
#include "TextEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, ConvertsBothWays) {
  const struct {
    std::string windows1252;
    std::string utf8;
  } cases[] = {
      {"plain", "plain"},
      {"Diret\xF3rio", "Diretório"},
      {"\x80\x9F", "€Ÿ"},
      {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // undefined bytes survive as C1 controls
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252);
  }
}

TEST(TextEncoding, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToWindows1252("日本"), "??");
  // A lead byte with no continuation byte after it becomes one question mark.
  EXPECT_EQ(Utf8ToWindows1252("a\xC3"), "a?");
  EXPECT_EQ(Utf8ToWindows1252("\xFF"), "?");
}

TEST(TextEncoding, ControlCharactersAreC0DelAndTheFiveUndefinedBytes) {
  const std::string controls = "\x7F\x81\x8D\x8F\x90\x9D";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // A byte is a control character when it is below 0x20, is DEL, or is one of the five listed
    // bytes.
    const bool expected = byte < 0x20 || controls.find(c) != std::string::npos;
    EXPECT_EQ(IsControlCharacter(c), expected) << byte;
  }
}

TEST(TextEncoding, EveryByteRoundTrips) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  // All 256 bytes, NUL and the undefined ones included, come back unchanged.
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

}  // namespace
