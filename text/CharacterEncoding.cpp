#include "CharacterEncoding.h"

#include <algorithm>

#include "TextEncoding.h"
#include "Utf8Text.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

const EncodingInfo& InfoOf(Encoding encoding) {
  return *std::find_if(Encodings.begin(), Encodings.end(),
                       [encoding](const EncodingInfo& info) { return info.encoding == encoding; });
}

std::optional<Encoding> EncodingNamed(std::string_view name) {
  for (const EncodingInfo& info : Encodings) {
    if (SameIgnoringCase(info.name, name)) {
      return info.encoding;
    }
  }
  return std::nullopt;
}

EncodingCodec::EncodingCodec(Encoding encoding) : info_(InfoOf(encoding)) {
  if (info_.iconvName != nullptr) {
    toUtf8_ = std::make_unique<Iconv>("UTF-8", info_.iconvName);
    fromUtf8_ = std::make_unique<Iconv>(info_.iconvName, "UTF-8");
  }
  for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
    const std::string one(1, static_cast<char>(byte));
    Iconv::Result result = ConvertToUtf8(one);
    bytes_[byte].starts = result.outcome == Iconv::Outcome::Incomplete;
    if (result.outcome == Iconv::Outcome::Converted) {
      bytes_[byte].token = TokenOf(std::move(result.text), 1);
    }
  }
}

Iconv::Result EncodingCodec::ConvertToUtf8(std::string_view bytes) const {
  if (toUtf8_) {
    return toUtf8_->Convert(bytes);
  }
  return {Iconv::Outcome::Converted, Windows1252ToUtf8(bytes)};
}

Token EncodingCodec::TokenOf(std::string utf8, std::size_t length) {
  const auto codePoints = CodePointsOf(utf8);
  if (!codePoints || codePoints->empty()) {
    return {};
  }
  if (codePoints->size() == 1 && codePoints->front() == U'\n') {
    return {TokenKind::LineBreak, length, {}};
  }
  if (std::any_of(codePoints->begin(), codePoints->end(), IsControlCodePoint)) {
    return {};
  }
  return {TokenKind::Text, length, std::move(utf8)};
}

Token EncodingCodec::Decode(std::span<const std::uint8_t> data, std::size_t offset) const {
  const ByteReading& reading = bytes_[data[offset]];
  if (!reading.starts) {
    return reading.token;
  }
  // A character of several bytes is the shortest run from this byte that converts whole.
  const std::size_t available = std::min(info_.maxLength, data.size() - offset);
  const std::string_view bytes(reinterpret_cast<const char*>(data.data() + offset), available);
  for (std::size_t length = 2; length <= available; ++length) {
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
  const bool sameBack =
      token.length == bytes.size() && ((token.kind == TokenKind::Text && token.text == character) ||
                                       (token.kind == TokenKind::LineBreak && character == "\n"));
  return sameBack ? std::vector<std::uint8_t>(written.begin(), written.end())
                  : std::vector<std::uint8_t>{};
}
