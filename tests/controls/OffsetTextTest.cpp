// The go-to dialog's number forms, with no widget.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "OffsetText.h"

namespace {

// An offset of nullopt means ParseOffsetText must reject the text.
struct OffsetCase {
  const char* name;
  std::string text;
  std::optional<std::int64_t> offset;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << c.name;
}

class OffsetTextTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetTextTest, ReadsTheNumberForms) {
  EXPECT_EQ(ParseOffsetText(GetParam().text), GetParam().offset);
}

// A number too large for the type is not rejected; it reads as this largest value.
constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();

// Bare digits are read as hex, and so are digits after 0x, 0X or $; # marks decimal. Blanks are
// trimmed around the number but not allowed inside it. A sign, a second prefix, or a prefix with
// no digits after it is rejected.
INSTANTIATE_TEST_SUITE_P(
    Forms, OffsetTextTest,
    ::testing::Values(
        OffsetCase{"BareHex", "1A2B", 0x1A2B}, OffsetCase{"LowerCaseHex", "1a2b", 0x1A2B},
        OffsetCase{"ZeroXPrefix", "0x1A2B", 0x1A2B},
        OffsetCase{"CapitalZeroXPrefix", "0X1a2b", 0x1A2B},
        OffsetCase{"DollarPrefix", "$1A2B", 0x1A2B}, OffsetCase{"HashIsDecimal", "#6699", 6699},
        OffsetCase{"BlanksAround", "  \t$10 ", 0x10}, OffsetCase{"Zero", "0", 0},
        OffsetCase{"LeadingZeros", "00000010", 0x10},
        OffsetCase{"TooLargeReadsAsTheLargest", "123456789ABCDEF0123", Largest},
        OffsetCase{"TooLargeDecimal", "#99999999999999999999", Largest},
        OffsetCase{"Empty", "", std::nullopt}, OffsetCase{"OnlyBlanks", "   ", std::nullopt},
        OffsetCase{"PrefixAlone", "0x", std::nullopt}, OffsetCase{"HashAlone", "#", std::nullopt},
        OffsetCase{"HexDigitAfterHash", "#1A", std::nullopt},
        OffsetCase{"NotADigit", "12G4", std::nullopt},
        OffsetCase{"BlankInside", "12 34", std::nullopt},
        OffsetCase{"Negative", "-10", std::nullopt},
        OffsetCase{"TwoPrefixes", "$0x10", std::nullopt},
        OffsetCase{"Words", "abc def", std::nullopt}),
    [](const ::testing::TestParamInfo<OffsetCase>& testCase) { return testCase.param.name; });

}  // namespace
