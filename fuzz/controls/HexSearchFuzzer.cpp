// Feeds arbitrary find and go-to texts and data to the hex view's find: whatever the pattern and
// the data, Next and Previous give exactly the match a byte-by-byte comparison finds, and never
// read outside the data (the sanitizers watch the memchr scan's arithmetic).
//
// Input: one byte n, then n bytes of dialog text, one byte of flags (bit 0: without regard to
// case), then the data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "HexSearch.h"
#include "OffsetText.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool MatchesAt(const SearchPattern& pattern, std::span<const std::uint8_t> data, std::size_t at) {
  const auto& fold = LowerCaseFold();
  for (std::size_t i = 0; i < pattern.bytes.size(); ++i) {
    const std::uint8_t expected = pattern.ignoreCase ? fold[pattern.bytes[i]] : pattern.bytes[i];
    const std::uint8_t actual = pattern.ignoreCase ? fold[data[at + i]] : data[at + i];
    if (!pattern.anyByte[i] && actual != expected) {
      return false;
    }
  }
  return true;
}

std::vector<std::int64_t> AllMatches(const SearchPattern& pattern,
                                     std::span<const std::uint8_t> data) {
  std::vector<std::int64_t> matches;
  for (std::size_t at = 0; at + pattern.bytes.size() <= data.size(); ++at) {
    if (MatchesAt(pattern, data, at)) {
      matches.push_back(static_cast<std::int64_t>(at));
    }
  }
  return matches;
}

// What Next and Previous must give, from the list of every match.
std::optional<SearchHit> ExpectedNext(const std::vector<std::int64_t>& matches, std::int64_t from) {
  for (const std::int64_t at : matches) {
    if (at >= from) {
      return SearchHit{at, false};
    }
  }
  return matches.empty() ? std::nullopt : std::optional(SearchHit{matches.front(), true});
}

std::optional<SearchHit> ExpectedPrevious(const std::vector<std::int64_t>& matches,
                                          std::int64_t before) {
  for (auto at = matches.rbegin(); at != matches.rend(); ++at) {
    if (*at < before) {
      return SearchHit{*at, false};
    }
  }
  return matches.empty() ? std::nullopt : std::optional(SearchHit{matches.back(), true});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 2 || size > 4096) {
    return 0;
  }
  const std::size_t textLength = std::min<std::size_t>(input[0], size - 2);
  const std::string text(reinterpret_cast<const char*>(input + 1), textLength);
  const bool ignoreCase = (input[1 + textLength] & 1) != 0;
  const std::span<const std::uint8_t> data(input + 2 + textLength, size - 2 - textLength);

  if (const auto offset = ParseOffsetText(text)) {
    Check(*offset >= 0);
  }
  const auto pattern = ParseSearchText(text, ignoreCase);
  if (!pattern) {
    return 0;
  }
  Check(!pattern->bytes.empty() && pattern->bytes.size() == pattern->anyByte.size());
  const HexSearch search(*pattern);
  const auto matches = AllMatches(search.Pattern(), data);
  const auto dataSize = static_cast<std::int64_t>(data.size());
  for (const std::int64_t from :
       {std::int64_t{0}, dataSize / 3, dataSize / 2, dataSize, dataSize + 1}) {
    Check(search.Next(data, from) == ExpectedNext(matches, from));
    Check(search.Previous(data, from) == ExpectedPrevious(matches, from));
  }
  return 0;
}
