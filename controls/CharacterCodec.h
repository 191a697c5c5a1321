#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the hex view's character column reads bytes as text and text as bytes: what a copy from
// that column gives, what a paste into it takes, and the character the inspector shows. Text is
// UTF-8. The view holds one codec, and whatever decodes the column differently (a translation
// table, another encoding) takes its place through it.
class CharacterCodec {
 public:
  virtual ~CharacterCodec() = default;

  virtual std::string Decode(std::span<const std::uint8_t> bytes) const = 0;
  // The bytes of the text; nothing when some character of it has no byte.
  virtual std::optional<std::vector<std::uint8_t>> Encode(std::string_view text) const = 0;
};

// The column as the view draws it: each byte is the Windows-1252 character its entry of the
// character table names. A character becomes the first byte whose entry names it, as typing in
// the column does; a character with no Windows-1252 form has no byte.
class CharTableCodec final : public CharacterCodec {
 public:
  // The table is read at each use: it must outlive the codec.
  explicit CharTableCodec(const std::array<std::uint8_t, 256>& table) : table_(table) {}

  std::string Decode(std::span<const std::uint8_t> bytes) const override;
  std::optional<std::vector<std::uint8_t>> Encode(std::string_view text) const override;

 private:
  const std::array<std::uint8_t, 256>& table_;
};
