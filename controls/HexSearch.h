#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The hex view's find, apart from any widget: what the user asked for, and the scan of the data
// for it, forwards and backwards, with the wrap around the ends.

// Bytes to look for; where anyByte is set the pattern takes any byte. With ignoreCase the
// letters of Windows-1252 match in either case.
struct SearchPattern {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> anyByte;
  bool ignoreCase = false;
};

// Reads the find dialog's text: hexadecimal bytes ("4E 75", "4e75", with "??" for any byte),
// each group of digits holding whole bytes, or text in double quotes, whose Windows-1252 bytes
// are looked for. ignoreCase is kept for quoted text only: bytes written in hexadecimal match as
// they are. Nothing when the text is neither.
std::optional<SearchPattern> ParseSearchText(std::string_view text, bool ignoreCase);

// Where a search found a match, and whether it got there by wrapping around an end of the data.
struct SearchHit {
  std::int64_t offset = 0;
  bool wrapped = false;
  bool operator==(const SearchHit&) const = default;
};

// Finds a pattern's matches in data, at memory speed: candidates come from memchr (memrchr
// going backwards) on one fixed byte of the pattern, preferably one with a single form and an
// uncommon one, and only they are compared in full. A match lies wholly inside the data.
class HexSearch {
 public:
  explicit HexSearch(SearchPattern pattern);

  const SearchPattern& Pattern() const { return pattern_; }

  // The first match that starts at from or after it; else, wrapping around, the first one before
  // it.
  std::optional<SearchHit> Next(std::span<const std::uint8_t> data, std::int64_t from) const;
  // The last match that starts before `before`; else, wrapping around, the last one at or after
  // it.
  std::optional<SearchHit> Previous(std::span<const std::uint8_t> data, std::int64_t before) const;

  // The first and the last match whose start lies in first .. last.
  std::optional<std::int64_t> FindForward(std::span<const std::uint8_t> data, std::int64_t first,
                                          std::int64_t last) const;
  std::optional<std::int64_t> FindBackward(std::span<const std::uint8_t> data, std::int64_t first,
                                           std::int64_t last) const;

 private:
  bool MatchesAt(const std::uint8_t* start) const;
  // The span of match starts that fit in data, limited to first .. last; empty when first > last.
  std::pair<std::int64_t, std::int64_t> Starts(std::span<const std::uint8_t> data,
                                               std::int64_t first, std::int64_t last) const;

  SearchPattern pattern_;
  // The pattern folded as the data is before comparing, and the fold (the identity when case
  // matters).
  std::vector<std::uint8_t> folded_;
  const std::array<std::uint8_t, 256>* fold_;
  // The pattern's place whose byte the scan looks for, and the byte values that match there (two
  // for a letter without regard to case). No place when every byte is any byte.
  std::optional<std::size_t> anchor_;
  std::array<std::uint8_t, 2> anchorValues_{};
  std::size_t anchorValueCount_ = 0;
};

// Windows-1252 letters to lower case; every other byte to itself.
const std::array<std::uint8_t, 256>& LowerCaseFold();
