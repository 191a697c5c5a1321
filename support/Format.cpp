// Format: the %-conversions every built text goes through. The disassemblers call it for each
// instruction, so it reads the format once, writes straight into the result and allocates
// nothing else.

#include <charconv>
#include <limits>

#include "QorSysLib.h"

namespace {

// Indexed by a nibble 0 to 15, so index 10 gives 'A' and every %x digit comes out upper case.
constexpr char HexDigits[] = "0123456789ABCDEF";

// One conversion: "%" ["-"] [width] ["." precision] letter.
struct Conversion {
  bool leftAligned = false;
  // Zero when the conversion gives no width, which adds no padding.
  std::size_t width = 0;
  bool hasPrecision = false;
  // For an integer, the minimum number of digits, reached with leading zeros. For a string, the
  // most characters kept, used only when hasPrecision is set. Integers read it directly, since 0
  // asks for no zeros.
  std::size_t precision = 0;
  char letter = 0;  // upper case: 'D', 'S' or 'X'
};

[[noreturn]] void ThrowInvalidFormat(std::string_view format) {
  throw ConversionError("Format '" + std::string(format) +
                        "' invalid or incompatible with argument");
}

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

// Reads a decimal count; a count too large for any string saturates rather than wrapping.
std::size_t ReadCount(std::string_view format, std::size_t& position) {
  // A count at or above limit stays at limit, and count * 10 + 9 taken from below limit stays in
  // range, so the multiply cannot wrap.
  constexpr std::size_t limit = std::numeric_limits<std::size_t>::max() / 10 - 9;
  std::size_t count = 0;
  while (position < format.size() && IsDigit(format[position])) {
    count = count < limit ? count * 10 + static_cast<std::size_t>(format[position] - '0') : limit;
    ++position;
  }
  return count;
}

// Reads the conversion whose "%" is at `position`; leaves `position` after its letter.
Conversion ReadConversion(std::string_view format, std::size_t& position) {
  Conversion conversion;
  // Steps past the "%". The parts are read in a fixed order ("-", width, ".", precision, letter),
  // so "%5-d" fails: its '-' reaches the letter switch.
  ++position;
  if (position < format.size() && format[position] == '-') {
    conversion.leftAligned = true;
    ++position;
  }
  conversion.width = ReadCount(format, position);
  // A "." without digits gives precision 0: "%.s" writes nothing of its string, and "%.d" adds no
  // zeros.
  if (position < format.size() && format[position] == '.') {
    ++position;
    conversion.hasPrecision = true;
    conversion.precision = ReadCount(format, position);
  }
  // A "%" that ends the format, as in "abc%" or "%5", has no letter and is invalid.
  if (position >= format.size()) {
    ThrowInvalidFormat(format);
  }
  const char letter = format[position++];
  switch (letter) {
    case 'd':
    case 'D':
      conversion.letter = 'D';
      break;
    case 's':
    case 'S':
      conversion.letter = 'S';
      break;
    case 'x':
    case 'X':
      conversion.letter = 'X';
      break;
    default:
      ThrowInvalidFormat(format);
  }
  return conversion;
}

void AppendPadded(std::string& result, const Conversion& conversion, std::size_t length,
                  auto appendField) {
  // The width counts the whole field, including the sign and zeros. A longer field is written in
  // full and never cut.
  const std::size_t padding = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.leftAligned) {
    result.append(padding, ' ');
  }
  appendField();
  if (conversion.leftAligned) {
    result.append(padding, ' ');
  }
}

void AppendText(std::string& result, const Conversion& conversion, std::string_view text) {
  // "%.3s" of "ABCDE" keeps "ABC", and "%5.3s" then pads it to "  ABC".
  if (conversion.hasPrecision && text.size() > conversion.precision) {
    text = text.substr(0, conversion.precision);
  }
  AppendPadded(result, conversion, text.size(), [&] { result.append(text); });
}

// The digits of an integer conversion, written into `buffer`, without the sign.
std::string_view IntegerDigits(char conversionLetter, std::int64_t value, char (&buffer)[24]) {
  // Digits are written backward from the end of the buffer. The do-while gives 0 the single digit
  // "0".
  if (conversionLetter == 'X') {
    char* const end = buffer + sizeof buffer;
    char* first = end;
    // Only the low 32 bits are shown, so -1 gives "FFFFFFFF".
    std::uint32_t rest = static_cast<std::uint32_t>(value);
    do {
      *--first = HexDigits[rest & 0xF];
      rest >>= 4;
    } while (rest != 0);
    return std::string_view(first, static_cast<std::size_t>(end - first));
  }
  // The magnitude is taken unsigned because INT64_MIN has no positive int64 form; it becomes
  // 9223372036854775808, whose 19 digits fit the 24-byte buffer.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const char* const last = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
  return std::string_view(buffer, static_cast<std::size_t>(last - buffer));
}

void AppendInteger(std::string& result, const Conversion& conversion, std::int64_t value) {
  char buffer[24];
  const std::string_view digits = IntegerDigits(conversion.letter, value, buffer);
  // Only %d writes a sign; %x of a negative value writes its 32-bit pattern without one.
  const bool negative = conversion.letter == 'D' && value < 0;
  // "%5.3d" of -5 gives digits "5", 2 zeros and length 4, so one space of padding: " -005".
  const std::size_t zeros =
      conversion.precision > digits.size() ? conversion.precision - digits.size() : 0;
  const std::size_t length = (negative ? 1 : 0) + zeros + digits.size();
  AppendPadded(result, conversion, length, [&] {
    if (negative) {
      result.push_back('-');
    }
    result.append(zeros, '0');
    result.append(digits);
  });
}

std::size_t EstimatedLength(std::string_view format,
                            std::initializer_list<FormatArgument> arguments) {
  // Only the size to reserve. Widths, zeros and longer 64-bit decimals make the string grow as
  // usual.
  constexpr std::size_t longestIntegerText = 11;  // "-2147483648", "FFFFFFFF"
  std::size_t length = format.size();
  for (const FormatArgument& argument : arguments) {
    const std::string_view* text = std::get_if<std::string_view>(&argument);
    length += text != nullptr ? text->size() : longestIntegerText;
  }
  return length;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  std::string result;
  result.reserve(EstimatedLength(format, arguments));
  // Arguments are taken in order, one per conversion; "%%" takes none.
  const FormatArgument* nextArgument = arguments.begin();
  std::size_t position = 0;
  while (position < format.size()) {
    const std::size_t percent = format.find('%', position);
    if (percent == std::string_view::npos) {
      result.append(format.substr(position));
      break;
    }
    result.append(format.substr(position, percent - position));
    position = percent;
    // "%%" is handled here, before ReadConversion, which would reject '%' as a letter.
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      result.push_back('%');
      position += 2;
      continue;
    }
    const Conversion conversion = ReadConversion(format, position);
    if (nextArgument == arguments.end()) {
      throw ConversionError("No argument for format '" + std::string(format) + "'");
    }
    const FormatArgument& argument = *nextArgument++;
    // The letter fixes which alternative the argument must hold: 'S' needs a string_view, 'D' and
    // 'X' an int64. Neither is converted to the other.
    if (conversion.letter == 'S') {
      const std::string_view* text = std::get_if<std::string_view>(&argument);
      if (text == nullptr) {
        ThrowInvalidFormat(format);
      }
      AppendText(result, conversion, *text);
    } else {
      const std::int64_t* value = std::get_if<std::int64_t>(&argument);
      if (value == nullptr) {
        ThrowInvalidFormat(format);
      }
      AppendInteger(result, conversion, *value);
    }
  }
  return result;
}
