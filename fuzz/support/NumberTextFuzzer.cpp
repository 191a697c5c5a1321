// Feeds arbitrary texts to the number reading, the 16- and 32-bit conversions and Format, and
// checks what must hold whatever the text: only ConversionError escapes, and the results stay
// within their ranges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QorSysLib.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void ReadNumber(const std::string& text) {
  bool prefixed = false;
  try {
    const std::int64_t number = ParseNumberText(text, prefixed);
    if (!prefixed) {
      // A plain number reads the same once written in decimal.
      bool again = true;
      Check(ParseNumberText(DecText64(number), again) == number && !again);
    }
  } catch (const ConversionError&) {
  }
  TextToCInt(text);
  CLng(Variant::Text(text));
}

// Format strings are the program's own; widths of many digits only ask for huge texts.
bool HasLongDigitRun(const std::string& text) {
  std::size_t run = 0;
  for (char character : text) {
    run = character >= '0' && character <= '9' ? run + 1 : 0;
    if (run > 4) {
      return true;
    }
  }
  return false;
}

void FormatWith(const std::string& format) {
  if (HasLongDigitRun(format)) {
    return;
  }
  try {
    Format(format, {std::int64_t{-12345}, std::string("abc")});
  } catch (const ConversionError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) {
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadNumber(text);
  FormatWith(text);
  const std::uint8_t width = size > 0 ? data[0] : 0;
  const std::string padded = PadZeros(text, width);
  Check(padded.size() == (width == 0 && text.starts_with('-') ? 1u : width));
  Check(UpperCaseLatin1(text).size() == text.size());
  return 0;
}
