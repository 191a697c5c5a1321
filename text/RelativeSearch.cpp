/*
 * Finds text in an unknown encoding by checking, at every start offset and in each of the three
 * value widths, that the gaps between same-case letters match those of the wanted text.
 * RelativeText::From turns the text into constraints once. RelativeSearch keeps a sliding window
 * of the bytes fed to it; ScanWindow runs ScanWidth for each width over the starts whose whole
 * span is in the window, reports the sorted hits through onHit_ and then drops the scanned bytes.
 * HitAt builds a hit's proposed table only where every constraint holds. Feed comes first, then
 * Finish, which scans the bytes Feed held back.
 */
#include "RelativeSearch.h"

#include <algorithm>
#include <array>
#include <map>

#include "QorSysLib.h"
#include "Utf8Text.h"

namespace {

// The two alphabets whose letters are measured against each other.
struct Alphabet {
  char32_t first;
  char32_t last;
};
// Index 0 is lower case and 1 upper case. CaseOf returns these indices, and the per-case arrays
// previous, base and letters are indexed by them.
constexpr std::array<Alphabet, 2> Alphabets = {{{U'a', U'z'}, {U'A', U'Z'}}};
constexpr int NoCase = -1;

int CaseOf(char32_t c) {
  for (std::size_t i = 0; i < Alphabets.size(); ++i) {
    if (c >= Alphabets[i].first && c <= Alphabets[i].last) {
      return static_cast<int>(i);
    }
  }
  return NoCase;
}

std::size_t UnitBytes(ValueWidth width) {
  return width == ValueWidth::Byte ? 1 : 2;
}

std::int64_t LargestValue(ValueWidth width) {
  return width == ValueWidth::Byte ? 0xFF : 0xFFFF;
}

// Reads one value at `at`. A word takes two bytes, so the caller must keep both inside the window.
template <ValueWidth width>
std::uint32_t ValueAt(const std::uint8_t* at) {
  switch (width) {
    case ValueWidth::Byte:
      return at[0];
    case ValueWidth::WordLittleEndian:
      return at[0] | static_cast<std::uint32_t>(at[1]) << 8;
    case ValueWidth::WordBigEndian:
      return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
  }
  return 0;
}

}  // namespace

// Links each letter to the previous letter of its own case, so any two letters of one case are
// tied through a chain of differences. For "Hello", H is the only upper-case letter, and the
// lower-case letters give (1,2,+7), (2,3,0) and (3,4,+3). "Hi" has one letter of each case, so it
// gives nothing and is NoPair.
std::optional<RelativeText> RelativeText::From(std::string_view utf8, Problem& problem) {
  const auto characters = CodePointsOf(utf8);
  if (!characters) {
    problem = Problem::NotUtf8;
    return std::nullopt;
  }
  if (characters->size() > MaxRelativeCharacters) {
    problem = Problem::TooLong;
    return std::nullopt;
  }
  RelativeText text;
  text.characters_ = *characters;
  std::array<std::optional<std::size_t>, Alphabets.size()> previous;
  for (std::size_t i = 0; i < characters->size(); ++i) {
    const int letterCase = CaseOf((*characters)[i]);
    if (letterCase == NoCase) {
      continue;
    }
    auto& earlier = previous[static_cast<std::size_t>(letterCase)];
    if (earlier) {
      const int difference =
          static_cast<int>((*characters)[i]) - static_cast<int>((*characters)[*earlier]);
      text.constraints_.push_back({*earlier, i, difference});
    }
    earlier = i;
  }
  if (text.constraints_.empty()) {
    problem = Problem::NoPair;
    return std::nullopt;
  }
  // A run of equal values holds every zero difference, so the nonzero ones go first and reject
  // most places sooner. The partition is stable, so each group keeps its order.
  std::stable_partition(text.constraints_.begin(), text.constraints_.end(),
                        [](const Constraint& c) { return c.difference != 0; });
  problem = Problem::None;
  return text;
}

