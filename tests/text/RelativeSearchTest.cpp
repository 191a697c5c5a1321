#include "RelativeSearch.h"

#include <gtest/gtest.h>

#include "StringScan.h"
#include "TextFixtures.h"

namespace {

// Deterministic filler that is no text in any width (a linear congruential generator).
Bytes Noise(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  for (auto& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// A made-up encoding: a to z from `lower`, A to Z from `upper`, space at `space`.
struct MadeUpEncoding {
  std::uint32_t lower;
  std::uint32_t upper;
  std::uint32_t space;
  ValueWidth width;

  Bytes Encode(std::string_view text) const {
    Bytes bytes;
    for (const char c : text) {
      const std::uint32_t value = c == ' '               ? space
                                  : c >= 'a' && c <= 'z' ? lower + (c - 'a')
                                                         : upper + (c - 'A');
      const Bytes unit = ValueBytes(value, width);
      bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    return bytes;
  }
};

// Noise, a zero byte, the text, a zero byte, noise: returns the text's offset.
std::size_t Plant(Bytes& data, const Bytes& text, std::size_t at) {
  data[at - 1] = 0;
  std::copy(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
  data[at + text.size()] = 0;
  return at;
}

RelativeText TextOf(std::string_view text) {
  RelativeText::Problem problem;
  auto relative = RelativeText::From(text, problem);
  EXPECT_TRUE(relative) << text;
  return *relative;
}

// The text is found in its made-up encoding, and the table the hit proposes, written as a table
// file and read back, decodes it again.
TEST(RelativeSearch, FindsPlantedTextAndItsTableReadsItBack) {
  const MadeUpEncoding encodings[] = {
      {0x40, 0x80, 0x05, ValueWidth::Byte},
      {0x0141, 0x0161, 0x0120, ValueWidth::WordLittleEndian},
      {0x1A00, 0x0300, 0x0001, ValueWidth::WordBigEndian},
  };
  const std::string planted = "Hello World";
  for (const MadeUpEncoding& encoding : encodings) {
    Bytes data = Noise(5000, 7);
    const std::size_t at = Plant(data, encoding.Encode(planted), 3001);  // an odd offset
    const auto hits = FindRelative(TextOf(planted), data);
    ASSERT_EQ(hits.size(), 1u) << static_cast<int>(encoding.width);
    const RelativeHit& hit = hits[0];
    EXPECT_EQ(hit.offset, static_cast<std::int64_t>(at));
    EXPECT_EQ(hit.width, encoding.width);
    // Both alphabets whole, and the space the text showed.
    ASSERT_EQ(hit.table.size(), 26u + 26u + 1u);
    EXPECT_EQ(hit.table.front(), (ProposedEntry{encoding.space, " "}));

    const TableFile file = ParseTableFile(TableFileText(hit));
    EXPECT_TRUE(file.warnings.empty());
    const TranslationTable table(file.entries);
    const auto strings = FindStrings(table, data);
    const auto found = std::find_if(strings.begin(), strings.end(), [&](const FoundString& s) {
      return s.offset == static_cast<std::int64_t>(at);
    });
    ASSERT_NE(found, strings.end());
    EXPECT_EQ(found->text, planted);
  }
}

TEST(RelativeSearch, TheProposedTableIsATableFile) {
  RelativeHit hit;
  hit.width = ValueWidth::WordLittleEndian;
  hit.table = {{0x0120, " "}, {0x0141, "a"}, {0xFF00, "z"}};
  EXPECT_EQ(TableFileText(hit), "2001= \n4101=a\n00FF=z\n");
  hit.width = ValueWidth::WordBigEndian;
  EXPECT_EQ(TableFileText(hit), "0120= \n0141=a\nFF00=z\n");
}

// Only letters of one case are measured against each other; everything else matches anything,
// but one value never stands for two characters.
TEST(RelativeSearch, CasesAreMeasuredApartAndValuesStandForOneCharacter) {
  const struct {
    const char* text;
    Bytes data;
    bool hit;
  } cases[] = {
      {"ab", {0x10, 0x11}, true},
      {"ab", {0x10, 0x12}, false},
      {"aZb", {0x10, 0x77, 0x11}, true},   // Z is alone in its case
      {"a.b", {0x10, 0x33, 0x11}, true},   // so is any other character
      {"a.b", {0x10, 0x10, 0x11}, false},  // . and a cannot both be 10
      {"Aab", {0x10, 0x10, 0x11}, false},  // nor A and a
      {"aAbB", {0x10, 0x40, 0x11, 0x41}, true},
      {"aAbB", {0x10, 0x40, 0x11, 0x42}, false},
      {"a.b.", {0x10, 0x20, 0x11, 0x21}, true},  // . has two values: it gets no entry
  };
  for (const auto& c : cases) {
    const auto hits = FindRelative(TextOf(c.text), c.data);
    const bool byteHit = !hits.empty() && hits[0].offset == 0 && hits[0].width == ValueWidth::Byte;
    EXPECT_EQ(byteHit, c.hit) << c.text;
  }
  const auto hits = FindRelative(TextOf("a.b."), Bytes{0x10, 0x20, 0x11, 0x21});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].table.size(), 26u);  // a to z from 10 to 29, and no "."

  // An alphabet is proposed only as far as the values go: here from w at 0.
  const auto low = FindRelative(TextOf("xyz"), Bytes{0x01, 0x02, 0x03});
  ASSERT_FALSE(low.empty());
  EXPECT_EQ(low[0].table.size(), 4u);
  EXPECT_EQ(low[0].table.front(), (ProposedEntry{0, "w"}));
}

TEST(RelativeSearch, RefusesTextWithNothingToMeasure) {
  const struct {
    std::string text;
    RelativeText::Problem problem;
  } cases[] = {
      {"a", RelativeText::Problem::NoPair},
      {"aB 1!", RelativeText::Problem::NoPair},
      {"", RelativeText::Problem::NoPair},
      {std::string(MaxRelativeCharacters + 1, 'a'), RelativeText::Problem::TooLong},
      {"ab\xC3", RelativeText::Problem::NotUtf8},
  };
  for (const auto& c : cases) {
    RelativeText::Problem problem = RelativeText::Problem::None;
    EXPECT_FALSE(RelativeText::From(c.text, problem)) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

// Data in pieces of any size gives the hits the whole data gives, each once, in order.
TEST(RelativeSearch, PiecesGiveTheSameHitsAsTheWhole) {
  Bytes data = Noise(600, 3);
  const MadeUpEncoding byte{0x40, 0x80, 0x05, ValueWidth::Byte};
  const MadeUpEncoding little{0x0141, 0x0161, 0x0120, ValueWidth::WordLittleEndian};
  const MadeUpEncoding big{0x1A00, 0x0300, 0x0001, ValueWidth::WordBigEndian};
  Plant(data, byte.Encode("zelda"), 11);
  Plant(data, little.Encode("zelda"), 100);
  Plant(data, big.Encode("zelda"), 303);
  Plant(data, byte.Encode("zelda"), 590);  // ends one byte before the end
  const RelativeText text = TextOf("zelda");
  const auto whole = FindRelative(text, data);
  std::vector<std::int64_t> offsets;
  for (const RelativeHit& hit : whole) {
    offsets.push_back(hit.offset);
  }
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{11, 100, 303, 590}));
  for (const std::size_t pieceSize : {1u, 3u, 9u, 10u, 64u}) {
    std::vector<RelativeHit> hits;
    RelativeSearch search(text, [&hits](const RelativeHit& hit) { hits.push_back(hit); });
    for (std::size_t at = 0; at < data.size(); at += pieceSize) {
      search.Feed(std::span(data).subspan(at, std::min(pieceSize, data.size() - at)));
    }
    search.Finish();
    ASSERT_EQ(hits.size(), whole.size()) << pieceSize;
    for (std::size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].offset, whole[i].offset) << pieceSize;
      EXPECT_EQ(hits[i].width, whole[i].width) << pieceSize;
      EXPECT_EQ(hits[i].table, whole[i].table) << pieceSize;
    }
  }
}

}  // namespace
