/*
 * Decodes data into listing lines token by token. Shown decides each token's text and whether it
 * closes the line. ListText cuts lines at those points or at the token limit, and stops at the
 * line or byte limit.
 */
#include "TextListing.h"

#include <algorithm>

#include "TextColumnCodec.h"

std::string TextLine::Text() const {
  std::string text;
  for (const TextPiece& piece : pieces) {
    text += piece.text;
  }
  return text;
}

namespace {

// What a token shows in its line, and whether the line ends after it.
std::pair<std::string, bool> Shown(const Token& token, std::span<const std::uint8_t> bytes) {
  switch (token.kind) {
    case TokenKind::Text:
      return {token.text, false};
    case TokenKind::LineBreak:
      // A line break adds no text of its own; it only closes the line.
      return {{}, true};
    case TokenKind::End:
      return {BracketedBytes(bytes), true};
    case TokenKind::Unknown:
      break;
  }
  return {BracketedBytes(bytes), false};
}

}  // namespace

std::vector<TextLine> ListText(const TextCodec& codec, std::span<const std::uint8_t> data,
                               std::int64_t from, const TextListingLimits& limits) {
  std::vector<TextLine> lines;
  // An offset outside the data, including any offset into empty data, gives no lines.
  if (from < 0 || from >= std::ssize(data)) {
    return lines;
  }
  const auto start = static_cast<std::size_t>(from);
  // end is capped by both maxBytes and the data's size, so starting at 100 in 150 bytes ends at
  // 150. A token that starts before end may still run past it, because Decode is given the whole
  // data.
  const std::size_t end = start + std::min(limits.maxBytes, data.size() - start);
  TextLine line{from, {}};
  for (std::size_t at = start; at < end && lines.size() < limits.maxLines;) {
    const Token token = codec.Decode(data, at);
    auto [text, endsLine] = Shown(token, data.subspan(at, token.length));
    line.pieces.push_back({static_cast<std::int64_t>(at), std::move(text)});
    at += token.length;
    // The next line starts at the offset of the token after the one that ended this line.
    if (endsLine || line.pieces.size() >= limits.maxLineTokens) {
      lines.push_back(std::move(line));
      line = TextLine{static_cast<std::int64_t>(at), {}};
    }
  }
  // The unfinished last line is kept only while maxLines has not been reached.
  if (!line.pieces.empty() && lines.size() < limits.maxLines) {
    lines.push_back(std::move(line));
  }
  return lines;
}
