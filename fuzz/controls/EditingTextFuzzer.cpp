// Feeds arbitrary clipboard and inspector texts to the hex view's editing: a paste is refused
// or gives bytes that copy back to the same bytes, the character column's text survives the way
// to bytes and back, and an inspector row takes exactly its own count of bytes, which it shows
// as a value that writes the same bytes again.
//
// Input: one byte choosing the inspector row, then the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "CharacterCodec.h"
#include "HexClipboardText.h"
#include "HexCursor.h"
#include "InspetorValues.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 1 || size > 4096) {
    return 0;
  }
  const InspectorRow& row = InspectorRows[input[0] % InspectorRows.size()];
  const std::string text(reinterpret_cast<const char*>(input + 1), size - 1);
  static const auto table = HexViewState::IdentityTable();
  const CharTableCodec codec(table);

  if (const auto bytes = ParseHexPaste(text)) {
    Check(!bytes->empty());
    Check(ParseHexPaste(HexTextOf(*bytes)) == bytes);
  }
  if (const auto bytes = codec.Encode(text)) {
    Check(bytes->size() <= text.size());
    Check(codec.Decode(*bytes) == text);
  }
  if (const auto bytes = ParseInspectorValue(row, text, codec)) {
    Check(bytes->size() == row.size);
    const auto shown = FormatInspectorValue(row, *bytes, codec);
    Check(shown.has_value());
    if (row.kind != InspectorKind::Float || *shown != "nan") {
      Check(ParseInspectorValue(row, *shown, codec) == bytes);
    }
  }
  return 0;
}
