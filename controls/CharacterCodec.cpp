#include "CharacterCodec.h"

#include <algorithm>

#include "TextEncoding.h"

std::string CharTableCodec::Decode(std::span<const std::uint8_t> bytes) const {
  std::string characters;
  characters.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    characters += static_cast<char>(table_[byte]);
  }
  return Windows1252ToUtf8(characters);
}

std::optional<std::vector<std::uint8_t>> CharTableCodec::Encode(std::string_view text) const {
  // Every Windows-1252 string survives the way back to UTF-8, so text that does not has a
  // character the code page lacks (or is no UTF-8 at all).
  const std::string characters = Utf8ToWindows1252(text);
  if (Windows1252ToUtf8(characters) != text) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(characters.size());
  for (const char character : characters) {
    const auto found =
        std::find(table_.begin(), table_.end(), static_cast<std::uint8_t>(character));
    if (found == table_.end()) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(found - table_.begin()));
  }
  return bytes;
}
