// The Variant value and its conversion rules.

#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "QorSysLib.h"
#include "VariantRules.h"

namespace {

// These four kinds keep their value in real_. Booleans and the integer kinds use integer_, and
// Text uses text_.
bool IsRealKind(VariantKind kind) {
  return kind == VariantKind::Single || kind == VariantKind::Double ||
         kind == VariantKind::Currency || kind == VariantKind::Date;
}

// The value as the storage of its kind holds it.
std::int64_t NarrowToKind(VariantKind kind, std::int64_t value) {
  // Each cast wraps as the kind's storage would: Int8 of 200 is -56, and UInt16 of -1 is 65535.
  // Int64 and non-integer kinds pass through unchanged.
  switch (kind) {
    case VariantKind::Int8:
      return static_cast<std::int8_t>(value);
    case VariantKind::Int16:
      return static_cast<std::int16_t>(value);
    case VariantKind::Int32:
      return static_cast<std::int32_t>(value);
    case VariantKind::UInt8:
      return static_cast<std::uint8_t>(value);
    case VariantKind::UInt16:
      return static_cast<std::uint16_t>(value);
    case VariantKind::UInt32:
      return static_cast<std::uint32_t>(value);
    default:
      return value;
  }
}

double NarrowToKind(VariantKind kind, double value) {
  switch (kind) {
    case VariantKind::Single:
      // Rounded to float precision and widened back, so a Single holds only what a float can.
      return static_cast<float>(value);
    case VariantKind::Currency:  // four decimal places
      // Rounds at the fourth decimal in the current rounding mode, half to even by default:
      // 1.23456 becomes 12345.6 ten-thousandths, then 1.2346.
      return std::nearbyint(value * 10000) / 10000;
    default:
      return value;
  }
}

std::int64_t RealToInteger(double value) {
  // 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
  const double rounded = std::nearbyint(value);  // the default rounding is half to even
  // 2^63 is exact as a double; anything at or beyond it, and NaN, has no 64-bit form.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
    throw VariantError("Invalid variant operation");
  }
  return static_cast<std::int64_t>(rounded);
}

std::string RealText(double value) {
  char buffer[32];
  // Up to 15 significant digits with trailing zeros dropped. After the replacements below, 1234.5
  // becomes "1234,5" and 1e20 becomes "1E+20".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& character : text) {
    if (character == '.') {
      character = FormatSettings::DecimalSeparator;
    } else if (character == 'e') {
      character = 'E';
    }
  }
  return text;
}

void AppendTwoDigits(std::string& text, unsigned value) {
  // Writes only the last two decimal digits, so a year takes two calls: 1999 gives "19" and "99",
  // and year 5 gives "00" and "05".
  text.push_back(static_cast<char>('0' + value / 10 % 10));
  text.push_back(static_cast<char>('0' + value % 10));
}

// A date value counts days from 30 December 1899; its fraction is the time of day (taken
// without its sign, so -1.5 is noon of 29 December 1899). Years 1 to 9999 have a text.
std::string DateText(double value) {
  constexpr double firstDay = -693593;  // 1 January of year 1
  constexpr double lastDay = 2958466;   // the day after 31 December 9999
  // NaN and days outside years 1 to 9999 give an empty text.
  if (!(value >= firstDay && value < lastDay)) {
    return {};
  }
  using namespace std::chrono;
  const double wholeDays = std::trunc(value);
  // Counts in std::chrono's civil calendar from 30 December 1899. Truncating toward zero keeps
  // -1.5 on 29 December.
  const year_month_day date{sys_days{1899y / December / 30} + days{static_cast<int>(wholeDays)}};
  std::string text;
  const std::string_view pattern = FormatSettings::ShortDateFormat;
  // Expands "yyyy", "dd" and "mm" and copies every other character, with '/' replaced by the date
  // separator. So 1.25 gives "31/12/1899 06:00:00".
  for (std::size_t position = 0; position < pattern.size();) {
    if (pattern.substr(position, 4) == "yyyy") {
      const unsigned yearNumber = static_cast<unsigned>(static_cast<int>(date.year()));
      AppendTwoDigits(text, yearNumber / 100);
      AppendTwoDigits(text, yearNumber);
      position += 4;
    } else if (pattern.substr(position, 2) == "dd") {
      AppendTwoDigits(text, static_cast<unsigned>(date.day()));
      position += 2;
    } else if (pattern.substr(position, 2) == "mm") {
      AppendTwoDigits(text, static_cast<unsigned>(date.month()));
      position += 2;
    } else {
      text.push_back(pattern[position] == '/' ? FormatSettings::DateSeparator : pattern[position]);
      ++position;
    }
  }
  // The fraction of a day in whole seconds, truncated. Midnight gives 0 and writes no time part.
  const auto seconds = static_cast<unsigned>(std::fabs(value - wholeDays) * 86400);
  if (seconds != 0) {
    text.push_back(' ');
    AppendTwoDigits(text, seconds / 3600);
    text.push_back(':');
    AppendTwoDigits(text, seconds / 60 % 60);
    text.push_back(':');
    AppendTwoDigits(text, seconds % 60);
  }
  return text;
}

}  // namespace

