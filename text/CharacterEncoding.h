#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "Iconv.h"
#include "TextCodec.h"

// The character encodings game text is read in besides tables. Windows-1252 is the program's own
// code page and converts exactly as every other text of the program does; the others convert
// through iconv. Shift-JIS is read as Microsoft's code page 932, the form games and Windows
// write: bytes below 0x80 are ASCII (a backslash, not a yen sign) and the NEC and IBM
// characters are included.
//
// As tokens: a character is Text; a line feed is a LineBreak; every other control character
// (C0, DEL, C1) and every byte that starts no character is Unknown, one byte long.
enum class Encoding { Windows1252, Ascii, ShiftJis, EucJp, Utf8 };

struct EncodingInfo {
  Encoding encoding;
  std::string_view name;  // as md4fw's --encoding takes it
  const char* iconvName;  // nullptr: the program's own Windows-1252 conversion
  std::size_t maxLength;  // bytes of the longest character
};

inline constexpr std::array<EncodingInfo, 5> Encodings = {{
    {Encoding::Windows1252, "windows-1252", nullptr, 1},
    {Encoding::Ascii, "ascii", "ASCII", 1},
    {Encoding::ShiftJis, "shift-jis", "CP932", 2},
    {Encoding::EucJp, "euc-jp", "EUC-JP", 3},
    {Encoding::Utf8, "utf-8", "UTF-8", 4},
}};

const EncodingInfo& InfoOf(Encoding encoding);
// The encoding by its name, without regard to case; nothing for an unknown name.
std::optional<Encoding> EncodingNamed(std::string_view name);

class EncodingCodec : public TextCodec {
 public:
  explicit EncodingCodec(Encoding encoding);

  Encoding Kind() const { return info_.encoding; }

  Token Decode(std::span<const std::uint8_t> data, std::size_t offset) const override;
  std::size_t MaxTokenLength() const override { return info_.maxLength; }
  std::vector<std::uint8_t> EncodeCharacter(std::string_view character) const override;

 private:
  // What one byte, or a pair of bytes, is: a character (its text in texts_), a line break,
  // nothing (unknown), or the start of a longer character. Small, so the tables stay in cache.
  struct ByteReading {
    TokenKind kind = TokenKind::Unknown;
    bool starts = false;
    std::uint32_t text = 0;
  };
  using ByteReadings = std::array<ByteReading, 256>;

  ByteReading ReadingOf(std::string_view bytes);
  Token TokenOf(const ByteReading& reading, std::size_t length) const;

  // Converts bytes that should hold exactly one character.
  Iconv::Result ConvertToUtf8(std::string_view bytes) const;
  static Token TokenOf(std::string utf8, std::size_t length);

  const EncodingInfo& info_;
  // Every byte, and every pair that starts with a byte that starts a longer character, read
  // once when the codec is made: decoding them is a look-up. Longer characters convert when met.
  ByteReadings bytes_;
  std::array<std::int16_t, 256> pairsOf_;  // index into pairs_, or -1
  std::vector<ByteReadings> pairs_;
  std::vector<std::string> texts_;
  std::unique_ptr<Iconv> toUtf8_;    // not used for Windows-1252
  std::unique_ptr<Iconv> fromUtf8_;  // not used for Windows-1252
};
