#include "TextFind.h"

#include <gtest/gtest.h>

#include "CharacterEncoding.h"
#include "TextFixtures.h"

namespace {

std::vector<TextMatch> AllMatches(const TextFind& find, const Bytes& data) {
  std::vector<TextMatch> matches;
  const auto last = static_cast<std::int64_t>(data.size()) - 1;
  for (auto match = find.FindForward(data, 0, last); match;
       match = find.FindForward(data, match->offset + 1, last)) {
    matches.push_back(*match);
  }
  return matches;
}

TEST(TextFind, FindsEveryWritingOfTheText) {
  const TranslationTable table = GameTable();
  const TextFind find(table.SearchSteps("the"));
  const Bytes data = {
      0x81,              // 0: the word
      0x80, 0x14,        // 1: a pair and a letter
      0x16, 0x15, 0x14,  // 3: letter by letter
      0x16, 0x15, 0x20,  // 6: "th " is no match
      0x16, 0x15,        // 9: cut by the end
  };
  EXPECT_EQ(AllMatches(find, data), (std::vector<TextMatch>{{0, 1}, {1, 2}, {3, 3}}));
  EXPECT_EQ(find.FindBackward(data, 0, 10), (TextMatch{3, 3}));
  EXPECT_EQ(find.FindBackward(data, 0, 2), (TextMatch{1, 2}));
  EXPECT_EQ(find.FindForward(data, 4, 10), std::nullopt);
}

TEST(TextFind, AnEncodingFindsItsBytes) {
  const EncodingCodec shiftJis(Encoding::ShiftJis);
  const TextFind find(shiftJis.SearchSteps("\xE4\xB8\x96\xE7\x95\x8C"));  // 世界
  const Bytes data = {0x41, 0x90, 0xA2, 0x8A, 0x45, 0x42};
  EXPECT_EQ(find.FindForward(data, 0, 5), (TextMatch{1, 4}));
}

TEST(TextFind, TextThatCannotBeWrittenMatchesNowhere) {
  const TranslationTable table = GameTable();
  const Bytes data = {0x16, 0x15, 0x14};
  EXPECT_EQ(TextFind(table.SearchSteps("thez")).FindForward(data, 0, 2), std::nullopt);
  EXPECT_EQ(TextFind(table.SearchSteps("")).FindForward(data, 0, 2), std::nullopt);
}

// Where a is 61, aa 61 61 and aaa 61 61 61, a run of 64 a's can be split in more ways than could
// ever be tried one by one; each place of the text is tried once per offset that reaches it.
TEST(TextFind, ManyChainsCostNoMoreThanThePlaces) {
  const TranslationTable table(ParseTableFile("61=a\n6161=aa\n616161=aaa\n").entries);
  const TextFind find(table.SearchSteps(std::string(64, 'a')));
  Bytes data(4096, 0x61);
  data.push_back(0x00);
  const auto matches = AllMatches(find, data);
  ASSERT_EQ(matches.size(), 4096u - 63u);
  EXPECT_EQ(matches.front(), (TextMatch{0, 64}));
  EXPECT_EQ(matches.back(), (TextMatch{4096 - 64, 64}));
}

}  // namespace
