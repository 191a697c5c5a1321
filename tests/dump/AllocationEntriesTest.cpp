#include "AllocationEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Table words in memory, as the volume's bytes from offset 0 on.
class WordVolume : public VolumeBytes {
 public:
  explicit WordVolume(const std::vector<std::uint32_t>& words) {
    for (const std::uint32_t word : words) {
      for (int i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
      }
    }
  }
  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const auto from = std::min(bytes_.size(), static_cast<std::size_t>(offset));
    const std::size_t count = std::min(out.size(), bytes_.size() - from);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), count, out.begin());
    return count;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The list and the chains read the same word differently; these are the words where it shows.
TEST(AllocationEntriesTest, TheListReads24BitsAndTheChainsRead28) {
  struct WordCase {
    std::uint32_t word;
    std::uint32_t list;  // the list's entry
    bool endsRun;
    std::uint32_t chain;  // the chain's entry
  };
  constexpr WordCase cases[] = {
      {0x00000000, 0x000000, false, 0x0000000},  // free: the run goes on, the chain is broken
      {0x00000003, 0x000003, false, 0x0000003},
      {0x0FFFFFF8, 0xFFFFF8, true, 0x0FFFFFF8},  // end of chain for both
      {0xFFFFFFFF, 0xFFFFFF, true, 0x0FFFFFFF},  // the reserved top bits count for neither
      {0x0FFFFFF7, 0xFFFFF7, true, 0x0FFFFFF7},  // a bad cluster ends a run
      {0x00FFFFF5, 0xFFFFF5, true, 0x0FFFFF5},   // a cluster number to a chain, an end to the list
      {0x00FFFFEF, 0xFFFFEF, false, 0x0FFFFEF},  //
      {0x01000005, 0x000005, false, 0x1000005},  // bits 24 to 27 count only for the chain
      {0x10FFFFF5, 0xFFFFF5, true, 0x0FFFFF5},   //
  };
  std::vector<std::uint32_t> words;
  for (const auto& c : cases) {
    words.push_back(c.word);
  }
  WordVolume table(words);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const WordCase& c = cases[i];
    const std::uint32_t list = ListEntryAt(table.Bytes(), i * 4);
    EXPECT_EQ(list, c.list) << std::hex << c.word;
    EXPECT_EQ(EndsRun(list), c.endsRun) << std::hex << c.word;
    EXPECT_EQ(ReadChainEntry(table, 0, static_cast<std::uint32_t>(i)), c.chain)
        << std::hex << c.word;
  }
  EXPECT_EQ(ReadChainEntry(table, 2, static_cast<std::uint32_t>(std::size(cases) - 1)),
            std::nullopt);  // the volume ends inside the entry
}

// The scan's block test must find an end of run wherever it stands in the block.
TEST(AllocationEntriesTest, TheBlockTestFindsEveryEndOfRun) {
  std::vector<std::uint32_t> words(ListEntriesPerBlock);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = i % 2 == 0 ? 0x00FFFFEF : 0x0F000000 | static_cast<std::uint32_t>(i);
  }
  EXPECT_FALSE(AnyRunEnds(WordVolume(words).Bytes(), 0));
  for (std::size_t at = 0; at < words.size(); ++at) {
    std::vector<std::uint32_t> withEnd = words;
    withEnd[at] = 0x00FFFFF0;
    EXPECT_TRUE(AnyRunEnds(WordVolume(withEnd).Bytes(), 0)) << at;
  }
}

}  // namespace
