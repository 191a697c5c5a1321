/*
 * Reads the find dialog's text into a byte pattern and scans data for it. HexSearch's constructor
 * folds the pattern through LowerCase or Identity and picks one fixed position as the anchor.
 * FindForward and FindBackward then hop between that anchor's values with memchr or memrchr,
 * through ForwardAnchors or BackwardAnchors, and MatchesAt checks the whole pattern at each hop.
 * Next and Previous each run two ranged searches, the second one wrapping around an end of the
 * data.
 */
#include "HexSearch.h"

#include <algorithm>
#include <cstring>  // memchr, and memrchr from the GNU C library
#include <limits>

#include "QorSysLib.h"

namespace {

// Each byte first maps to itself, then the capitals move up by 0x20 to their small letters: 'A'
// (0x41) becomes 'a' (0x61).
constexpr std::array<std::uint8_t, 256> MakeLowerCaseFold() {
  std::array<std::uint8_t, 256> fold{};
  for (std::size_t i = 0; i < fold.size(); ++i) {
    fold[i] = static_cast<std::uint8_t>(i);
  }
  for (std::size_t i = 'A'; i <= 'Z'; ++i) {
    fold[i] = static_cast<std::uint8_t>(i + 0x20);
  }
  // The accented capitals (0xD7 is the multiplication sign), then the four pairs apart from them:
  // S and Z with caron, the ligature OE, and Y with diaeresis.
  for (std::size_t i = 0xC0; i <= 0xDE; ++i) {
    if (i != 0xD7) {
      fold[i] = static_cast<std::uint8_t>(i + 0x20);
    }
  }
  fold[0x8A] = 0x9A;
  fold[0x8C] = 0x9C;
  fold[0x8E] = 0x9E;
  fold[0x9F] = 0xFF;
  return fold;
}

constexpr std::array<std::uint8_t, 256> LowerCase = MakeLowerCaseFold();

// The fold used when case matters; comparing through it compares the bytes as they are.
constexpr std::array<std::uint8_t, 256> Identity = [] {
  std::array<std::uint8_t, 256> identity{};
  for (std::size_t i = 0; i < identity.size(); ++i) {
    identity[i] = static_cast<std::uint8_t>(i);
  }
  return identity;
}();

// The scan looks for one byte value per case of a letter: no byte has more than two forms.
constexpr bool AtMostTwoForms(const std::array<std::uint8_t, 256>& fold) {
  for (std::size_t folded = 0; folded < fold.size(); ++folded) {
    // Counts the inputs that fold to each value. Under LowerCase, 'a' has two ('A' and 'a'). The
    // static_assert below therefore keeps the anchor's values within anchorValues_, which has room
    // for two.
    if (std::count(fold.begin(), fold.end(), folded) > 2) {
      return false;
    }
  }
  return true;
}
static_assert(AtMostTwoForms(LowerCase));

// How common a byte is in firmware: fill bytes and spaces make poor anchors, as nearly every
// position would be a candidate.
constexpr int Commonness(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return 3;
    case 0xFF:
      return 2;
    case 0x20:
      return 1;
    default:
      return 0;
  }
}

// A text made only of blanks gives an empty view, which HexBytes then refuses because it holds no
// byte.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t";
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Called only when the text begins with a quote. It must end with one and hold at least one byte
// in between, so "" and a lone quote give nothing.
std::optional<SearchPattern> QuotedText(std::string_view text, bool ignoreCase) {
  if (text.size() < 3 || text.back() != '"') {
    return std::nullopt;
  }
  text = text.substr(1, text.size() - 2);
  SearchPattern pattern;
  pattern.bytes.assign(text.begin(), text.end());
  pattern.anyByte.assign(text.size(), false);
  pattern.ignoreCase = ignoreCase;
  return pattern;
}