Variant Variant::Null() {
  Variant variant;
  variant.kind_ = VariantKind::Null;
  return variant;
}

Variant Variant::Integer(VariantKind kind, std::int64_t value) {
  Variant variant;
  // kind_ is set before the check because IsInteger reads kind_.
  variant.kind_ = kind;
  if (!variant.IsInteger()) {
    throw std::invalid_argument("Variant::Integer needs an integer kind");
  }
  variant.integer_ = NarrowToKind(kind, value);
  return variant;
}

Variant Variant::Real(VariantKind kind, double value) {
  if (!IsRealKind(kind)) {
    throw std::invalid_argument("Variant::Real needs a real kind");
  }
  Variant variant;
  variant.kind_ = kind;
  variant.real_ = NarrowToKind(kind, value);
  return variant;
}

Variant Variant::Boolean(bool value) {
  Variant variant;
  variant.kind_ = VariantKind::Boolean;
  // Kept in integer_ as 1 or 0, which BooleanValue reads back through != 0.
  variant.integer_ = value ? 1 : 0;
  return variant;
}

Variant Variant::Text(std::string value) {
  Variant variant;
  variant.kind_ = VariantKind::Text;
  variant.text_ = std::move(value);
  return variant;
}

bool Variant::IsInteger() const {
  switch (kind_) {
    case VariantKind::Int8:
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Int64:
    case VariantKind::UInt8:
    case VariantKind::UInt16:
    case VariantKind::UInt32:
      return true;
    default:
      return false;
  }
}

std::int64_t VariantToInteger(const Variant& value) {
  if (value.IsInteger()) {
    return value.IntegerValue();
  }
  switch (value.Kind()) {
    case VariantKind::Empty:
      return 0;
    case VariantKind::Boolean:
      // True converts to -1, not 1.
      return value.BooleanValue() ? -1 : 0;
    case VariantKind::Text:
      try {
        bool prefixed = false;
        // Takes every form ParseNumberText reads: "&HFF" gives 255, " -12" gives -12. The prefixed
        // flag is not used here.
        return ParseNumberText(value.TextValue(), prefixed);
      } catch (const ConversionError&) {
        // The ConversionError is turned into a VariantError, the kind that CBool and BinText
        // catch.
        throw VariantError("Could not convert variant of type (String) into type (Int64)");
      }
    default:
      if (IsRealKind(value.Kind())) {
        // Reals and Dates round half to even, so a Date of 1.5 gives 2; a value with no 64-bit
        // form raises VariantError.
        return RealToInteger(value.RealValue());
      }
      // Null is the only kind that ends here.
      throw VariantError("Invalid variant operation");
  }
}

bool VariantToBoolean(const Variant& value) {
  if (value.IsInteger()) {
    return value.IntegerValue() != 0;
  }
  if (IsRealKind(value.Kind())) {
    return value.RealValue() != 0;
  }
  switch (value.Kind()) {
    case VariantKind::Empty:
      return false;
    case VariantKind::Boolean:
      return value.BooleanValue();
    case VariantKind::Text: {
      const std::string upper = UpperCaseLatin1(value.TextValue());
      // Only an exact, case-insensitive match counts. " True" with a space falls to the number
      // reading and fails there.
      if (upper == "TRUE" || upper == "FALSE") {
        return upper == "TRUE";
      }
      try {
        bool prefixed = false;
        // Any number form is read, so "&H0" gives false and "-1" gives true.
        return ParseNumberText(value.TextValue(), prefixed) != 0;
      } catch (const ConversionError&) {
        throw VariantError("Could not convert variant of type (String) into type (Boolean)");
      }
    }
    default:
      // Every other kind is handled above, so only Null reaches this point.
      throw VariantError("Could not convert variant of type (Null) into type (Boolean)");
  }
}

std::string VariantToText(const Variant& value) {
  if (value.IsInteger()) {
    return DecText64(value.IntegerValue());
  }
  switch (value.Kind()) {
    case VariantKind::Text:
      return value.TextValue();
    case VariantKind::Boolean:
      return value.BooleanValue() ? "True" : "False";
    case VariantKind::Date:
      return DateText(value.RealValue());
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
      return RealText(value.RealValue());
    // Empty and Null both give an empty text.
    default:
      return {};
  }
}
