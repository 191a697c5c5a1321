/*
 * Adapts a shared TextCodec to the character column's CharacterCodec. Cells come from CellTexts
 * with the stored marks, Decode walks the bytes token by token, and Encode writes one character at
 * a time. The codec is held by shared_ptr, so this object and any holder of SharedCodec keep it
 * alive together.
 */
#include "TextColumnCodec.h"

#include "QorSysLib.h"
#include "Utf8Text.h"

TextColumnCodec::TextColumnCodec(std::shared_ptr<const TextCodec> codec, CellMarks marks)
    : codec_(std::move(codec)), marks_(std::move(marks)) {}

std::vector<std::string> TextColumnCodec::Cells(std::span<const std::uint8_t> data,
                                                std::size_t first, std::size_t count) const {
  return CellTexts(*codec_, data, first, count, marks_);
}

std::string TextColumnCodec::Decode(std::span<const std::uint8_t> bytes) const {
  std::string text;
  // at moves forward by each token's length, so every token the codec returns must have a length
  // of at least one.
  for (std::size_t at = 0; at < bytes.size();) {
    const Token token = codec_->Decode(bytes, at);
    switch (token.kind) {
      case TokenKind::Text:
        text += token.text;
        break;
      case TokenKind::LineBreak:
        text += '\n';
        break;
      case TokenKind::End:
      case TokenKind::Unknown:
        // End and unknown tokens keep their bytes, so an end written as 0xFF 0x00 copies as
        // "[FF][00]" and pasting it does not lose it.
        text += BracketedBytes(bytes.subspan(at, token.length));
        break;
    }
    at += token.length;
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> TextColumnCodec::Encode(std::string_view text) const {
  if (!IsUtf8(text)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  while (!text.empty()) {
    const std::string_view character = FirstCharacter(text);
    text.remove_prefix(character.size());
    // A CR followed by LF is skipped and a lone CR is written as "\n", so "a\r\nb" and "a\rb" both
    // give a, a line break, then b.
    if (character == "\r" && text.starts_with('\n')) {
      continue;  // the "\n" that follows writes the line break
    }
    const auto written = codec_->EncodeCharacter(character == "\r" ? "\n" : character);
    // An empty result means the codec has no bytes for the character, so the whole text fails
    // instead of dropping that character.
    if (written.empty()) {
      return std::nullopt;
    }
    bytes.insert(bytes.end(), written.begin(), written.end());
  }
  return bytes;
}

std::string BracketedBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += '[';
    text += HexText(byte, 2);
    text += ']';
  }
  return text;
}
