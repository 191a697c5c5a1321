#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "TableFile.h"
#include "TextCodec.h"

// A translation table as a codec. Decoding takes the longest entry that matches at each byte (a
// two-byte entry wins over the one-byte entry of its first byte); a byte no entry starts with is
// unknown. Encoding a character takes its shortest entry, the lowest of equals; a line break
// writes "\n". Find also takes the entries that write several characters at once, so "the" is
// found whether the data holds it letter by letter, as a pair and a letter, or as one word.
// Where more than MaxWritingsPerText entries write the same text, find takes the shortest and
// lowest of them, so that a table cannot make a search's work grow without bound.
inline constexpr std::size_t MaxWritingsPerText = 16;

class TranslationTable : public TextCodec {
 public:
  explicit TranslationTable(std::vector<TableEntry> entries);

  const std::vector<TableEntry>& Entries() const { return entries_; }

  Token Decode(std::span<const std::uint8_t> data, std::size_t offset) const override;
  std::size_t MaxTokenLength() const override { return maxLength_; }
  std::vector<std::uint8_t> EncodeCharacter(std::string_view character) const override;
  TextSearchSteps SearchSteps(std::string_view text) const override;

 private:
  // A node of the byte trie the decoder walks; the root's children are looked up directly.
  struct Node {
    std::int32_t entry = -1;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> children;  // sorted by byte
  };
  static constexpr std::uint32_t NoNode = 0;

  void AddToTrie(std::size_t index);
  std::uint32_t Child(std::uint32_t node, std::uint8_t byte) const;
  // The texts find and typing write with: a line break writes "\n", end tokens write nothing.
  static std::string WrittenText(const TableEntry& entry);

  std::vector<TableEntry> entries_;
  std::size_t maxLength_ = 1;
  std::vector<Node> nodes_;  // nodes_[0] stands for "none"; the root is not stored
  std::array<std::uint32_t, 256> rootChildren_{};
  // Entry indexes by the text they write, and the byte lengths of those texts.
  std::unordered_map<std::string, std::vector<std::size_t>> entriesByText_;
  std::vector<std::size_t> textLengths_;  // ascending
};
