/*
 * Builds two indexes over the table's entries. The first is a byte trie for decoding: its first
 * level is the rootChildren_ array and its deeper levels are nodes_ with sorted children. The
 * second is a map from the text each entry writes to its entry indexes, ordered shortest first,
 * then lowest bytes. Decode walks the trie for the longest entry, EncodeCharacter takes the map's
 * first entry, and SearchSteps looks up every entry text at each character boundary before handing
 * the steps to ConnectedSteps.
 */
#include "TranslationTable.h"

#include <algorithm>

#include "Utf8Text.h"

TranslationTable::TranslationTable(std::vector<TableEntry> entries) : entries_(std::move(entries)) {
  // nodes_[0] is a placeholder, so that index 0 (NoNode) can mean "no child", as do the zeros
  // rootChildren_ starts with.
  nodes_.emplace_back();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    maxLength_ = std::max(maxLength_, entries_[i].bytes.size());
    AddToTrie(i);
    const std::string text = WrittenText(entries_[i]);
    if (!text.empty()) {
      entriesByText_[text].push_back(i);
      // End entries write no text and are left out of encoding and find. textLengths_ counts
      // bytes, not characters.
      textLengths_.push_back(text.size());
    }
  }
  std::sort(textLengths_.begin(), textLengths_.end());
  // The lengths are ascending and unique, so SearchSteps can stop at the first length that no
  // longer fits.
  textLengths_.erase(std::unique(textLengths_.begin(), textLengths_.end()), textLengths_.end());
  // Each text's entries shortest first, then lowest, so the first one is the one to type.
  for (auto& [text, indexes] : entriesByText_) {
    std::sort(indexes.begin(), indexes.end(), [this](std::size_t a, std::size_t b) {
      const auto& x = entries_[a].bytes;
      const auto& y = entries_[b].bytes;
      // Example: bytes {41 00}, {61} and {21} for one text sort to {21}, {61}, {41 00}.
      return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
  }
}

std::string TranslationTable::WrittenText(const TableEntry& entry) {
  switch (entry.kind) {
    case TokenKind::Text:
      return entry.text;
    case TokenKind::LineBreak:
      return "\n";
    case TokenKind::End:
    case TokenKind::Unknown:
      break;
  }
  return {};
}

void TranslationTable::AddToTrie(std::size_t index) {
  const std::vector<std::uint8_t>& bytes = entries_[index].bytes;
  // bytes[0] is read directly, so every entry needs at least one byte.
  std::uint32_t node = rootChildren_[bytes[0]];
  if (node == NoNode) {
    node = rootChildren_[bytes[0]] = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    std::uint32_t child = Child(node, bytes[i]);
    if (child == NoNode) {
      child = static_cast<std::uint32_t>(nodes_.size());
      nodes_.emplace_back();
      auto& children = nodes_[node].children;
      const auto place = std::lower_bound(children.begin(), children.end(),
                                          std::pair<std::uint8_t, std::uint32_t>(bytes[i], 0));
      children.insert(place, {bytes[i], child});
    }
    node = child;
  }
  // Entries with the same bytes were refused by the parser; the first one stays here too.
  if (nodes_[node].entry < 0) {
    nodes_[node].entry = static_cast<std::int32_t>(index);
  }
}

std::uint32_t TranslationTable::Child(std::uint32_t node, std::uint8_t byte) const {
  const auto& children = nodes_[node].children;
  const auto place = std::lower_bound(children.begin(), children.end(), byte,
                                      [](const std::pair<std::uint8_t, std::uint32_t>& child,
                                         std::uint8_t b) { return child.first < b; });
  return place != children.end() && place->first == byte ? place->second : NoNode;
}

Token TranslationTable::Decode(std::span<const std::uint8_t> data, std::size_t offset) const {
  std::int32_t found = -1;
  std::uint32_t node = rootChildren_[data[offset]];
  // node stands for the bytes offset .. at-1. Each node with an entry replaces found, so the
  // longest match wins, and the walk stops at the data's end. Example: with entries 80 and 80 81,
  // data 80 81 gives the two-byte entry and data 80 82 the one-byte one.
  for (std::size_t at = offset + 1; node != NoNode; ++at) {
    if (nodes_[node].entry >= 0) {
      found = nodes_[node].entry;
    }
    node = at < data.size() ? Child(node, data[at]) : NoNode;
  }
  if (found < 0) {
    // This returns a default Token: Unknown, one byte, no text.
    return {};
  }
  const TableEntry& entry = entries_[static_cast<std::size_t>(found)];
  return {entry.kind, entry.bytes.size(), entry.text};
}

std::vector<std::uint8_t> TranslationTable::EncodeCharacter(std::string_view character) const {
  const auto place = entriesByText_.find(std::string(character));
  if (place == entriesByText_.end()) {
    return {};
  }
  return entries_[place->second.front()].bytes;
}

TextSearchSteps TranslationTable::SearchSteps(std::string_view text) const {
  std::vector<std::vector<ByteStep>> steps(text.size() + 1);
  if (!IsUtf8(text)) {
    return {std::move(steps), 0};
  }
  // From every character boundary, each entry whose text the rest of the text starts with.
  for (std::size_t at = 0; at < text.size(); at += SequenceLength(text[at])) {
    for (const std::size_t length : textLengths_) {
      if (length > text.size() - at) {
        break;
      }
      const auto place = entriesByText_.find(std::string(text.substr(at, length)));
      if (place == entriesByText_.end()) {
        continue;
      }
      // The cap takes the first entries of the sorted list, which are the shortest and lowest
      // writings.
      const std::size_t count = std::min(place->second.size(), MaxWritingsPerText);
      for (std::size_t i = 0; i < count; ++i) {
        steps[at].push_back({entries_[place->second[i]].bytes, at + length});
      }
    }
  }
  return ConnectedSteps(std::move(steps));
}
