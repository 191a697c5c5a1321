#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Relative search: finds text in an unknown encoding by the distances between its letters. Games
// nearly always keep a to z, and A to Z, in order in their fonts, so "Hello" is wherever the
// values of e, l, l, o differ by +7, 0, +3, whatever value e has. Differences are taken between
// letters of the same case only; upper and lower case each have their own place in the font, and
// every other character (spaces, digits, punctuation, anything beyond ASCII) matches any value.
// Values are read as bytes, and as 16-bit words in either byte order from every byte offset.
//
// A place where two different characters of the text would have the same value is no hit: one
// value cannot stand for two characters.

inline constexpr std::size_t MaxRelativeCharacters = 64;

enum class ValueWidth { Byte, WordLittleEndian, WordBigEndian };

// The text looked for, split into its letters' constraints.
class RelativeText {
 public:
  enum class Problem {
    None,
    NotUtf8,
    TooLong,  // more than MaxRelativeCharacters characters
    NoPair,   // no two letters of the same case, so nothing to measure
  };
  static std::optional<RelativeText> From(std::string_view utf8, Problem& problem);

  std::size_t Length() const { return characters_.size(); }  // characters

 private:
  friend class RelativeSearch;
  RelativeText() = default;

  // Two letters of one case, one after the other among that case's letters: the value at
  // `later` must exceed the value at `earlier` by `difference`.
  struct Constraint {
    std::size_t earlier = 0;
    std::size_t later = 0;
    int difference = 0;
  };

  std::u32string characters_;
  std::vector<Constraint> constraints_;  // those whose difference is not 0 first: they fail soonest
};

// A letter or other character of the text, and the value a hit gives it.
struct ProposedEntry {
  std::uint32_t value = 0;
  std::string text;  // UTF-8, one character
  bool operator==(const ProposedEntry&) const = default;
};

struct RelativeHit {
  std::int64_t offset = 0;  // of the text's first character
  ValueWidth width = ValueWidth::Byte;
  // The table the hit implies, by value: the whole alphabet of each case the text has letters of
  // (as far as the values go), and the text's other characters that have one value throughout.
  // Where an alphabet's guess falls on a value the text shows to be something else, the text
  // wins; where the two alphabets' guesses meet, the case with more letters in the text wins.
  std::vector<ProposedEntry> table;
};

// The hit's table as a table file ("HEX=text" lines by value, the bytes of 16-bit values in the
// data's order), which ParseTableFile reads back.
std::string TableFileText(const RelativeHit& hit);
// The bytes a value stands for in data of that width.
std::vector<std::uint8_t> ValueBytes(std::uint32_t value, ValueWidth width);

// Searches data given in pieces, in order, and reports every hit once, in order of offset (then
// bytes before little-endian before big-endian words). The work is linear in the data, at most
// a constant (the text's constraints) per offset; memory holds a piece and the text's length.
class RelativeSearch {
 public:
  RelativeSearch(const RelativeText& text, std::function<void(const RelativeHit&)> onHit);

  void Feed(std::span<const std::uint8_t> piece);
  void Finish();

 private:
  // Reports the hits that start before `limit` in window_, then drops those bytes.
  void ScanWindow(std::size_t limit);
  // Looks for hits of one width that start before `limit` in window_; only places where every
  // constraint holds are looked at further.
  template <ValueWidth width>
  void ScanWidth(std::size_t limit, std::vector<RelativeHit>& hits) const;
  // The hit at start, once the constraints hold: the characters' values and the table.
  std::optional<RelativeHit> HitAt(const std::uint8_t* start, ValueWidth width) const;

  RelativeText text_;
  std::function<void(const RelativeHit&)> onHit_;
  std::vector<std::uint8_t> window_;
  std::int64_t windowOffset_ = 0;
};

// Every hit in data.
std::vector<RelativeHit> FindRelative(const RelativeText& text, std::span<const std::uint8_t> data);
