#include "CharacterEncoding.h"

#include <gtest/gtest.h>

#include "TextEncoding.h"
#include "TextFixtures.h"

namespace {

// The text of data read through the codec: characters, "\n" for line breaks, "[XX]" otherwise.
std::string Read(const TextCodec& codec, const Bytes& data) {
  std::string text;
  for (std::size_t at = 0; at < data.size();) {
    const Token token = codec.Decode(data, at);
    if (token.kind == TokenKind::Text) {
      text += token.text;
    } else if (token.kind == TokenKind::LineBreak) {
      text += "\n";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "[%02X]", data[at]);
      text += hex;
    }
    at += token.length;
  }
  return text;
}

// The default reads every byte as the rest of the program does; control characters are no text.
TEST(CharacterEncoding, Windows1252IsTheProgramsOwnConversion) {
  const EncodingCodec codec(Encoding::Windows1252);
  for (int byte = 0; byte < 256; ++byte) {
    const Bytes data = {static_cast<std::uint8_t>(byte)};
    const Token token = codec.Decode(data, 0);
    const char c = static_cast<char>(byte);
    EXPECT_EQ(token.length, 1u);
    if (byte == '\n') {
      EXPECT_EQ(token.kind, TokenKind::LineBreak);
    } else if (IsControlCharacter(c)) {
      EXPECT_EQ(token.kind, TokenKind::Unknown) << byte;
    } else {
      EXPECT_EQ(token.kind, TokenKind::Text) << byte;
      EXPECT_EQ(token.text, Windows1252ToUtf8(std::string(1, c))) << byte;
      EXPECT_EQ(codec.EncodeCharacter(token.text), data) << byte;
    }
  }
  EXPECT_EQ(codec.EncodeCharacter("\xE6\x97\xA5"), Bytes());  // 日
}

TEST(CharacterEncoding, ReadsEachEncodingsCharacters) {
  const struct {
    Encoding encoding;
    Bytes data;
    std::string text;
  } cases[] = {
      // "こんにちは、世界\n" and a backslash, which code page 932 keeps as ASCII.
      {Encoding::ShiftJis,
       {0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD, 0x81, 0x41, 0x90, 0xA2, 0x8A,
        0x45, 0x0A, 0x5C},
       "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81"
       "\xE4\xB8\x96\xE7\x95\x8C\n\\"},
      // A lead byte before a byte that cannot follow it, and one cut by the end of the data.
      {Encoding::ShiftJis, {0x82, 0x20, 0x41, 0x82}, "[82] A[82]"},
      // "日本" in EUC-JP, a half-width katakana (two bytes) and a JIS X 0212 kanji (three).
      {Encoding::EucJp,
       {0xC6, 0xFC, 0xCB, 0xDC, 0x8E, 0xB1, 0x8F, 0xB0, 0xA1},
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1\xE4\xB8\x82"},
      {Encoding::Utf8, BytesOf("a\xC3\xA7\xF0\x9F\x98\x80\xC3z\xE2\x80"),
       "a\xC3\xA7\xF0\x9F\x98\x80[C3]z[E2][80]"},
      {Encoding::Ascii, BytesOf("Hi\x80\x1B!"), "Hi[80][1B]!"},
  };
  for (const auto& c : cases) {
    const EncodingCodec codec(c.encoding);
    EXPECT_EQ(Read(codec, c.data), c.text) << InfoOf(c.encoding).name;
  }
}

TEST(CharacterEncoding, EncodesWhatItReadsBack) {
  const EncodingCodec shiftJis(Encoding::ShiftJis);
  EXPECT_EQ(shiftJis.EncodeCharacter("\xE4\xB8\x96"), Bytes({0x90, 0xA2}));  // 世
  EXPECT_EQ(shiftJis.EncodeCharacter("A"), Bytes({0x41}));
  EXPECT_EQ(shiftJis.EncodeCharacter("\n"), Bytes({0x0A}));
  EXPECT_EQ(shiftJis.EncodeCharacter("\xC3\xA7"), Bytes());  // ç is not in it
  EXPECT_EQ(shiftJis.EncodeCharacter("\x1B"), Bytes());      // nor are controls written
  EXPECT_EQ(shiftJis.EncodeCharacter("ab"), Bytes());        // one character at a time

  const EncodingCodec utf8(Encoding::Utf8);
  EXPECT_EQ(utf8.EncodeCharacter("\xE2\x82\xAC"), Bytes({0xE2, 0x82, 0xAC}));
}

TEST(CharacterEncoding, NamesAreTakenWithoutRegardToCase) {
  EXPECT_EQ(EncodingNamed("Shift-JIS"), Encoding::ShiftJis);
  EXPECT_EQ(EncodingNamed("UTF-8"), Encoding::Utf8);
  EXPECT_EQ(EncodingNamed("windows-1252"), Encoding::Windows1252);
  EXPECT_EQ(EncodingNamed("latin-9"), std::nullopt);
  for (const EncodingInfo& info : Encodings) {
    EXPECT_EQ(EncodingNamed(info.name), info.encoding);
    EXPECT_EQ(EncodingCodec(info.encoding).MaxTokenLength(), info.maxLength);
  }
}

}  // namespace
