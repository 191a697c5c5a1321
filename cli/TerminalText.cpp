#include "TerminalText.h"

#include "QorSysLib.h"
#include "TextEncoding.h"

std::string ShownText(std::string_view windows1252, bool terminal) {
  if (!terminal) {
    return Windows1252ToUtf8(windows1252);
  }
  // The swap happens on the Windows-1252 bytes, before conversion, so each control byte becomes
  // exactly one '?' and the converter never sees it.
  std::string shown(windows1252);
  for (char& c : shown) {
    if (IsControlCharacter(c)) {
      c = '?';
    }
  }
  return Windows1252ToUtf8(shown);
}

std::string TerminalJson(std::string_view json) {
  std::string safe;
  safe.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    // C1 controls in UTF-8 are C2 followed by 80 to 9F, that is U+0080 to U+009F. The bounds check
    // makes a lone C2 at the end count as no control.
    const bool c1 = byte == 0xC2 && i + 1 < json.size() &&
                    static_cast<unsigned char>(json[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(json[i + 1]) < 0xA0;
    // Example: E2 80 AE gives 0x2000 + (0x00 << 6) + 0x2E = U+202E, and E2 81 A6 gives 0x2000 +
    // 0x40 + 0x26 = U+2066.
    const bool bidi = byte == 0xE2 && i + 2 < json.size() &&
                      ((json[i + 1] == '\x80' && json[i + 2] >= '\xAA' && json[i + 2] <= '\xAE') ||
                       (json[i + 1] == '\x81' && json[i + 2] >= '\xA6' && json[i + 2] <= '\xA9'));
    if (bidi) {
      // U+2000 + (second byte's low bits << 6) + third byte's low bits
      const unsigned unit = 0x2000 + ((static_cast<unsigned char>(json[i + 1]) & 0x3F) << 6) +
                            (static_cast<unsigned char>(json[i + 2]) & 0x3F);
      safe += "\\u" + HexText(unit, 4);
      // Skips the two continuation bytes that the escape already covers.
      i += 2;
    } else if (byte == 0x7F) {
      safe += "\\u007F";
    } else if (c1) {
      safe += "\\u00" + HexText(static_cast<unsigned char>(json[++i]), 2);
    } else {
      safe += json[i];
    }
  }
  return safe;
}
