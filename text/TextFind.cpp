/*
 * Compiles a codec's pruned search steps into one byte trie per place of the text, all stored in
 * nodes_, and matches data against them. MatchAt walks the tries place by place in offset order.
 * It carries the set of data offsets at which each place is reached, so chains that share a prefix
 * or meet again cost one walk each. FindForward and FindBackward call MatchAt at each start in
 * their range.
 */
#include "TextFind.h"

#include <algorithm>
#include <map>

TextFind::TextFind(const TextSearchSteps& steps) {
  AddNode();  // node 0 stands for "none"
  // Fewer than two lists means an empty text. places_ then stays empty and MatchAt always fails.
  if (steps.unwritable || steps.steps.size() < 2) {
    return;
  }
  // The places of the text some step leaves from, and its end, numbered in order.
  std::map<std::size_t, std::uint32_t> placeOf;
  for (std::size_t at = 0; at < steps.steps.size(); ++at) {
    // After ConnectedSteps, every step's next offset is either the end or has steps of its own, so
    // placeOf.at below finds it. The map's order numbers places by ascending offset.
    if (!steps.steps[at].empty() || at + 1 == steps.steps.size()) {
      placeOf.emplace(at, static_cast<std::uint32_t>(places_.size()));
      places_.push_back({AddNode()});
    }
  }
  for (const auto& [at, place] : placeOf) {
    for (const ByteStep& step : steps.steps[at]) {
      std::uint32_t node = places_[place].root;
      for (const std::uint8_t byte : step.bytes) {
        std::uint32_t child = Child(node, byte);
        if (child == 0) {
          child = AddNode();
          auto& children = nodes_[node].children;
          // Children stay sorted by byte so that Child can binary-search them.
          children.insert(std::lower_bound(children.begin(), children.end(),
                                           std::pair<std::uint8_t, std::uint32_t>(byte, 0)),
                          {byte, child});
        }
        node = child;
      }
      auto& reaches = nodes_[node].reaches;
      const std::uint32_t next = placeOf.at(step.next);
      // Two steps with the same bytes and the same target leave one entry.
      if (std::find(reaches.begin(), reaches.end(), next) == reaches.end()) {
        reaches.push_back(next);
      }
    }
  }
  // Only bytes that begin a step from offset 0 can begin a match, so MatchAt rejects any other
  // start at once.
  for (const auto& [byte, child] : nodes_[places_.front().root].children) {
    firstBytes_[byte] = true;
  }
}

std::uint32_t TextFind::AddNode() {
  nodes_.emplace_back();
  return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t TextFind::Child(std::uint32_t node, std::uint8_t byte) const {
  const auto& children = nodes_[node].children;
  const auto place = std::lower_bound(children.begin(), children.end(), byte,
                                      [](const std::pair<std::uint8_t, std::uint32_t>& child,
                                         std::uint8_t b) { return child.first < b; });
  return place != children.end() && place->first == byte ? place->second : 0;
}

std::optional<std::size_t> TextFind::MatchAt(std::span<const std::uint8_t> data,
                                             std::size_t at) const {
  if (places_.empty() || at >= data.size() || !firstBytes_[data[at]]) {
    return std::nullopt;
  }
  // For each place of the text, the data offsets a chain from `at` reaches it at, in ascending
  // order of places (steps only lead forwards), each pair of place and offset handled once.
  std::vector<std::vector<std::size_t>> offsets(places_.size());
  offsets[0].push_back(at);
  // The last place is the end, and nothing leaves it. Ascending order works because steps lead
  // forwards, so a place's offsets are complete before it is walked.
  for (std::size_t place = 0; place + 1 < places_.size(); ++place) {
    std::sort(offsets[place].begin(), offsets[place].end());
    offsets[place].erase(std::unique(offsets[place].begin(), offsets[place].end()),
                         offsets[place].end());
    for (const std::size_t offset : offsets[place]) {
      std::uint32_t node = places_[place].root;
      // The walk goes on past nodes that have reaches, since longer steps may share that prefix.
      // Example: with steps "t"->1 and "th"->2 from place 0, data t h reaches place 1 at at+1 and
      // place 2 at at+2.
      for (std::size_t i = offset; i < data.size(); ++i) {
        node = Child(node, data[i]);
        if (node == 0) {
          break;
        }
        for (const std::uint32_t next : nodes_[node].reaches) {
          offsets[next].push_back(i + 1);
        }
      }
    }
  }
  const auto& ends = offsets.back();
  if (ends.empty()) {
    return std::nullopt;
  }
  // The smallest end offset minus the start gives the shortest match.
  return *std::min_element(ends.begin(), ends.end()) - at;
}

std::optional<TextMatch> TextFind::FindForward(std::span<const std::uint8_t> data,
                                               std::int64_t first, std::int64_t last) const {
  const auto size = static_cast<std::int64_t>(data.size());
  // Starts below 0 or past the data are skipped, and the first start that matches wins.
  for (std::int64_t at = std::max<std::int64_t>(first, 0); at <= last && at < size; ++at) {
    if (const auto length = MatchAt(data, static_cast<std::size_t>(at))) {
      return TextMatch{at, *length};
    }
  }
  return std::nullopt;
}

std::optional<TextMatch> TextFind::FindBackward(std::span<const std::uint8_t> data,
                                                std::int64_t first, std::int64_t last) const {
  const auto size = static_cast<std::int64_t>(data.size());
  // The scan runs downwards from the last start inside the data, so the highest start that matches
  // wins.
  for (std::int64_t at = std::min(last, size - 1); at >= first && at >= 0; --at) {
    if (const auto length = MatchAt(data, static_cast<std::size_t>(at))) {
      return TextMatch{at, *length};
    }
  }
  return std::nullopt;
}
