// Visual Basic-style conversions: number texts with "&H" and "&O", CInt/CLng/CBool of variant
// values, and the run-time error box that reports their failures.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Prompts.h"
#include "QorSysLib.h"
#include "VariantRules.h"

const std::array<const char*, 99> RunTimeErrorTexts = [] {
  std::array<const char*, 99> texts{};
  texts.fill("");
  const struct {
    int number;
    const char* text;
  } entries[] = {
      {3, "Return without GoSub"},
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {10, "This array is fixed or temporarily locked"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {16, "Expression too complex"},
      {17, "Can+'t perform requested operation"},
      {18, "User interrupt occurred"},
      {20, "Resume without error"},
      {28, "Out of stack space"},
      {35, "Sub or Function not defined"},
      {47, "Too many DLL application clients"},
      {48, "Error in loading DLL"},
      {49, "Bad DLL calling convention"},
      {50, "Application-defined or object-defined error"},
      {51, "Internal error"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {56, "Application-defined or object-defined error"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {59, "Bad record length"},
      {60, "Application-defined or object-defined error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {74, "Can't rename with different drive"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {91, "Object variable or With block variable not set"},
      {92, "For loop not initialized"},
      {93, "Invalid pattern string"},
      {94, "Invalid use of Null"},
      {96,
       "Unable to sink events of object because the object is already firing events to the "
       "maximum number of event receivers that it supports"},
      {97, "Can not call friend function on object which is not an instance of defining class"},
      {98,
       "A property or method call cannot include a reference to a private object, either as an "
       "argument or as a return value"},
  };
  for (const auto& entry : entries) {
    texts[static_cast<std::size_t>(entry.number)] = entry.text;
  }
  return texts;
}();

namespace {

constexpr int OverflowErrorNumber = 6;
constexpr int TypeMismatchErrorNumber = 13;

[[noreturn]] void ThrowNotANumber() {
  throw ConversionError("");
}

// Reads hexadecimal digits up to the end of the text; at most 16, taken as a 64-bit pattern.
std::uint64_t ReadHexDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) {
    ThrowNotANumber();
  }
  std::uint64_t value = 0;
  for (char character : digits) {
    const int digit = HexDigitValue(character);
    if (digit < 0) {
      ThrowNotANumber();
    }
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Reads decimal digits up to the end of the text as a magnitude of at most 2^63.
std::uint64_t ReadDecimalDigits(std::string_view digits) {
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;
  if (digits.empty()) {
    ThrowNotANumber();
  }
  std::uint64_t value = 0;
  for (char character : digits) {
    if (character < '0' || character > '9') {
      ThrowNotANumber();
    }
    const auto digit = static_cast<std::uint64_t>(character - '0');
    if (value > (limit - digit) / 10) {
      ThrowNotANumber();
    }
    value = value * 10 + digit;
  }
  return value;
}

// The integer reading of an upper-cased text: spaces, an optional sign, then decimal digits or
// hexadecimal digits after "$", "X" or "0X", and nothing after the digits.
std::int64_t ReadInteger(std::string_view text) {
  std::size_t position = text.find_first_not_of(' ');
  if (position == std::string_view::npos) {
    ThrowNotANumber();
  }
  const bool negative = text[position] == '-';
  if (negative || text[position] == '+') {
    ++position;
  }
  std::string_view rest = text.substr(position);
  std::uint64_t magnitude;
  if (rest.starts_with('$') || rest.starts_with('X')) {
    magnitude = ReadHexDigits(rest.substr(1));
  } else if (rest.starts_with("0X")) {
    magnitude = ReadHexDigits(rest.substr(2));
  } else {
    magnitude = ReadDecimalDigits(rest);
    if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
      ThrowNotANumber();
    }
  }
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

bool IsBlank(char character) {
  return static_cast<unsigned char>(character) <= 32;
}

// Reads a number text and keeps it within the range of the target: a prefixed literal within
// 0 to `prefixedMaximum`, any other number within `minimum` to `maximum`. Out of range raises
// OverflowError.
std::int64_t ReadNumberInRange(const std::string& text, std::int64_t prefixedMaximum,
                               std::int64_t minimum, std::int64_t maximum) {
  bool prefixed = false;
  const std::int64_t number = ParseNumberText(text, prefixed);
  const bool inRange =
      prefixed ? number >= 0 && number <= prefixedMaximum : number >= minimum && number <= maximum;
  if (!inRange) {
    throw OverflowError("");
  }
  return number;
}

// Runs a conversion that reports its overflow and conversion errors in the run-time error box
// and then gives 0.
template <typename Result, typename Convert>
Result ZeroAfterRunTimeError(Convert convert) {
  std::string message;
  try {
    return convert();
  } catch (const OverflowError&) {
    ShowRunTimeError(OverflowErrorNumber, message);
  } catch (const ConversionError&) {
    ShowRunTimeError(TypeMismatchErrorNumber, message);
  }
  return 0;
}

// Shows run-time error 13 and raises a general error with its message.
[[noreturn]] void FailWithTypeMismatch() {
  std::string message;
  ShowRunTimeError(TypeMismatchErrorNumber, message);
  throw GeneralError(message);
}

// A real truncated toward zero within the 16-bit range, or OverflowError.
std::int16_t TruncatedToInt16(double value) {
  const double truncated = std::trunc(value);
  if (!(truncated >= INT16_MIN && truncated <= INT16_MAX)) {
    throw OverflowError("");
  }
  return static_cast<std::int16_t>(truncated);
}

}  // namespace

std::string UpperCaseLatin1(std::string text) {
  for (char& character : text) {
    const auto code = static_cast<unsigned char>(character);
    const bool lowerCase =
        (code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFD && code != 0xE6 &&
                                         code != 0xF0 && code != 0xF7 && code != 0xF8);
    if (lowerCase) {
      character = static_cast<char>(code - 0x20);
    }
  }
  return text;
}

bool IsOctalText(const std::string& text) {
  return !text.empty() && text.find_first_not_of("01234567") == std::string::npos;
}

std::int64_t IntPower64(std::int32_t base, std::uint16_t exponent) {
  // Unsigned arithmetic wraps where a signed product would overflow.
  std::uint64_t power = 1;
  for (std::uint16_t step = 0; step < exponent; ++step) {
    power *= static_cast<std::uint64_t>(static_cast<std::int64_t>(base));
  }
  return static_cast<std::int64_t>(power);
}

std::int64_t OctalTextValue(const std::string& text) {
  // 8 to the 22nd power and beyond is 0 in 64-bit arithmetic, so only the last 22 digits add
  // anything; skipping the others keeps long texts linear.
  constexpr std::size_t significantDigits = 22;
  std::uint64_t value = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::size_t digitsAfter = text.size() - 1 - index;
    const char character = text[index];
    if (digitsAfter >= significantDigits || character < '0' || character > '7') {
      continue;
    }
    value += static_cast<std::uint64_t>(character - '0') *
             static_cast<std::uint64_t>(IntPower64(8, static_cast<std::uint16_t>(digitsAfter)));
  }
  return static_cast<std::int64_t>(value);
}

std::int64_t ParseNumberText(const std::string& text, bool& prefixed) {
  const std::string upper = UpperCaseLatin1(text);
  const bool hasContent = !std::all_of(upper.begin(), upper.end(), IsBlank);
  prefixed = hasContent && (upper.front() == '$' || upper.front() == '&');
  if (!prefixed) {
    return ReadInteger(upper);
  }
  if (upper.starts_with("&O")) {
    const std::string octal = upper.substr(2);
    if (!IsOctalText(octal)) {
      ThrowNotANumber();
    }
    return OctalTextValue(octal);
  }
  if (upper.starts_with("&H")) {
    // Read as "$" and the rest: hexadecimal digits and nothing else.
    return static_cast<std::int64_t>(ReadHexDigits(std::string_view(upper).substr(2)));
  }
  return ReadInteger(upper);
}

bool InSmallIntRange(std::int32_t value) {
  return value >= INT16_MIN && value <= INT16_MAX;
}

std::int16_t TextToCInt(const std::string& text) {
  return ZeroAfterRunTimeError<std::int16_t>([&] {
    return static_cast<std::int16_t>(ReadNumberInRange(text, UINT16_MAX, INT16_MIN, INT16_MAX));
  });
}

std::int16_t CInt(const Variant& value) {
  constexpr double firstDayOfYearOne = 693594;  // day number of 30 December 1899
  switch (value.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return 0;
    case VariantKind::Int16:
    case VariantKind::UInt8:
      return static_cast<std::int16_t>(value.IntegerValue());
    case VariantKind::Int32:
      if (!InSmallIntRange(static_cast<std::int32_t>(value.IntegerValue()))) {
        throw OverflowError("");
      }
      return static_cast<std::int16_t>(value.IntegerValue());
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
      return TruncatedToInt16(value.RealValue());
    case VariantKind::Date:
      return TruncatedToInt16(firstDayOfYearOne + std::trunc(value.RealValue()));
    case VariantKind::Boolean:
      return value.BooleanValue() ? -1 : 0;
    case VariantKind::Text:
      return TextToCInt(value.TextValue());
    default: {
      std::string message;
      ShowRunTimeError(TypeMismatchErrorNumber, message);
      return 0;
    }
  }
}

std::int32_t CLng(const Variant& value) {
  return ZeroAfterRunTimeError<std::int32_t>([&] {
    return static_cast<std::int32_t>(
        ReadNumberInRange(VariantToText(value), UINT32_MAX, INT32_MIN, INT32_MAX));
  });
}

bool CBool(const Variant& value) {
  try {
    return VariantToBoolean(value);
  } catch (const VariantError&) {
    FailWithTypeMismatch();
  }
}

std::string BinText(const Variant& value) {
  std::int64_t number;
  try {
    number = VariantToInteger(value);
  } catch (const VariantError&) {
    FailWithTypeMismatch();
  }
  std::string digits;
  do {
    digits.insert(0, DecText64(number % 2));  // truncating: a negative value gives "-1" digits
    number /= 2;
  } while (number != 0);
  return digits;
}

std::int32_t IIf(bool condition, std::int32_t whenTrue, std::int32_t whenFalse) {
  return condition ? whenTrue : whenFalse;
}

void ShowRunTimeError(std::int16_t number, std::string& message) {
  // Only numbers of the table are ever passed; any other reads as an empty entry.
  const bool inTable = number >= 0 && static_cast<std::size_t>(number) < RunTimeErrorTexts.size();
  message = "Run-time error '" + DecText(number) + "':\r\n\r\n" +
            (inTable ? RunTimeErrorTexts[static_cast<std::size_t>(number)] : "");
  CurrentPrompts().MessageBox(ApplicationTitle, message, MessageIcon::Warning);
}
