#include "DumpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "DumpFixtures.h"

namespace {

// A dump of 300 allocation-table pages whose data stream holds a pattern that differs from byte
// to byte, cut in the middle of page 299's data run.
struct PatternDump {
  static constexpr std::int64_t kSize = 299 * 2048 + 1000;

  PatternDump() : image(2048, 1792, kSize) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(300 * 1792));
    for (std::size_t i = 0; i < data.size(); ++i) {
      data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    image.WriteData(0, data);
  }

  // The count data bytes from the data byte at or after fileOffset, as far as the dump holds
  // them, then zeros.
  std::vector<std::uint8_t> Expected(std::int64_t fileOffset, std::size_t count) const {
    std::int64_t stream = image.StreamOffsetOf(AllocationTableGeometry().DataPosition(fileOffset));
    std::vector<std::uint8_t> bytes(count, 0);
    for (std::size_t i = 0; i < count; ++i, ++stream) {
      const std::int64_t at = image.FileOffsetOf(stream);
      if (at < kSize) {
        bytes[i] = image.Bytes()[static_cast<std::size_t>(at)];
      }
    }
    return bytes;
  }

  PagedImage image;
};

TEST(DumpReaderTest, ReadDataAtTakesTheDataRunsAndStopsAtTheEndOfTheDump) {
  const PatternDump dump;
  const TempDump file(dump.image.Bytes());
  DumpReader reader;
  reader.Open(file.Path());
  const PageGeometry geometry = AllocationTableGeometry();
  struct ReadCase {
    std::int64_t fileOffset;
    std::size_t count;
    std::size_t held;
  };
  constexpr std::int64_t kLastPage = 299 * 2048;
  constexpr ReadCase cases[] = {
      {100, 1000, 1000},                            // inside one data run
      {1700, 200, 200},                             // across one spare run
      {1792, 10, 10},                               // from a spare run: the next page's data
      {10, 280 * 1792, 280 * 1792},                 // more pages than one call reads
      {kLastPage - 2048 + 1000, 3000, 792 + 1000},  // up to the end of the dump
      {kLastPage + 1000, 10, 0},                    // at the end
      {kLastPage + 5000, 10, 0},                    // past it
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out(c.count, 0xEE);
    EXPECT_EQ(reader.ReadDataAt(geometry, c.fileOffset, out), c.held) << c.fileOffset;
    EXPECT_TRUE(out == dump.Expected(c.fileOffset, c.count)) << c.fileOffset;
  }
}

// The listing and the loads rely on the counted reads going on where they stopped, into the
// shared buffer: a read at an offset in between changes neither.
TEST(DumpReaderTest, AReadAtAnOffsetLeavesTheCountedReadsAlone) {
  const PatternDump dump;
  const TempDump file(dump.image.Bytes());
  DumpReader reader;
  reader.Open(file.Path());
  reader.Seek(5000);
  reader.ReadIntoBuffer(300);
  const std::vector<std::uint8_t> first(reader.ReadBuffer().begin(),
                                        reader.ReadBuffer().begin() + 300);

  std::vector<std::uint8_t> elsewhere(100000);
  reader.ReadDataAt(AllocationTableGeometry(), 400000, elsewhere);
  std::vector<std::uint8_t> word(4);
  reader.ReadAt(100, word);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), reader.ReadBuffer().begin()));

  reader.ReadIntoBuffer(300);
  const auto& bytes = dump.image.Bytes();
  EXPECT_TRUE(std::equal(bytes.begin() + 5300, bytes.begin() + 5600, reader.ReadBuffer().begin()));
}

}  // namespace
