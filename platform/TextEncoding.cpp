/*
 * Converts between Windows-1252 bytes and UTF-8. Each byte maps to one code point, taken from the
 * table for 0x80 to 0x9F and equal to the byte otherwise. Each decoded code point maps back to a
 * byte, or to '?' when the code page has none.
 */
#include "TextEncoding.h"

#include <array>
#include <cstdint>

namespace {

// Unicode code points of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    return kHighControls[byte - 0x80];
  }
  return byte;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Input comes from CodePointOf, at most U+2122, so three bytes is the longest form needed; 0xE9
  // gives 0xC3 0xA9.
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

char ByteOf(char32_t codePoint) {
  // Code points 0x80 to 0x9F fall to the search, which also finds those the table keeps as
  // themselves, such as 0x81.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(codePoint);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

// Decodes one UTF-8 sequence at text[index]; advances index. Malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& index) {
  const auto lead = static_cast<unsigned char>(text[index++]);
  int continuation = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    continuation = 1;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3;
    codePoint = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < continuation; ++i) {
    // A missing or wrong continuation byte is not consumed, so it is decoded again as the next
    // lead.
    if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
  }
  return codePoint;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    // U+FFFD has no byte in the code page, so each malformed sequence becomes '?'.
    out += ByteOf(NextCodePoint(text, index));
  }
  return out;
}

bool IsControlCharacter(char windows1252Byte) {
  const char32_t codePoint = CodePointOf(static_cast<unsigned char>(windows1252Byte));
  // Tests the code point, not the byte: 0x80 is the euro sign, not a control, while 0x81 maps to
  // U+0081 and is one.
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}
