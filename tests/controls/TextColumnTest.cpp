// The character column's game text apart from the widget: the text window's lines, copy and
// paste through a table, find with its wrap, and the remembered choice's setting text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TableFile.h"
#include "TextChoice.h"
#include "TextCodecSearch.h"
#include "TextColumnCodec.h"
#include "TextListing.h"
#include "TranslationTable.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Letters from 0x10, a pair, a line break and an end token.
std::shared_ptr<const TranslationTable> GameTable() {
  return std::make_shared<const TranslationTable>(
      ParseTableFile("10=a\n11=b\n12=c\n14=e\n15=h\n16=t\n20= \n80=th\n*FE\n/FF\n").entries);
}

std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> texts;
  for (const TextLine& line : lines) {
    texts.push_back(line.Text());
  }
  return texts;
}

TEST(TextListingTest, BreaksLinesAtLineBreaksAndEndTokensAndShowsUnknownBytes) {
  // "the" [FE] "cab" [07] "a" [FF] "b"
  const Bytes data = {0x80, 0x14, 0xFE, 0x12, 0x10, 0x11, 0x07, 0x10, 0xFF, 0x11};
  const auto lines = ListText(*GameTable(), data, 0);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"the", "cab[07]a[FF]", "b"}));
  std::vector<std::int64_t> starts;
  for (const TextLine& line : lines) {
    starts.push_back(line.offset);
  }
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 3, 9}));
  // Each piece keeps its token's offset: the pair, then the unknown byte of the second line.
  EXPECT_EQ(lines[0].pieces[0], (TextPiece{0, "th"}));
  EXPECT_EQ(lines[1].pieces[3], (TextPiece{6, "[07]"}));
}

TEST(TextListingTest, StaysWithinItsLimits) {
  const Bytes data(100, 0x10);
  TextListingLimits limits;
  limits.maxLineTokens = 8;
  limits.maxLines = 3;
  const auto lines = ListText(*GameTable(), data, 10, limits);
  EXPECT_EQ(Texts(lines), std::vector<std::string>(3, "aaaaaaaa"));
  EXPECT_EQ(lines[2].offset, 26);
  limits.maxBytes = 5;
  EXPECT_EQ(Texts(ListText(*GameTable(), data, 10, limits)), (std::vector<std::string>{"aaaaa"}));
  EXPECT_TRUE(ListText(*GameTable(), data, 100).empty());  // from the end: nothing
}

TEST(TextColumnCodecTest, CopiesAndPastesThroughTheTable) {
  const TextColumnCodec codec(GameTable(), {});
  EXPECT_EQ(codec.Decode(Bytes{0x80, 0x14, 0xFE, 0x07, 0xFF}), "the\n[07][FF]");
  EXPECT_EQ(codec.Encode("the\r\nbat"),
            (Bytes{0x16, 0x15, 0x14, 0xFE, 0x11, 0x10, 0x16}));  // letter by letter
  EXPECT_EQ(codec.Encode("hex"), std::nullopt);                  // no x in the table
  EXPECT_EQ(codec.Encode("\xFF"), std::nullopt);                 // not UTF-8
}

// "the" stands as a pair and a letter at 2 and letter by letter at 8.
TEST(TextCodecSearchTest, FindsEveryWritingAndWrapsAroundTheEnds) {
  const Bytes data = {0x10, 0x10, 0x80, 0x14, 0x10, 0x10, 0x10, 0x10, 0x16, 0x15, 0x14};
  const auto search = TextCodecSearch::For(*GameTable(), "the");
  ASSERT_TRUE(search.has_value());
  EXPECT_EQ(search->Next(data, 0), (SearchHit{2, false}));
  EXPECT_EQ(search->Next(data, 3), (SearchHit{8, false}));
  EXPECT_EQ(search->Next(data, 9), (SearchHit{2, true}));
  EXPECT_EQ(search->Previous(data, 8), (SearchHit{2, false}));
  EXPECT_EQ(search->Previous(data, 2), (SearchHit{8, true}));
  EXPECT_FALSE(TextCodecSearch::For(*GameTable(), "xyz").has_value());
  EXPECT_FALSE(TextCodecSearch::For(*GameTable(), "").has_value());
}

TEST(TextChoiceTest, SettingTextsReadBack) {
  const std::vector<TextChoice> choices = {
      {},
      TextChoice::OfEncoding(Encoding::ShiftJis),
      TextChoice::OfTable("/jogos/fonte:1.tbl"),
  };
  for (const TextChoice& choice : choices) {
    EXPECT_EQ(ChoiceOfSetting(SettingTextOf(choice)), choice) << SettingTextOf(choice);
  }
  for (const char* unreadable : {"encoding:klingon", "table:", "tabela:x.tbl", "shift-jis"}) {
    EXPECT_EQ(ChoiceOfSetting(unreadable), TextChoice{}) << unreadable;
  }
}

}  // namespace
