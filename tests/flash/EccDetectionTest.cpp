/*
 * Checks DetectEcc, which finds the offset and byte order of ECC codes in the spare bytes of a
 * dump's pages. MakeDump builds each dump from a geometry, a list of page kinds and an optional
 * code place. Erased and all-zero pages are not counted as checked. The tests cover finding every
 * kind of place, reporting none when no codes are written, the share of matching pages a place
 * needs, and reading only a fixed sample of a very large dump.
 */
#include "EccDetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "FlashFixtures.h"

namespace {

const PageGeometry kAllocation = AllocationTableGeometry();
const PageGeometry kDirectory = DirectoryTableGeometry(AllocationTableGeometry());

// Data pages with erased and zero pages among them, which count for no place.
std::vector<PageKind> MixedPages(int dataPages) {
  std::vector<PageKind> kinds;
  for (int i = 0; i < dataPages; ++i) {
    kinds.push_back(PageKind::Data);
    // Every fourth data page, starting with the first, is followed by an erased page and a zero
    // page, so 40 data pages give 60 pages, of which only 40 are checked.
    if (i % 4 == 0) {
      kinds.push_back(PageKind::Erased);
      kinds.push_back(PageKind::Zeros);
    }
  }
  return kinds;
}

TEST(EccDetection, FindsCodesAtAnyPlaceInEitherOrder) {
  struct Case {
    const char* name;
    PageGeometry geometry;
    EccPlace place;
  };
  const Case cases[] = {
      {"odd offset, Linux order", kAllocation, {13, EccByteOrder::Linux}},
      {"first place, SmartMedia order", kAllocation, {0, EccByteOrder::SmartMedia}},
      {"last place of 256 spare bytes", kAllocation, {235, EccByteOrder::Linux}},
      {"last place of 320 spare bytes", kDirectory, {299, EccByteOrder::SmartMedia}},
      {"odd offset in 320 spare bytes", kDirectory, {101, EccByteOrder::Linux}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> dump = MakeDump(c.geometry, MixedPages(40), c.place);
    const EccDetection detection = DetectEcc(c.geometry, BytesInMemory(dump));
    // Every counted page must match, and the erased and zero pages must not show up in either
    // count.
    ASSERT_TRUE(detection.place) << c.name;
    EXPECT_EQ(*detection.place, c.place) << c.name;
    EXPECT_EQ(detection.pagesChecked, 40) << c.name;
    EXPECT_EQ(detection.pagesMatching, 40) << c.name;
  }
}

TEST(EccDetection, FindsNothingWhereNoCodesStand) {
  // Pages of zeros fit any spare run of 0xFF, which a dump without codes is full of: were they
  // counted, these would make a place out of nothing.
  std::vector<PageKind> mostlyZeros(300, PageKind::Zeros);
  // The two data pages inserted at index 100 are the only counted pages, hence a pagesChecked of
  // 2.
  mostlyZeros.insert(mostlyZeros.begin() + 100, 2, PageKind::Data);
  struct Case {
    const char* name;
    std::vector<PageKind> kinds;
    std::int64_t pagesChecked;
  };
  const Case cases[] = {
      {"random spare bytes", MixedPages(40), 40},
      {"zero pages and spare bytes of 0xFF", mostlyZeros, 2},
      {"erased throughout", std::vector<PageKind>(10, PageKind::Erased), 0},
      {"no page at all", {}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> dump = MakeDump(kAllocation, c.kinds, std::nullopt);
    const EccDetection detection = DetectEcc(kAllocation, BytesInMemory(dump));
    // With no codes written, no place is reported, even where pages were checked.
    EXPECT_FALSE(detection.place) << c.name;
    EXPECT_EQ(detection.pagesChecked, c.pagesChecked) << c.name;
  }
}

TEST(EccDetection, NeedsNinetyNinePercentOfTheCountedPages) {
  const EccPlace place{40, EccByteOrder::Linux};
  const auto pageSize = static_cast<std::size_t>(kAllocation.PageSize);
  for (const int damaged : {1, 2}) {
    std::vector<std::uint8_t> dump =
        MakeDump(kAllocation, std::vector<PageKind>(100, PageKind::Data), place);
    for (int page = 0; page < damaged; ++page) {
      // Flips one bit at byte 1792 + 40 in page 5 and, for two, also in page 42 (5 + 37); the
      // matching count drops by one for each.
      dump[(static_cast<std::size_t>(page) * 37 + 5) * pageSize + 1792 + 40] ^= 0x01;
    }
    const EccDetection detection = DetectEcc(kAllocation, BytesInMemory(dump));
    // 99 of 100 pages is enough and 98 is not, while bestPlace names the place either way.
    EXPECT_EQ(detection.place.has_value(), damaged == 1) << damaged;
    EXPECT_EQ(detection.bestPlace, place);
    EXPECT_EQ(detection.pagesChecked, 100);
    EXPECT_EQ(detection.pagesMatching, 100 - damaged);
  }
}

// A dump of a tebibyte, made up page by page as it is read: detection reads a fixed sample.
TEST(EccDetection, ReadsABoundedSampleOfAHugeDump) {
  const EccPlace place{7, EccByteOrder::SmartMedia};
  const std::int64_t pageSize = kAllocation.PageSize;
  std::int64_t bytesRead = 0;
  ByteSource huge;
  // Size is one tebibyte, rounded down to whole pages.
  huge.size = (std::int64_t{1} << 40) / pageSize * pageSize;
  huge.read = [&](std::int64_t offset, std::span<std::uint8_t> buffer) {
    for (std::size_t done = 0; done < buffer.size();) {
      const std::int64_t position = offset + static_cast<std::int64_t>(done);
      // Each page is rebuilt from a generator seeded with its page number, so every read of a page
      // gives the same bytes and nothing is stored.
      std::mt19937 random(static_cast<unsigned>(position / pageSize));
      const std::vector<std::uint8_t> page = MakePage(kAllocation, PageKind::Data, place, random);
      const auto within = static_cast<std::size_t>(position % pageSize);
      // A read may start inside a page and cross into the next, so each step copies only up to the
      // current page's end.
      const std::size_t count = std::min(buffer.size() - done, page.size() - within);
      std::memcpy(buffer.data() + done, page.data() + within, count);
      done += count;
    }
    bytesRead += static_cast<std::int64_t>(buffer.size());
    return buffer.size();
  };

  const EccDetection detection = DetectEcc(kAllocation, huge);
  ASSERT_TRUE(detection.place);
  EXPECT_EQ(*detection.place, place);
  // Detection reads exactly DetectionRuns runs of DetectionRunPages pages, and the byte count
  // shows that nothing else was read.
  EXPECT_EQ(detection.pagesChecked, DetectionRuns * DetectionRunPages);
  EXPECT_EQ(bytesRead, DetectionRuns * DetectionRunPages * pageSize);
}

}  // namespace
