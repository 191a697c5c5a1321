/*
 * Checks how TranslationTable decodes bytes into tokens, types a single character back into bytes,
 * and lists every byte sequence that can write a text for searching. DecodeAll walks data with
 * Decode, advancing by each token's length, and records kind, length and text for comparison.
 */
#include "TranslationTable.h"

#include <gtest/gtest.h>

#include "TextFixtures.h"

namespace {

struct Decoded {
  TokenKind kind;
  std::size_t length;
  std::string text;
  bool operator==(const Decoded&) const = default;
};

std::vector<Decoded> DecodeAll(const TextCodec& codec, const Bytes& data) {
  std::vector<Decoded> tokens;
  // Progress depends on every token, unknown ones included, having a length of at least one.
  for (std::size_t at = 0; at < data.size();) {
    const Token token = codec.Decode(data, at);
    tokens.push_back({token.kind, token.length, token.text});
    at += token.length;
  }
  return tokens;
}

TEST(TranslationTable, DecodesTheLongestEntryAtEachByte) {
  const TranslationTable table = GameTable();
  // The 2 comes from 9000, the longest entry in GameTable.
  EXPECT_EQ(table.MaxTokenLength(), 2u);
  // An unknown byte and the end token FF each take one byte, and decoding goes on after FF.
  const Bytes data = {0x81, 0x20, 0x90, 0x00, 0x90, 0x14, 0xFE, 0x80, 0x14, 0x42, 0xFF, 0x90};
  EXPECT_EQ(DecodeAll(table, data), (std::vector<Decoded>{
                                        {TokenKind::Text, 1, "the"},
                                        {TokenKind::Text, 1, " "},
                                        {TokenKind::Text, 2, "!"},  // 90 00 over 90
                                        {TokenKind::Text, 1, "?"},  // 90 alone
                                        {TokenKind::Text, 1, "e"},
                                        {TokenKind::LineBreak, 1, ""},
                                        {TokenKind::Text, 1, "th"},
                                        {TokenKind::Text, 1, "e"},
                                        {TokenKind::Unknown, 1, ""},
                                        {TokenKind::End, 1, ""},
                                        {TokenKind::Text, 1, "?"},  // its pair cut by the end
                                    }));
}

TEST(TranslationTable, AMultiByteEntryNeedsAllItsBytes) {
  // 3-byte entry whose 2-byte prefix is no entry: a byte short, only the first byte is read.
  const TranslationTable table(ParseTableFile("A0=x\nA0A1A2=long\n").entries);
  // A0 A1 at the end gives x, then A1, which has no entry of its own, is Unknown.
  EXPECT_EQ(
      DecodeAll(table, {0xA0, 0xA1, 0xA2, 0xA0, 0xA1}),
      (std::vector<Decoded>{
          {TokenKind::Text, 3, "long"}, {TokenKind::Text, 1, "x"}, {TokenKind::Unknown, 1, ""}}));
}

TEST(TranslationTable, TypingTakesTheShortestThenLowestEntry) {
  const TranslationTable table(
      ParseTableFile("9101=a\n52=a\n51=a\n30=b\n3132=c\n*FE\n*0A\n/FF=z\n").entries);
  // Among 9101, 52 and 51 for a, one byte beats two, and then 51 beats 52 whatever the file order.
  // For \n the lower line break 0A wins over FE.
  EXPECT_EQ(table.EncodeCharacter("a"), Bytes({0x51}));
  EXPECT_EQ(table.EncodeCharacter("c"), Bytes({0x31, 0x32}));
  EXPECT_EQ(table.EncodeCharacter("\n"), Bytes({0x0A}));
  EXPECT_EQ(table.EncodeCharacter("z"), Bytes());  // an end token is never typed
  EXPECT_EQ(table.EncodeCharacter("q"), Bytes());
}

// Find takes every way the table writes a text: a word, a pair and letters, letter by letter.
TEST(TranslationTable, SearchStepsOfferEveryWriting) {
  const TranslationTable table = GameTable();
  // steps holds one list per place in the text, its end included, so three letters give four
  // lists. Each ByteStep gives its bytes and the place they lead to.
  const TextSearchSteps steps = table.SearchSteps("the");
  EXPECT_FALSE(steps.unwritable);
  ASSERT_EQ(steps.steps.size(), 4u);
  const auto has = [&](std::size_t at, Bytes bytes, std::size_t next) {
    for (const ByteStep& step : steps.steps[at]) {
      if (step.bytes == bytes && step.next == next) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has(0, {0x81}, 3));
  EXPECT_TRUE(has(0, {0x80}, 2));
  EXPECT_TRUE(has(0, {0x16}, 1));
  EXPECT_TRUE(has(1, {0x15}, 2));
  EXPECT_TRUE(has(2, {0x14}, 3));

  // "z" has no entry: writing stops there, after "the ".
  EXPECT_EQ(table.SearchSteps("the z").unwritable, std::optional<std::size_t>(4));
  // unwritable names the first place that no entry writes; a lone \xC3, which is not valid UTF-8,
  // stops at 0.
  EXPECT_EQ(table.SearchSteps("\xC3").unwritable, std::optional<std::size_t>(0));
}

}  // namespace
