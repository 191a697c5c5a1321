/*
 * Decodes and encodes text in a chosen encoding through iconv, or through the program's own
 * Windows-1252 conversion when the encoding names no iconv converter. The constructor converts
 * every single byte, and every pair after a byte that begins a longer character, once, and keeps
 * the results in tables. Decode reads those tables and tries whole conversions only for characters
 * of three or more bytes. EncodeCharacter keeps only bytes that Decode reads back as the same
 * character.
 */
#include "CharacterEncoding.h"

#include <algorithm>

#include "TextEncoding.h"
#include "Utf8Text.h"

namespace {

// Compares ASCII letters without regard to case; every other byte, UTF-8 included, must match
// exactly, and strings of different lengths never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

// Requires the encoding to be listed in Encodings, since the found position is dereferenced with
// no check for the end.
const EncodingInfo& InfoOf(Encoding encoding) {
  return *std::find_if(Encodings.begin(), Encodings.end(),
                       [encoding](const EncodingInfo& info) { return info.encoding == encoding; });
}

// Matches the names of Encodings in table order, ignoring ASCII case, and returns the first match;
// an unknown name gives nullopt.
std::optional<Encoding> EncodingNamed(std::string_view name) {
  for (const EncodingInfo& info : Encodings) {
    if (SameIgnoringCase(info.name, name)) {
      return info.encoding;
    }
  }
  return std::nullopt;
}

EncodingCodec::EncodingCodec(Encoding encoding) : info_(InfoOf(encoding)) {
  // Without an iconv name both converters stay empty, and ConvertToUtf8 and EncodeCharacter use
  // the Windows-1252 functions instead.
  if (info_.iconvName != nullptr) {
    toUtf8_ = std::make_unique<Iconv>("UTF-8", info_.iconvName);
    fromUtf8_ = std::make_unique<Iconv>(info_.iconvName, "UTF-8");
  }
  // -1 marks a first byte that has no row of pairs; only bytes whose reading starts a longer
  // character get a row.
  pairsOf_.fill(-1);
  for (std::size_t first = 0; first < bytes_.size(); ++first) {
    std::string bytes(1, static_cast<char>(first));
    bytes_[first] = ReadingOf(bytes);
    if (!bytes_[first].starts) {
      continue;
    }
    // The row index is stored so that Decode can find this byte's pairs, and the texts of readings
    // live once in texts_, each reading keeping its index there.
    pairsOf_[first] = static_cast<std::int16_t>(pairs_.size());
    ByteReadings& pairs = pairs_.emplace_back();
    for (std::size_t second = 0; second < pairs.size(); ++second) {
      // Each pass cuts the string back to the first byte, then adds one second byte, so every row
      // covers each second byte value after the same first byte.
      bytes.resize(1);
      bytes += static_cast<char>(second);
      pairs[second] = ReadingOf(bytes);
    }
  }
}

Iconv::Result EncodingCodec::ConvertToUtf8(std::string_view bytes) const {
  if (toUtf8_) {
    return toUtf8_->Convert(bytes);
  }
  return {Iconv::Outcome::Converted, Windows1252ToUtf8(bytes)};
}

EncodingCodec::ByteReading EncodingCodec::ReadingOf(std::string_view bytes) {
  Iconv::Result result = ConvertToUtf8(bytes);
  // An incomplete conversion means the bytes begin a longer character: the reading is marked as
  // starting one, and Decode then looks further.
  if (result.outcome == Iconv::Outcome::Incomplete) {
    return {TokenKind::Unknown, true, 0};
  }
  if (result.outcome == Iconv::Outcome::Invalid) {
    return {};
  }
  Token token = TokenOf(std::move(result.text), bytes.size());
  // A line break keeps its kind; empty output or output holding a control character comes back as
  // a default Token, so its kind is recorded with no text.
  if (token.kind != TokenKind::Text) {
    return {token.kind, false, 0};
  }
  texts_.push_back(std::move(token.text));
  return {TokenKind::Text, false, static_cast<std::uint32_t>(texts_.size() - 1)};
}

Token EncodingCodec::TokenOf(const ByteReading& reading, std::size_t length) const {
  if (reading.kind == TokenKind::Text) {
    return {TokenKind::Text, length, texts_[reading.text]};
  }
  // An unknown reading covers one byte only, so decoding goes on at the next byte rather than
  // skipping the bytes that followed it.
  return {reading.kind, reading.kind == TokenKind::Unknown ? 1 : length, {}};
}

Token EncodingCodec::TokenOf(std::string utf8, std::size_t length) {
  // Only a conversion to exactly "\n" counts as a line break; any other control character gives a
  // default Token.
  if (utf8 == "\n") {
    return {TokenKind::LineBreak, length, {}};
  }
  if (utf8.empty() || HoldsControlCharacter(utf8)) {
    return {};
  }
  return {TokenKind::Text, length, std::move(utf8)};
}

Token EncodingCodec::Decode(std::span<const std::uint8_t> data, std::size_t offset) const {
  const ByteReading& single = bytes_[data[offset]];
  if (!single.starts) {
    return TokenOf(single, 1);
  }
  // A byte that begins a longer character but is the last of the data gives a default Token.
  if (data.size() - offset < 2) {
    return {};  // cut short by the end of the data
  }
  const ByteReading& pair =
      pairs_[static_cast<std::size_t>(pairsOf_[data[offset]])][data[offset + 1]];
  if (!pair.starts) {
    return TokenOf(pair, 2);
  }
  // A character of three or more bytes is the shortest run from here that converts whole.
  const std::size_t available = std::min(info_.maxLength, data.size() - offset);
  const std::string_view bytes(reinterpret_cast<const char*>(data.data() + offset), available);
  // Example: a four-byte character whose pair was incomplete is tried at 3 bytes, still
  // incomplete, then at 4, converted, giving a token of length 4. An invalid run ends the search,
  // and reaching maxLength without a conversion gives a default Token.
  for (std::size_t length = 3; length <= available; ++length) {
    Iconv::Result result = ConvertToUtf8(bytes.substr(0, length));
    if (result.outcome == Iconv::Outcome::Converted) {
      return TokenOf(std::move(result.text), length);
    }
    if (result.outcome == Iconv::Outcome::Invalid) {
      break;
    }
  }
  return {};
}

std::vector<std::uint8_t> EncodingCodec::EncodeCharacter(std::string_view character) const {
  const auto codePoints = CodePointsOf(character);
  // Only exactly one code point is encoded; invalid UTF-8, an empty string or several characters
  // give no bytes.
  if (!codePoints || codePoints->size() != 1) {
    return {};
  }
  std::string bytes;
  if (fromUtf8_) {
    Iconv::Result result = fromUtf8_->Convert(character);
    if (result.outcome != Iconv::Outcome::Converted) {
      return {};
    }
    bytes = std::move(result.text);
  } else {
    // The program's conversion writes '?' for a character the code page lacks.
    bytes = Utf8ToWindows1252(character);
    if (bytes == "?" && character != "?") {
      return {};
    }
  }
  // Only what reads back as the same character is written: no control characters.
  const std::span<const std::uint8_t> written(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
  const Token token = Decode(written, 0);
  // Accepted only when Decode takes back all the bytes as one token with the same text, or as a
  // line break for "\n"; this drops characters whose bytes read back as a control character or as
  // something else.
  const bool sameBack =
      token.length == bytes.size() && ((token.kind == TokenKind::Text && token.text == character) ||
                                       (token.kind == TokenKind::LineBreak && character == "\n"));
  return sameBack ? std::vector<std::uint8_t>(written.begin(), written.end())
                  : std::vector<std::uint8_t>{};
}
