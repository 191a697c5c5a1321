#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How bytes become game text and back: a translation table or a character encoding. The hex
// view's character column, find, md4fw strings and the text listings all read bytes through
// this one interface.

enum class TokenKind {
  Text,       // characters
  LineBreak,  // breaks the line; the string goes on
  End,        // ends a string
  Unknown,    // a byte the codec does not know (one byte)
};

struct Token {
  TokenKind kind = TokenKind::Unknown;
  std::size_t length = 1;  // bytes taken, from 1 to the codec's MaxTokenLength()
  // UTF-8 with no control characters. Characters for Text; what a table gives its line break or
  // end token (often nothing); empty for an unknown byte.
  std::string text;
};

// Every way a codec writes a text, for find: steps[p] lists the byte sequences that write the
// text from its byte offset p on, each with the offset it leads to. A match is a chain of steps
// from 0 to the end of the text whose bytes follow one another in the data. Steps that lead
// nowhere are left out.
struct ByteStep {
  std::vector<std::uint8_t> bytes;
  std::size_t next = 0;
};

struct TextSearchSteps {
  std::vector<std::vector<ByteStep>> steps;  // one list per byte offset of the text
  // The byte offset of the text where writing it stops: the first character no chain of steps
  // gets past. Nothing when the text can be written.
  std::optional<std::size_t> unwritable;
};

class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // The token that starts at data[offset] (offset < data.size()). A token never reaches past the
  // end of data, and the codec looks at no more than MaxTokenLength() bytes.
  virtual Token Decode(std::span<const std::uint8_t> data, std::size_t offset) const = 0;
  virtual std::size_t MaxTokenLength() const = 0;

  // The bytes that write one character (the UTF-8 of one code point; "\n" asks for a line break):
  // the shortest, and of those the lowest. Empty when the codec cannot write it.
  virtual std::vector<std::uint8_t> EncodeCharacter(std::string_view character) const = 0;

  // Every way of writing text (UTF-8). This one writes each character as EncodeCharacter does;
  // a table also offers its multi-character entries.
  virtual TextSearchSteps SearchSteps(std::string_view text) const;

 protected:
  TextCodec() = default;
  TextCodec(const TextCodec&) = default;
  TextCodec& operator=(const TextCodec&) = default;
};

// Keeps only the steps that lie on a chain from 0 to the end of a text of steps.size() - 1 bytes,
// and finds where writing the text stops. The codecs build their SearchSteps with it.
TextSearchSteps ConnectedSteps(std::vector<std::vector<ByteStep>> steps);
