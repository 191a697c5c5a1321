/*
 * Checks UTF-8 and converts between UTF-8 and code points through iconv, by way of UTF-32LE. The
 * byte-level helpers read the lead and continuation bytes of text already known to be well-formed.
 */
#include "Utf8Text.h"

#include "Iconv.h"

namespace {

// The conversions are opened once per thread and kept: opening one costs more than using it.
Iconv& ToUtf32() {
  thread_local Iconv converter("UTF-32LE", "UTF-8");
  return converter;
}

Iconv& FromUtf32() {
  thread_local Iconv converter("UTF-8", "UTF-32LE");
  return converter;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  // Any outcome but Converted, such as a bad or cut sequence, counts as not UTF-8.
  return ToUtf32().Convert(text).outcome == Iconv::Outcome::Converted;
}

std::optional<std::u32string> CodePointsOf(std::string_view text) {
  const Iconv::Result result = ToUtf32().Convert(text);
  if (result.outcome != Iconv::Outcome::Converted) {
    return std::nullopt;
  }
  std::u32string codePoints;
  codePoints.reserve(result.text.size() / 4);
  // Each code point is four little-endian bytes: E9 00 00 00 gives U+00E9.
  for (std::size_t i = 0; i + 4 <= result.text.size(); i += 4) {
    char32_t codePoint = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      codePoint |= static_cast<char32_t>(static_cast<unsigned char>(result.text[i + b])) << (8 * b);
    }
    codePoints += codePoint;
  }
  return codePoints;
}

std::string Utf8Of(std::u32string_view codePoints) {
  std::string utf32;
  utf32.reserve(codePoints.size() * 4);
  for (const char32_t codePoint : codePoints) {
    for (std::size_t b = 0; b < 4; ++b) {
      // The low byte goes first, to match the UTF-32LE the converter reads.
      utf32 += static_cast<char>((codePoint >> (8 * b)) & 0xFF);
    }
  }
  return FromUtf32().Convert(utf32).text;
}

std::size_t SequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  // Bytes below C0 cover ASCII and continuation bytes; in well-formed text only ASCII leads reach
  // this branch.
  if (byte < 0xC0) {
    return 1;
  }
  if (byte < 0xE0) {
    return 2;
  }
  return byte < 0xF0 ? 3 : 4;
}

std::string_view FirstCharacter(std::string_view text) {
  return text.empty() ? text : text.substr(0, SequenceLength(text.front()));
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx, and every other byte starts a character.
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

bool IsControlCodePoint(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

bool HoldsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7F || c1) {
      return true;
    }
  }
  return false;
}
