#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "TextCodec.h"

// Finds text in data through a codec: any chain of the codec's SearchSteps matches, so where a
// table writes "the" as one word, as a pair and a letter or letter by letter, each is found.
// The work per start is bounded by the steps (each place of the text is tried at each offset
// the data can reach it at, once), never by the number of chains, which can grow exponentially.
struct TextMatch {
  std::int64_t offset = 0;
  std::size_t length = 0;  // bytes
  bool operator==(const TextMatch&) const = default;
};

class TextFind {
 public:
  // Steps whose text cannot be written (unwritable set), or of an empty text, match nowhere.
  explicit TextFind(const TextSearchSteps& steps);

  // The length of the shortest match that starts at data[at], if one does.
  std::optional<std::size_t> MatchAt(std::span<const std::uint8_t> data, std::size_t at) const;

  // The first and the last match whose start lies in first .. last (both within the data).
  std::optional<TextMatch> FindForward(std::span<const std::uint8_t> data, std::int64_t first,
                                       std::int64_t last) const;
  std::optional<TextMatch> FindBackward(std::span<const std::uint8_t> data, std::int64_t first,
                                        std::int64_t last) const;

 private:
  // The steps from one place of the text as a byte trie: walking the data's bytes down it
  // reaches, at each node, the places the steps ending there lead to.
  struct TrieNode {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> children;
    std::vector<std::uint32_t> reaches;  // places (indexes into places_)
  };
  struct Place {
    std::uint32_t root = 0;  // its trie's root in nodes_
  };

  std::uint32_t AddNode();
  std::uint32_t Child(std::uint32_t node, std::uint8_t byte) const;

  std::vector<Place> places_;  // the text's places that chains pass, in order; the last is its end
  std::vector<TrieNode> nodes_;
  std::array<bool, 256> firstBytes_{};
};
