/*
 * Tests how a spare policy, together with a detected code place or none, chooses a SpareRule. It
 * also tests how that rule rewrites spare bytes, both through UpdateSpare on a bare spare run and
 * through WriteIntoPage on a whole page. Pages have 1792 data bytes followed by 256 spare bytes.
 */
#include "SparePolicy.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "FlashFixtures.h"

namespace {

constexpr std::size_t kDataSize = 1792;
constexpr std::size_t kSpareSize = 256;

TEST(SparePolicy, EachPolicyGivesTheSpareBytesItNames) {
  const std::vector<std::uint8_t> data = RandomBytes(kDataSize, 1);
  const std::vector<std::uint8_t> oldSpare = RandomBytes(kSpareSize, 2);
  const EccPlace found{9, EccByteOrder::SmartMedia};

  // This is the expected result for Auto with codes found: the old spare with only its 21 bytes
  // from offset 9 replaced by the data's codes.
  std::vector<std::uint8_t> withCodes = oldSpare;
  HammingCodes(data, found.order, std::span(withCodes).subspan(found.spareOffset, 21));
  const std::vector<std::uint8_t> allFF(kSpareSize, 0xFF);

  struct Case {
    const char* name;
    SparePolicy policy;
    std::optional<EccPlace> detected;
    SpareRule::Action action;
    const std::vector<std::uint8_t>& spare;
  };
  const Case cases[] = {
      {"keep", SparePolicy::Keep, found, SpareRule::Action::KeepOld, oldSpare},
      {"ff", SparePolicy::Ff, found, SpareRule::Action::FillFF, allFF},
      {"auto with codes found: only their bytes change", SparePolicy::Auto, found,
       SpareRule::Action::WriteEcc, withCodes},
      {"auto without codes", SparePolicy::Auto, std::nullopt, SpareRule::Action::KeepOld, oldSpare},
  };
  for (const Case& c : cases) {
    // Keep, and Auto without a place, leave the old spare as it was; Ff fills all 256 bytes with
    // 0xFF.
    const SpareRule rule = ChooseSpareRule(c.policy, c.detected);
    EXPECT_EQ(rule.action, c.action) << c.name;
    std::vector<std::uint8_t> spare = oldSpare;
    UpdateSpare(rule, data, spare);
    EXPECT_EQ(spare, c.spare) << c.name;
  }
}

// Bytes written into part of a page: the codes are those of the page's whole new data run.
TEST(SparePolicy, WritingIntoAPageRecomputesItsCodes) {
  const EccPlace place{200, EccByteOrder::Linux};
  std::mt19937 random(3);
  // Because the place is given, MakePage writes matching codes at spare offset 200, so the page
  // starts out consistent.
  std::vector<std::uint8_t> page =
      MakePage(AllocationTableGeometry(), PageKind::Data, place, random);
  const std::vector<std::uint8_t> before = page;
  const std::vector<std::uint8_t> bytes = RandomBytes(10, 4);

  // This writes 10 bytes at data offset 1000, with the Auto rule for the same place.
  WriteIntoPage(page, kDataSize, 1000, bytes, ChooseSpareRule(SparePolicy::Auto, place));

  const std::span<const std::uint8_t> data = std::span(page).first(kDataSize);
  const std::span<const std::uint8_t> spare = std::span(page).subspan(kDataSize);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.begin() + 1000));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1000, page.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 1010, before.begin() + kDataSize, page.begin() + 1010));
  EXPECT_TRUE(EccMatches(data, spare, place));
  // The old data no longer matches the new spare, which shows the codes were rewritten rather than
  // left alone.
  EXPECT_FALSE(EccMatches(std::span(before).first(kDataSize), spare, place));
  // The 200 spare bytes before the codes are kept.
  EXPECT_TRUE(
      std::equal(before.begin() + kDataSize, before.begin() + kDataSize + 200, spare.begin()));
}

TEST(SparePolicy, RefusesWhatDoesNotFitThePage) {
  std::vector<std::uint8_t> page(kDataSize + kSpareSize);
  const std::vector<std::uint8_t> bytes(10);
  const SpareRule keep = ChooseSpareRule(SparePolicy::Keep, std::nullopt);
  // 1783 + 10 = 1793, one byte past the 1792-byte data run.
  EXPECT_THROW(WriteIntoPage(page, kDataSize, kDataSize - 9, bytes, keep), std::invalid_argument);
  // A data size of 2049 exceeds the 2048-byte page.
  EXPECT_THROW(WriteIntoPage(page, kDataSize + kSpareSize + 1, 0, bytes, keep),
               std::invalid_argument);
  const SpareRule pastTheEnd =
      ChooseSpareRule(SparePolicy::Auto, EccPlace{kSpareSize - 20, EccByteOrder::Linux});
  EXPECT_THROW(WriteIntoPage(page, kDataSize, 0, bytes, pastTheEnd), std::invalid_argument);
}

}  // namespace
