// Find's patterns and its scan over the data, with no widget.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HexSearch.h"
#include "TextEncoding.h"

namespace {

// ---- Reading the dialog's text ----

struct PatternCase {
  const char* name;
  std::string text;
  bool ignoreCase;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::vector<bool> anyByte;
  bool keepsIgnoreCase;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchTextTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(SearchTextTest, ReadsHexBytesOrQuotedText) {
  const PatternCase& c = GetParam();
  const auto pattern = ParseSearchText(c.text, c.ignoreCase);
  ASSERT_EQ(pattern.has_value(), c.bytes.has_value());
  if (!pattern) {
    return;
  }
  EXPECT_EQ(pattern->bytes, *c.bytes);
  EXPECT_EQ(pattern->anyByte, c.anyByte);
  EXPECT_EQ(pattern->ignoreCase, c.keepsIgnoreCase);
}

using Bytes = std::vector<std::uint8_t>;

INSTANTIATE_TEST_SUITE_P(
    Texts, SearchTextTest,
    ::testing::Values(
        PatternCase{"SpacedHex", "4E 75", false, Bytes{0x4E, 0x75}, {false, false}, false},
        PatternCase{"JoinedLowerCaseHex", "4e75", false, Bytes{0x4E, 0x75}, {false, false}, false},
        PatternCase{
            "Wildcard", "4E ?? 75", false, Bytes{0x4E, 0, 0x75}, {false, true, false}, false},
        PatternCase{"WildcardInsideAGroup",
                    " 4E??75 ",
                    false,
                    Bytes{0x4E, 0, 0x75},
                    {false, true, false},
                    false},
        PatternCase{
            "HexIgnoresTheCaseOption", "4E 75", true, Bytes{0x4E, 0x75}, {false, false}, false},
        PatternCase{
            "QuotedText", "\"Rts\"", true, Bytes{'R', 't', 's'}, {false, false, false}, true},
        PatternCase{"QuotedTextKeepsBlanksAndQuotes",
                    "\" a\"b \"",
                    false,
                    Bytes{' ', 'a', '"', 'b', ' '},
                    {false, false, false, false, false},
                    false},
        PatternCase{"OddDigits", "4E7", false, std::nullopt, {}, false},
        PatternCase{"OddGroup", "4E 7 5", false, std::nullopt, {}, false},
        PatternCase{"HalfWildcard", "4?", false, std::nullopt, {}, false},
        PatternCase{"NotHex", "4G", false, std::nullopt, {}, false},
        PatternCase{"Empty", "  ", false, std::nullopt, {}, false},
        PatternCase{"EmptyQuotes", "\"\"", false, std::nullopt, {}, false},
        PatternCase{"UnclosedQuote", "\"abc", false, std::nullopt, {}, false}),
    [](const ::testing::TestParamInfo<PatternCase>& testCase) { return testCase.param.name; });

// ---- The scan ----

HexSearch SearchFor(const std::string& text, bool ignoreCase = false) {
  // Test text is written in UTF-8, so it is converted to Windows-1252 first; this is what lets a
  // quoted "éš" become the single bytes the folding cases compare against.
  auto pattern = ParseSearchText(Utf8ToWindows1252(text), ignoreCase);
  EXPECT_TRUE(pattern.has_value()) << text;
  // A failed parse is already reported with its text, so an empty SearchPattern is passed on and
  // the test keeps running. Calling value() would throw instead.
  return HexSearch(pattern.value_or(SearchPattern{}));
}

// size bytes of 0x11 with the given bytes placed at offsets.
Bytes DataWith(std::size_t size, const std::vector<std::pair<std::size_t, Bytes>>& places) {
  Bytes data(size, 0x11);
  for (const auto& [offset, bytes] : places) {
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return data;
}

struct ScanCase {
  const char* name;
  std::string text;
  bool ignoreCase;
  Bytes data;
  std::int64_t from;
  std::optional<SearchHit> next;      // Next(data, from)
  std::optional<SearchHit> previous;  // Previous(data, from)
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SearchScanTest, FindsTheNearestMatchAndWrapsAround) {
  const ScanCase& c = GetParam();
  const HexSearch search = SearchFor(c.text, c.ignoreCase);
  EXPECT_EQ(search.Next(c.data, c.from), c.next);
  EXPECT_EQ(search.Previous(c.data, c.from), c.previous);
}

// 600 bytes with 4E 75 at 0x30 and at 0x21F. The second ends at 0x220, well before 600, which is
// the append position the cases start from.
const Bytes TwoReturns = DataWith(600, {{0x30, {0x4E, 0x75}}, {0x21F, {0x4E, 0x75}}});

// Next counts a match that starts at from itself, while Previous looks only before from.
// SearchHit's flag is true when the scan had to wrap past an end. Example: from 0x30, Next gives
// 0x30 unwrapped, but Previous finds nothing below 0x30 and wraps to 0x21F. OnlyWildcards shows
// the same rule: every start matches, yet Previous from 1 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Scans, SearchScanTest,
    ::testing::Values(
        ScanCase{"AtTheStartingPlace", "4E 75", false, TwoReturns, 0x30, SearchHit{0x30, false},
                 SearchHit{0x21F, true}},
        ScanCase{"BetweenTwoMatches", "4E 75", false, TwoReturns, 0x31, SearchHit{0x21F, false},
                 SearchHit{0x30, false}},
        ScanCase{"PastTheLastWrapsToTheFirst", "4E75", false, TwoReturns, 0x220,
                 SearchHit{0x30, true}, SearchHit{0x21F, false}},
        ScanCase{"FromTheAppendPosition", "4E 75", false, TwoReturns, 600, SearchHit{0x30, true},
                 SearchHit{0x21F, false}},
        ScanCase{"NotThere", "4E 76", false, TwoReturns, 0, std::nullopt, std::nullopt},
        ScanCase{"OneByte", "75", false, TwoReturns, 0x32, SearchHit{0x220, false},
                 SearchHit{0x31, false}},
        ScanCase{"Wildcard", "4E ?? 11", false, TwoReturns, 0, SearchHit{0x30, false},
                 SearchHit{0x21F, true}},
        ScanCase{"OnlyWildcards", "?? ??", false, Bytes(4, 0), 1, SearchHit{1, false},
                 SearchHit{0, false}},
        // A match must lie wholly in the data: the last byte starts the pattern, the append
        // position would hold its second byte.
        ScanCase{"StraddlingTheEndIsNoMatch", "4E 75", false, DataWith(32, {{31, {0x4E}}}), 0,
                 std::nullopt, std::nullopt},
        ScanCase{"EndingOnTheLastByte", "4E 75", false, DataWith(32, {{30, {0x4E, 0x75}}}), 31,
                 SearchHit{30, true}, SearchHit{30, false}},
        ScanCase{"PatternLongerThanTheData", "11 11 11", false, Bytes(2, 0x11), 0, std::nullopt,
                 std::nullopt},
        ScanCase{"TextMatchesItsBytes", "\"Rts\"", false, DataWith(64, {{9, {'R', 't', 's'}}}), 0,
                 SearchHit{9, false}, SearchHit{9, true}},
        ScanCase{"TextKeepsCaseUnlessAsked", "\"rts\"", false, DataWith(64, {{9, {'R', 't', 's'}}}),
                 0, std::nullopt, std::nullopt},
        ScanCase{"TextWithoutRegardToCase", "\"rTS\"", true, DataWith(64, {{9, {'R', 't', 's'}}}),
                 0, SearchHit{9, false}, SearchHit{9, true}},
        // É (0xC9) and é (0xE9), Š (0x8A) and š (0x9A) are one letter each in Windows-1252.
        ScanCase{"AccentedLettersFold", "\"éš\"", true, DataWith(64, {{40, {0xC9, 0x8A}}}), 0,
                 SearchHit{40, false}, SearchHit{40, true}},
        ScanCase{"MultiplicationSignIsNoLetter", "\"÷\"", true, DataWith(64, {{40, {0xD7}}}), 0,
                 std::nullopt, std::nullopt},
        // Candidates found by the anchor byte but failing on the others are passed over.
        ScanCase{"NearMissesBeforeTheMatch", "4E 75", false,
                 DataWith(64, {{20, {0x4E, 0x4E, 0x4E, 0x4E, 0x75}}}), 0, SearchHit{23, false},
                 SearchHit{23, true}},
        // Fill bytes make poor anchors: the scan looks for the other byte.
        ScanCase{"MostlyFillBytes", "00 00 00 01", false,
                 DataWith(64, {{0, Bytes(40, 0x00)}, {40, {0x00, 0x00, 0x00, 0x01}}}), 0,
                 SearchHit{40, false}, SearchHit{40, true}}),
    [](const ::testing::TestParamInfo<ScanCase>& testCase) { return testCase.param.name; });

TEST(HexSearch, TheFirstAndTheLastMatchWithinBounds) {
  const Bytes data = DataWith(100, {{10, {0xAB}}, {20, {0xAB}}, {30, {0xAB}}});
  const HexSearch search = SearchFor("AB");
  EXPECT_EQ(search.FindForward(data, 11, 30), 20);
  EXPECT_EQ(search.FindForward(data, 11, 19), std::nullopt);
  EXPECT_EQ(search.FindBackward(data, 11, 29), 20);
  EXPECT_EQ(search.FindBackward(data, 0, 9), std::nullopt);
  EXPECT_EQ(search.FindForward(data, -5, 200), 10);
  EXPECT_EQ(search.FindBackward(data, -5, 200), 30);
}

// Every match, both ways, agrees with a plain byte-by-byte comparison on data where candidates
// and matches of both cases crowd together.
TEST(HexSearch, AgreesWithAPlainComparison) {
  Bytes data;
  for (int i = 0; i < 2000; ++i) {
    // Five symbols are cycled with a period that shifts every 13 bytes. This puts "ab", "aB",
    // "Ab", "AB" and near misses side by side, so the ignoreCase pass must find matches that the
    // exact pass skips.
    data.push_back(static_cast<std::uint8_t>("aAbB\x00"[(i * 7 + i / 13) % 5]));
  }
  for (const bool ignoreCase : {false, true}) {
    const HexSearch search = SearchFor("\"ab\"", ignoreCase);
    std::vector<std::int64_t> plain;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
      const auto fold = [&](std::uint8_t byte) {
        // For the plain reference, each byte is folded through LowerCaseFold only when ignoreCase
        // is set, then compared with the lower-case 'a' and 'b'. This is the same folding the
        // search is expected to use.
        return ignoreCase ? LowerCaseFold()[byte] : byte;
      };
      if (fold(data[i]) == 'a' && fold(data[i + 1]) == 'b') {
        plain.push_back(static_cast<std::int64_t>(i));
      }
    }
    std::vector<std::int64_t> forward;
    // Each step restarts one byte past the last hit, so overlapping matches would not be skipped.
    // 1 << 20 lies far beyond the 2000 bytes and is clamped to the data's end.
    for (auto at = search.FindForward(data, 0, 1 << 20); at;
         at = search.FindForward(data, *at + 1, 1 << 20)) {
      forward.push_back(*at);
    }
    std::vector<std::int64_t> backward;
    // Each backward step lowers the upper bound to one before the last hit. Inserting at the front
    // keeps the list ascending, so it can be compared directly with plain.
    for (auto at = search.FindBackward(data, 0, 1 << 20); at;
         at = search.FindBackward(data, 0, *at - 1)) {
      backward.insert(backward.begin(), *at);
    }
    // Without this check, a search that found nothing would pass, because both empty lists would
    // equal an empty plain.
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(forward, plain) << ignoreCase;
    EXPECT_EQ(backward, plain) << ignoreCase;
  }
}

}  // namespace
