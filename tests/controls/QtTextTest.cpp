/*
 * Checks the conversion between byte text and QString: each of the 256 byte values maps to one
 * character and back unchanged, and Windows-1252 bytes above 0x7F convert both ways.
 */
#include "QtText.h"

#include <gtest/gtest.h>

namespace {

TEST(QtText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int value = 0; value < 256; ++value) {
    all += static_cast<char>(value);
  }
  const QString text = TextToQString(all);
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(QStringToText(text), all);
}

// A character that Windows-1252 cannot hold comes back from QStringToText as a question mark.
TEST(QtText, ConvertsTheCodePageCharacters) {
  EXPECT_EQ(TextToQString("\x80\xE9"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA9"));
  EXPECT_EQ(QStringToText(QString::fromUtf8("S\xC3\xA3o \xE2\x82\xAC")), "S\xE3o \x80");
  EXPECT_EQ(QStringToText(QString::fromUtf8("\xE4\xB8\xAD")), "?");  // no Windows-1252 form
}

}  // namespace
