#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "TextCodec.h"

// The strings of data, read through a codec, as md4fw strings lists them. A string is a run of
// text and line breaks; it ends at an end token, at a byte the codec does not know, or at the
// end of the data. Strings of fewer characters than the minimum are left out (a line break
// counts as one character, a table's word as its letters). A string whose text reaches
// MaxStringTextBytes is given as it stands and the next one starts right after it, so memory
// stays bounded whatever the data holds.
inline constexpr std::size_t DefaultMinCharacters = 4;
inline constexpr std::size_t MaxStringTextBytes = 1 << 18;
// The largest minimum that a string can always reach before it is cut (UTF-8 takes at most 4
// bytes per character).
inline constexpr std::size_t MaxMinCharacters = MaxStringTextBytes / 4;

struct FoundString {
  std::int64_t offset = 0;  // of its first byte
  std::int64_t size = 0;    // bytes, up to the byte that ended it
  std::string text;         // UTF-8; a line break is '\n'
  bool operator==(const FoundString&) const = default;
};

// Reads data given in pieces, in order, and reports each string as it ends.
class StringScan {
 public:
  StringScan(const TextCodec& codec, std::size_t minCharacters,
             std::function<void(const FoundString&)> onString);

  void Feed(std::span<const std::uint8_t> piece);
  void Finish();

 private:
  // Decodes the pending bytes; until the end of the data, only tokens the codec can see whole.
  void DecodePending(bool final);
  void Take(const Token& token, std::int64_t offset);
  void EndString();

  const TextCodec& codec_;
  std::size_t minCharacters_;
  std::function<void(const FoundString&)> onString_;
  std::vector<std::uint8_t> pending_;
  std::int64_t pendingOffset_ = 0;
  FoundString current_;
  std::size_t characters_ = 0;
  bool open_ = false;
};

std::vector<FoundString> FindStrings(const TextCodec& codec, std::span<const std::uint8_t> data,
                                     std::size_t minCharacters = DefaultMinCharacters);
