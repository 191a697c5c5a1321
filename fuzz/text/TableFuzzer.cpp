// Feeds arbitrary bytes to the table file reader, then reads the same bytes as data through the
// table it gave: whatever the file holds, reading it never crashes and keeps its caps, every
// entry is well-formed, and decoding, the character cells, strings and find stay inside the data
// and hand out UTF-8 without control characters.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterCells.h"
#include "StringScan.h"
#include "TableFile.h"
#include "TextFind.h"
#include "TranslationTable.h"
#include "Utf8Text.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool IsShownText(std::string_view text) {
  return IsUtf8(text) && !HoldsControlCharacter(text);
}

void CheckEntries(const TableFile& file) {
  Check(file.entries.size() <= MaxTableEntries);
  Check(file.warnings.size() <= MaxTableWarnings + 1);
  std::set<std::vector<std::uint8_t>> seen;
  std::size_t line = 0;
  for (const TableEntry& entry : file.entries) {
    Check(!entry.bytes.empty() && entry.bytes.size() <= MaxEntryBytes);
    Check(entry.text.size() <= MaxEntryTextBytes && IsShownText(entry.text));
    Check(entry.kind != TokenKind::Unknown);
    Check(entry.kind != TokenKind::Text || !entry.text.empty());
    Check(entry.line > line);
    line = entry.line;
    Check(seen.insert(entry.bytes).second);
  }
}

void CheckDecoding(const TranslationTable& table, std::span<const std::uint8_t> data) {
  for (std::size_t at = 0; at < data.size();) {
    const Token token = table.Decode(data, at);
    Check(token.length >= 1 && token.length <= table.MaxTokenLength());
    Check(token.length <= data.size() - at);
    Check(token.kind != TokenKind::Unknown || (token.length == 1 && token.text.empty()));
    Check(IsShownText(token.text));
    at += token.length;
  }
  const std::size_t first = data.size() / 3;
  const auto cells = CellTexts(table, data, first, 48);
  Check(cells.size() == std::min<std::size_t>(48, data.size() - first));
  for (const std::string& cell : cells) {
    Check(!cell.empty() && IsShownText(cell));
  }
  std::int64_t end = 0;
  for (const FoundString& found : FindStrings(table, data, 1)) {
    Check(found.offset >= end && found.size > 0);
    end = found.offset + found.size;
    Check(end <= static_cast<std::int64_t>(data.size()));
  }
}

// Finds the text of the first entries: every match lies inside the data.
void CheckFind(const TranslationTable& table, std::span<const std::uint8_t> data) {
  std::string text;
  for (const TableEntry& entry : table.Entries()) {
    if (entry.kind == TokenKind::Text && text.size() < 64) {
      text += entry.text;
    }
  }
  const TextFind find(table.SearchSteps(text));
  const auto last = static_cast<std::int64_t>(data.size()) - 1;
  if (const auto match = find.FindForward(data, 0, last)) {
    Check(match->length > 0);
    Check(match->offset + static_cast<std::int64_t>(match->length) <=
          static_cast<std::int64_t>(data.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size > 65536) {
    return 0;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(input), size);
  const TableFile file = ParseTableFile(bytes);
  CheckEntries(file);
  const TranslationTable table(file.entries);
  const std::span<const std::uint8_t> data(input, size);
  CheckDecoding(table, data);
  CheckFind(table, data);
  return 0;
}