// Groups of digits separated by blanks, each pair of characters a byte: two hexadecimal digits,
// or ?? for any byte.
std::optional<SearchPattern> HexBytes(std::string_view text) {
  SearchPattern pattern;
  std::size_t groupLength = 0;
  // groupLength counts the characters of the current group. At every second character, the pair
  // text[i - 1], text[i] becomes a byte, so "4E75" yields 0x4E then 0x75, while "4E7 5" fails at
  // the blank because its group is odd.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char character = text[i];
    if (character == ' ' || character == '\t') {
      if (groupLength % 2 != 0) {
        return std::nullopt;
      }
      groupLength = 0;
      continue;
    }
    if (++groupLength % 2 != 0) {
      continue;
    }
    const char high = text[i - 1];
    if (high == '?' && character == '?') {
      pattern.bytes.push_back(0);
      pattern.anyByte.push_back(true);
      continue;
    }
    const int highValue = HexDigitValue(high);
    const int lowValue = HexDigitValue(character);
    if (highValue < 0 || lowValue < 0) {
      return std::nullopt;
    }
    pattern.bytes.push_back(static_cast<std::uint8_t>(highValue * 16 + lowValue));
    pattern.anyByte.push_back(false);
  }
  if (groupLength % 2 != 0 || pattern.bytes.empty()) {
    return std::nullopt;
  }
  return pattern;
}

// The smallest position from lo on, below end, that holds one of the values; end when none.
// Each value's next place is kept, so every byte is looked at once per value.
class ForwardAnchors {
 public:
  ForwardAnchors(const std::uint8_t* data, std::span<const std::uint8_t> values, std::int64_t end)
      : data_(data), values_(values), end_(end) {}

  // next_ holds each value's last found place and is searched again only once it falls below lo.
  // With values 'A' and 'a' on "xAya", Next(0) finds 1 and 3 and gives 1. Next(2) searches for 'A'
  // again from 2, finds none (end), keeps 3 and gives 3.
  std::int64_t Next(std::int64_t lo) {
    std::int64_t best = end_;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (next_[i] < lo) {
        next_[i] = Find(values_[i], lo);
      }
      best = std::min(best, next_[i]);
    }
    return best;
  }

 private:
  std::int64_t Find(std::uint8_t value, std::int64_t lo) const {
    if (lo >= end_) {
      return end_;
    }
    const void* found = std::memchr(data_ + lo, value, static_cast<std::size_t>(end_ - lo));
    return found != nullptr ? static_cast<const std::uint8_t*>(found) - data_ : end_;
  }

  const std::uint8_t* data_;
  std::span<const std::uint8_t> values_;
  std::int64_t end_;
  // -1 lies below any lo, so the first call searches for each value.
  std::array<std::int64_t, 2> next_{-1, -1};
};

// The largest position down to begin, at most hi, that holds one of the values; begin - 1 when
// none.
class BackwardAnchors {
 public:
  BackwardAnchors(const std::uint8_t* data, std::span<const std::uint8_t> values,
                  std::int64_t begin)
      : data_(data), values_(values), begin_(begin) {}

  // Mirrors ForwardAnchors::Next: a cached place is searched again only once it lies above hi, so
  // a falling hi scans each byte once per value. previous_ starts at the largest value, so the
  // first call always searches.
  std::int64_t Previous(std::int64_t hi) {
    std::int64_t best = begin_ - 1;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (previous_[i] > hi) {
        previous_[i] = Find(values_[i], hi);
      }
      best = std::max(best, previous_[i]);
    }
    return best;
  }

 private:
  std::int64_t Find(std::uint8_t value, std::int64_t hi) const {
    if (hi < begin_) {
      return begin_ - 1;
    }
    const void* found = memrchr(data_ + begin_, value, static_cast<std::size_t>(hi - begin_ + 1));
    return found != nullptr ? static_cast<const std::uint8_t*>(found) - data_ : begin_ - 1;
  }

  const std::uint8_t* data_;
  std::span<const std::uint8_t> values_;
  std::int64_t begin_;
  std::array<std::int64_t, 2> previous_{std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::max()};
};

}  // namespace

const std::array<std::uint8_t, 256>& LowerCaseFold() {
  return LowerCase;
}

std::optional<SearchPattern> ParseSearchText(std::string_view text, bool ignoreCase) {
  text = Trimmed(text);
  if (text.starts_with('"')) {
    return QuotedText(text, ignoreCase);
  }
  return HexBytes(text);
}

HexSearch::HexSearch(SearchPattern pattern)
    : pattern_(std::move(pattern)), fold_(pattern_.ignoreCase ? &LowerCase : &Identity) {
  for (const std::uint8_t byte : pattern_.bytes) {
    folded_.push_back((*fold_)[byte]);
  }
  // The anchor is the fixed byte cheapest to look for: one with a single form (so one memchr
  // stream), then an uncommon one.
  const auto formsOf = [this](std::uint8_t folded) {
    return std::count(fold_->begin(), fold_->end(), folded);
  };
  auto best = std::make_pair(std::numeric_limits<std::ptrdiff_t>::max(), 0);
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    const auto cost = std::make_pair(formsOf(folded_[i]), Commonness(folded_[i]));
    if (!pattern_.anyByte[i] && cost < best) {
      anchor_ = i;
      best = cost;
    }
  }
  if (!anchor_) {
    return;
  }
  // Collects every raw value that folds to the anchor's folded byte: one under Identity, and up to
  // two under LowerCase.
  for (std::size_t value = 0; value < fold_->size(); ++value) {
    if ((*fold_)[value] == folded_[*anchor_]) {
      anchorValues_[anchorValueCount_++] = static_cast<std::uint8_t>(value);
    }
  }
}

