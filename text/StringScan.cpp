/*
 * Splits data into strings by decoding it token by token through a TextCodec. Bytes not yet
 * decoded carry across pieces in pending_, and the open string grows in current_. Feed decodes
 * only tokens whose bytes are all present; Finish decodes the rest and closes the last string, so
 * it must come after the last Feed. Take grows or ends the string, and EndString reports it if it
 * has enough characters.
 */
#include "StringScan.h"

#include "Utf8Text.h"

StringScan::StringScan(const TextCodec& codec, std::size_t minCharacters,
                       std::function<void(const FoundString&)> onString)
    : codec_(codec), minCharacters_(minCharacters), onString_(std::move(onString)) {}

void StringScan::Feed(std::span<const std::uint8_t> piece) {
  pending_.insert(pending_.end(), piece.begin(), piece.end());
  DecodePending(false);
}

void StringScan::Finish() {
  DecodePending(true);
  EndString();
}

void StringScan::DecodePending(bool final) {
  // Before the end, a token is decoded only when MaxTokenLength bytes are present from its start,
  // so a character split between pieces is not misread. At the end, every remaining byte is
  // decoded.
  const std::size_t lookahead = final ? 1 : codec_.MaxTokenLength();
  std::size_t at = 0;
  while (at + lookahead <= pending_.size()) {
    const Token token = codec_.Decode(pending_, at);
    Take(token, pendingOffset_ + static_cast<std::int64_t>(at));
    at += token.length;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  pendingOffset_ += static_cast<std::int64_t>(at);
}

void StringScan::Take(const Token& token, std::int64_t offset) {
  if (token.kind == TokenKind::End || token.kind == TokenKind::Unknown) {
    EndString();
    return;
  }
  if (!open_) {
    open_ = true;
    current_.offset = offset;
  }
  if (token.kind == TokenKind::LineBreak) {
    current_.text += '\n';
    ++characters_;
  } else {
    current_.text += token.text;
    characters_ += CharacterCount(token.text);
  }
  // Only text and line-break tokens add to size; the token that ends a string is not counted in
  // it.
  current_.size += static_cast<std::int64_t>(token.length);
  if (current_.text.size() >= MaxStringTextBytes) {
    EndString();
  }
}

void StringScan::EndString() {
  if (open_ && characters_ >= minCharacters_) {
    onString_(current_);
  }
  open_ = false;
  current_ = {};
  characters_ = 0;
}

std::vector<FoundString> FindStrings(const TextCodec& codec, std::span<const std::uint8_t> data,
                                     std::size_t minCharacters) {
  std::vector<FoundString> strings;
  StringScan scan(codec, minCharacters,
                  [&strings](const FoundString& found) { strings.push_back(found); });
  scan.Feed(data);
  scan.Finish();
  return strings;
}