// For example, 0x1234 gives 34 12 little-endian and 12 34 big-endian. For Byte only the low byte
// is kept.
std::vector<std::uint8_t> ValueBytes(std::uint32_t value, ValueWidth width) {
  const auto low = static_cast<std::uint8_t>(value & 0xFF);
  const auto high = static_cast<std::uint8_t>(value >> 8);
  switch (width) {
    case ValueWidth::Byte:
      return {low};
    case ValueWidth::WordLittleEndian:
      return {low, high};
    case ValueWidth::WordBigEndian:
      return {high, low};
  }
  return {};
}

// Writes one line per entry, in the table's value order. A 16-bit value's bytes are written in the
// hit's data order, so 0x8141 from a little-endian hit is written as 4181.
std::string TableFileText(const RelativeHit& hit) {
  std::string text;
  for (const ProposedEntry& entry : hit.table) {
    for (const std::uint8_t byte : ValueBytes(entry.value, hit.width)) {
      text += HexText(byte, 2);
    }
    text += '=' + entry.text + '\n';
  }
  return text;
}

RelativeSearch::RelativeSearch(const RelativeText& text,
                               std::function<void(const RelativeHit&)> onHit)
    : text_(text), onHit_(std::move(onHit)) {}

template <ValueWidth width>
void RelativeSearch::ScanWidth(std::size_t limit, std::vector<RelativeHit>& hits) const {
  constexpr std::size_t unit = width == ValueWidth::Byte ? 1 : 2;
  // The bytes the text covers at this width: 5 characters read as words cover 10.
  const std::size_t span = text_.Length() * unit;
  const auto& constraints = text_.constraints_;
  // A start is tried only if its whole span lies in the window. After Feed, the limit already
  // ensures this; at Finish, this bound stops starts near the end of the data.
  for (std::size_t at = 0; at < limit && at + span <= window_.size(); ++at) {
    const std::uint8_t* start = window_.data() + at;
    const auto holds = [start](const RelativeText::Constraint& c) {
      return static_cast<std::int64_t>(ValueAt<width>(start + c.later * unit)) -
                 static_cast<std::int64_t>(ValueAt<width>(start + c.earlier * unit)) ==
             c.difference;
    };
    // all_of stops at the first failing constraint, which is why the nonzero differences are
    // ordered first.
    if (!std::all_of(constraints.begin(), constraints.end(), holds)) {
      continue;
    }
    // HitAt can still reject a place where the constraints hold, when two characters share a
    // value.
    if (auto hit = HitAt(start, width)) {
      // `at` counts from the window's start; adding windowOffset_ makes it an offset in the whole
      // data.
      hit->offset = windowOffset_ + static_cast<std::int64_t>(at);
      hits.push_back(std::move(*hit));
    }
  }
}