bool HexSearch::MatchesAt(const std::uint8_t* start) const {
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    if (!pattern_.anyByte[i] && (*fold_)[start[i]] != folded_[i]) {
      return false;
    }
  }
  return true;
}

std::pair<std::int64_t, std::int64_t> HexSearch::Starts(std::span<const std::uint8_t> data,
                                                        std::int64_t first,
                                                        std::int64_t last) const {
  // This is negative when the pattern is longer than the data, which leaves the span empty. With
  // 10 bytes and a 4-byte pattern, Starts(3, max) is 3 .. 6.
  const std::int64_t lastStart =
      static_cast<std::int64_t>(data.size()) - static_cast<std::int64_t>(folded_.size());
  return {std::max<std::int64_t>(first, 0), std::min(last, lastStart)};
}

std::optional<std::int64_t> HexSearch::FindForward(std::span<const std::uint8_t> data,
                                                   std::int64_t first, std::int64_t last) const {
  const auto [lo, hi] = Starts(data, first, last);
  if (lo > hi || folded_.empty()) {
    return std::nullopt;
  }
  if (!anchor_) {
    return lo;  // any bytes at all
  }
  // The anchor bytes of starts lo .. hi lie at lo + anchor .. hi + anchor, so the scan ends before
  // hi + anchor + 1. hi + anchor stays inside the data, because hi is at most the size minus the
  // pattern's length.
  const auto anchor = static_cast<std::int64_t>(*anchor_);
  const std::span<const std::uint8_t> values(anchorValues_.data(), anchorValueCount_);
  ForwardAnchors anchors(data.data(), values, hi + anchor + 1);
  for (std::int64_t at = anchors.Next(lo + anchor); at <= hi + anchor; at = anchors.Next(at + 1)) {
    if (MatchesAt(data.data() + (at - anchor))) {
      return at - anchor;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> HexSearch::FindBackward(std::span<const std::uint8_t> data,
                                                    std::int64_t first, std::int64_t last) const {
  const auto [lo, hi] = Starts(data, first, last);
  if (lo > hi || folded_.empty()) {
    return std::nullopt;
  }
  if (!anchor_) {
    return hi;
  }
  const auto anchor = static_cast<std::int64_t>(*anchor_);
  const std::span<const std::uint8_t> values(anchorValues_.data(), anchorValueCount_);
  // begin is the lowest anchor place; Previous answers begin - 1 below it, which ends the loop.
  BackwardAnchors anchors(data.data(), values, lo + anchor);
  for (std::int64_t at = anchors.Previous(hi + anchor); at >= lo + anchor;
       at = anchors.Previous(at - 1)) {
    if (MatchesAt(data.data() + (at - anchor))) {
      return at - anchor;
    }
  }
  return std::nullopt;
}

std::optional<SearchHit> HexSearch::Next(std::span<const std::uint8_t> data,
                                         std::int64_t from) const {
  // The wrapped pass stops at from - 1, so it never repeats starts the first pass covered; a from
  // of 0 or below leaves it empty.
  if (const auto offset = FindForward(data, from, std::numeric_limits<std::int64_t>::max())) {
    return SearchHit{*offset, false};
  }
  if (const auto offset = FindForward(data, 0, from - 1)) {
    return SearchHit{*offset, true};
  }
  return std::nullopt;
}

std::optional<SearchHit> HexSearch::Previous(std::span<const std::uint8_t> data,
                                             std::int64_t before) const {
  // The first pass takes starts 0 .. before - 1; the wrapped pass takes the last start from before
  // on.
  if (const auto offset = FindBackward(data, 0, before - 1)) {
    return SearchHit{*offset, false};
  }
  if (const auto offset = FindBackward(data, before, std::numeric_limits<std::int64_t>::max())) {
    return SearchHit{*offset, true};
  }
  return std::nullopt;
}
