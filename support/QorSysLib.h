#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Text and number conversions shared by the whole program. Texts are Windows-1252 byte strings;
// character positions are 1-based where a routine takes one.

// ---- Process-wide format settings (fixed for the life of the program) ----
namespace FormatSettings {
inline constexpr char DateSeparator = '/';
inline constexpr std::string_view ShortDateFormat = "dd/mm/yyyy";
inline constexpr char DecimalSeparator = ',';
inline constexpr char ThousandSeparator = '.';
}  // namespace FormatSettings

// ---- Text and number formatting ----
std::string HexText(std::uint32_t value, std::uint8_t digits);
std::string HexText64(std::uint64_t value, std::uint8_t digits);
// The value 0 to 15 of a hexadecimal digit, upper or lower case; -1 for any other character.
int HexDigitValue(char character);
std::string DecText(std::int32_t value);
std::string DecText64(std::int64_t value);
std::string PadZeros(const std::string& text, std::uint8_t width);
std::string BinTextToDecText(std::string text);
std::string StrReverse(std::string text);
std::string Mid(const std::string& text, std::int32_t start, std::int16_t count);
std::vector<std::string> TextToLines(const std::string& text);
std::int32_t TextLength(const std::string& text);

// %-conversions: %d, %s, %x/%X with optional "-", width and ".precision"; "%%" writes "%".
// %x writes upper-case digits of the integer taken as unsigned 32-bit; %d a signed decimal;
// a precision on an integer is its minimum digit count, on a string its maximum length; a width
// pads strings and numbers with spaces (left, or right with "-") and never cuts. An unknown
// conversion, a missing argument or one of the wrong type raises ConversionError.
// A text argument refers to the caller's string, which a braced argument list keeps alive for
// the whole call: Format(f, {OperandText(...), value}) is safe, a stored FormatArgument is not.
using FormatArgument = std::variant<std::int64_t, std::string_view>;
std::string Format(std::string_view format, std::initializer_list<FormatArgument> arguments);

// ---- Visual Basic-style variant values and conversions ----
enum class VariantKind {
  Empty,
  Null,
  Int8,
  Int16,
  Int32,
  Int64,
  UInt8,
  UInt16,
  UInt32,
  Single,
  Double,
  Currency,
  Date,
  Boolean,
  Text
};

class Variant {
 public:
  Variant() = default;  // empty
  static Variant Null();
  // Any of the integer kinds; the value is kept as that kind stores it (UInt8 of 0x1FF is 0xFF).
  // Another kind raises std::invalid_argument, as Real does for a kind that is not real.
  static Variant Integer(VariantKind kind, std::int64_t value);
  // Single, Double, Currency (four decimal places) or Date (days since 30 December 1899).
  static Variant Real(VariantKind kind, double value);
  static Variant Boolean(bool value);
  static Variant Text(std::string value);

  VariantKind Kind() const { return kind_; }
  bool IsInteger() const;
  std::int64_t IntegerValue() const { return integer_; }
  double RealValue() const { return real_; }
  bool BooleanValue() const { return integer_ != 0; }
  const std::string& TextValue() const { return text_; }

 private:
  VariantKind kind_ = VariantKind::Empty;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
};

// The error kinds of the conversions.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class OverflowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class VariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class GeneralError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const std::array<const char*, 99> RunTimeErrorTexts;

std::string BinText(const Variant& value);
bool CBool(const Variant& value);
std::int16_t CInt(const Variant& value);
std::int32_t CLng(const Variant& value);
std::int32_t IIf(bool condition, std::int32_t whenTrue, std::int32_t whenFalse);
void ShowRunTimeError(std::int16_t number, std::string& message);
std::int64_t ParseNumberText(const std::string& text, bool& prefixed);
std::int16_t TextToCInt(const std::string& text);
bool InSmallIntRange(std::int32_t value);
bool IsOctalText(const std::string& text);
std::int64_t OctalTextValue(const std::string& text);
std::string UpperCaseLatin1(std::string text);
std::int64_t IntPower64(std::int32_t base, std::uint16_t exponent);