// Gives each character its value and rejects the place if one value serves two characters. It then
// builds the table from the text's own characters that have a single value, then from each
// alphabet's letters placed from its base. Because the constraints fix the gaps between letters of
// one case, such letters never collide with each other. A clash between cases, or with another
// character, returns nothing.
std::optional<RelativeHit> RelativeSearch::HitAt(const std::uint8_t* start,
                                                 ValueWidth width) const {
  const std::size_t unit = UnitBytes(width);
  const auto value = [&](std::size_t position) {
    const std::uint8_t* at = start + position * unit;
    switch (width) {
      case ValueWidth::Byte:
        return static_cast<std::int64_t>(ValueAt<ValueWidth::Byte>(at));
      case ValueWidth::WordLittleEndian:
        return static_cast<std::int64_t>(ValueAt<ValueWidth::WordLittleEndian>(at));
      case ValueWidth::WordBigEndian:
        return static_cast<std::int64_t>(ValueAt<ValueWidth::WordBigEndian>(at));
    }
    return std::int64_t{0};
  };
  // The values the text's characters take; an "other" character with several values has none.
  const std::u32string& characters = text_.characters_;
  std::map<char32_t, std::optional<std::int64_t>> valueOf;
  std::map<std::int64_t, char32_t> characterOf;
  std::array<std::optional<std::int64_t>, Alphabets.size()> base;
  std::array<int, Alphabets.size()> letters{};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    const std::int64_t v = value(i);
    const auto [place, added] = characterOf.emplace(v, c);
    if (!added && place->second != c) {
      return std::nullopt;  // one value, two characters
    }
    // A character met again at another value keeps no value; once reset it stays reset. So a space
    // seen at two different values gets no table entry.
    const auto [known, first] = valueOf.emplace(c, v);
    if (!first && known->second != v) {
      known->second.reset();
    }
    const int letterCase = CaseOf(c);
    if (letterCase != NoCase) {
      const auto index = static_cast<std::size_t>(letterCase);
      // This is the value 'a' or 'A' would have: 'e' at 0x45 gives a base of 0x41. Every letter of
      // one case gives the same base, since the constraints hold, so the last one written is as
      // good as any. The base may be below 0.
      base[index] = v - (c - Alphabets[index].first);
      ++letters[index];
    }
  }
  RelativeHit hit;
  hit.width = width;
  std::map<std::int64_t, std::string> table;
  for (const auto& [c, v] : valueOf) {
    // Control characters get no entry, since ParseTableFile rejects them in a table file's text.
    if (v && !IsControlCodePoint(c)) {
      table.emplace(*v, Utf8Of(std::u32string(1, c)));
    }
  }
  // The alphabets' guesses, the case with more letters in the text first.
  std::array<std::size_t, Alphabets.size()> order = {0, 1};
  // Ties keep lower case first. emplace never replaces a key, so whichever alphabet is placed
  // first keeps any value the two share.
  std::stable_sort(order.begin(), order.end(),
                   [&letters](std::size_t a, std::size_t b) { return letters[a] > letters[b]; });
  for (const std::size_t index : order) {
    if (!base[index]) {
      continue;
    }
    for (char32_t c = Alphabets[index].first; c <= Alphabets[index].last; ++c) {
      const std::int64_t v = *base[index] + (c - Alphabets[index].first);
      // Letters that fall below 0 or above the width's largest value are left out. The text's own
      // letters are skipped, since they are already placed at their values.
      if (v >= 0 && v <= LargestValue(width) && !valueOf.contains(c)) {
        table.emplace(v, Utf8Of(std::u32string(1, c)));
      }
    }
  }
  // std::map iterates by key, so the entries come out in ascending value order.
  for (auto& [v, text] : table) {
    hit.table.push_back({static_cast<std::uint32_t>(v), std::move(text)});
  }
  return hit;
}

void RelativeSearch::ScanWindow(std::size_t limit) {
  std::vector<RelativeHit> hits;
  ScanWidth<ValueWidth::Byte>(limit, hits);
  ScanWidth<ValueWidth::WordLittleEndian>(limit, hits);
  ScanWidth<ValueWidth::WordBigEndian>(limit, hits);
  // Widths were scanned one after the other; the hits go out by offset.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RelativeHit& a, const RelativeHit& b) { return a.offset < b.offset; });
  for (const RelativeHit& hit : hits) {
    onHit_(hit);
  }
  // Drops only the scanned starts; the bytes after `limit` stay, because later starts read them.
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(limit));
  windowOffset_ += static_cast<std::int64_t>(limit);
}

void RelativeSearch::Feed(std::span<const std::uint8_t> piece) {
  window_.insert(window_.end(), piece.begin(), piece.end());
  // Starts within the widest span of the end wait for the next piece.
  const std::size_t widest = text_.Length() * 2;
  if (window_.size() >= widest) {
    // limit = size - (widest - 1) is the first start whose word span might not fit, so every
    // scanned start has all its bytes at every width. For 5 characters, words span 10 bytes and
    // the last 9 bytes wait.
    ScanWindow(window_.size() - (widest - 1));
  }
}

void RelativeSearch::Finish() {
  // Scans every start left; ScanWidth's own bound skips those whose span runs past the end of the
  // data.
  ScanWindow(window_.size());
}

std::vector<RelativeHit> FindRelative(const RelativeText& text,
                                      std::span<const std::uint8_t> data) {
  std::vector<RelativeHit> hits;
  RelativeSearch search(text, [&hits](const RelativeHit& hit) { hits.push_back(hit); });
  // The whole data is one piece, so the window holds all of it at once.
  search.Feed(data);
  search.Finish();
  return hits;
}
