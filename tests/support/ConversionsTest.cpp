/*
 * Checks the VB-style conversion helpers: number-text parsing, the 16- and 32-bit integer
 * conversions of Variants, Boolean and binary-text conversion, Latin-1 upper-casing, the octal and
 * power helpers, and the text form of each Variant kind. Most tests walk a case table and open a
 * fresh ScriptedPrompts per case, so ExpectBoxes sees only the message boxes that one call showed.
 * The tests tell three failure styles apart: a call that shows a box and returns 0, one that
 * throws OverflowError without a box, and one that shows a box and then throws GeneralError
 * carrying the box's text.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Prompts.h"
#include "QorSysLib.h"
#include "ScriptedPrompts.h"
#include "VariantRules.h"

namespace {

// Zero as the expected box number means the call must show nothing at all.
constexpr int NoBox = 0;
// These must match ShowRunTimeError's output byte for byte, including the CR LF pair twice between
// heading and text.
const char* const OverflowMessage = "Run-time error '6':\r\n\r\nOverflow";
const char* const TypeMismatchMessage = "Run-time error '13':\r\n\r\nType mismatch";

// The one run-time error box a call showed (checked in full), or NoBox.
void ExpectBoxes(const ScriptedPrompts& prompts, int number, const std::string& context) {
  if (number == NoBox) {
    EXPECT_TRUE(prompts.messages.empty()) << context;
    return;
  }
  // ASSERT ends the helper on a wrong count, so front() is never read from an empty list.
  ASSERT_EQ(prompts.messages.size(), 1u) << context;
  const auto& shown = prompts.messages.front();
  EXPECT_EQ(shown.title, ApplicationTitle) << context;
  EXPECT_EQ(shown.icon, MessageIcon::Warning) << context;
  // Only two error numbers are ever expected here: 6 picks the Overflow text, and any other
  // non-zero number is taken as 13.
  EXPECT_EQ(shown.text, number == 6 ? OverflowMessage : TypeMismatchMessage) << context;
}

Variant Int(VariantKind kind, std::int64_t value) {
  return Variant::Integer(kind, value);
}

TEST(ShowRunTimeError, ShowsAndHandsBackTheMessage) {
  ScriptedPrompts prompts;
  std::string message;
  // The call both shows the box and writes the same text into the out parameter, so the return
  // text and the recorded box are checked against each other.
  ShowRunTimeError(13, message);
  EXPECT_EQ(message, "Run-time error '13':\r\n\r\nType mismatch");
  ExpectBoxes(prompts, 13, "13");

  // Numbers whose table entry is empty still get the heading, followed by an empty body.
  ShowRunTimeError(0, message);
  EXPECT_EQ(message, "Run-time error '0':\r\n\r\n");
  ShowRunTimeError(-1, message);  // outside the table: no text rather than a stray read
  EXPECT_EQ(message, "Run-time error '-1':\r\n\r\n");
}

TEST(RunTimeErrorTexts, HoldsTheTableWithEmptyGaps) {
  // The table is indexed directly by error number.
  EXPECT_STREQ(RunTimeErrorTexts[6], "Overflow");
  EXPECT_STREQ(RunTimeErrorTexts[17], "Can+'t perform requested operation");
  EXPECT_STREQ(RunTimeErrorTexts[56], "Application-defined or object-defined error");
  EXPECT_STREQ(RunTimeErrorTexts[74], "Can't rename with different drive");
  EXPECT_STREQ(RunTimeErrorTexts[98],
               "A property or method call cannot include a reference to a private object, either "
               "as an argument or as a return value");
  // The gaps must hold empty strings rather than be absent, so any number inside the table can be
  // read.
  for (int empty : {0, 1, 2, 4, 8, 12, 95}) {
    EXPECT_STREQ(RunTimeErrorTexts[static_cast<std::size_t>(empty)], "") << empty;
  }
}

// Leading spaces are allowed before the number. "prefixed" comes back true only when "&" or "$" is
// the very first character. "X1F", "0x1f" and a sign before "$" still read as hexadecimal but
// count as unprefixed.
TEST(ParseNumberText, ReadsPrefixesAndDecimal) {
  const struct {
    const char* text;
    std::int64_t expected;
    bool prefixed;
  } cases[] = {
      {"12", 12, false},
      {"   -12", -12, false},
      {"+7", 7, false},
      {"0", 0, false},
      {"9223372036854775807", INT64_MAX, false},
      {"-9223372036854775808", INT64_MIN, false},
      {"&hff", 255, true},
      {"&HFFFF", 65535, true},
      {"&HFFFFFFFFFFFFFFFF", -1, true},  // 16 digits: a two's-complement pattern
      {"&H8000000000000000", INT64_MIN, true},
      {"$1F", 31, true},
      {"&O17", 15, true},
      {"&o777", 511, true},
      {"&O2000000000000000000000", 0, true},  // octal wraps in 64 bits
      {"&O1777777777777777777777", -1, true},
      {"X1F", 31, false},
      {"0x1f", 31, false},
      {" -$10", -16, false},
      {"-0XFF", -255, false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected flag proves that the call writes the flag in both
    // directions.
    bool prefixed = !c.prefixed;
    EXPECT_EQ(ParseNumberText(c.text, prefixed), c.expected) << c.text;
    EXPECT_EQ(prefixed, c.prefixed) << c.text;
  }
}

// Tabs, trailing text, embedded NULs, a sign after a prefix, empty digit runs and decimal values
// beyond 64 bits all throw ConversionError. The flag is still set for prefixed texts that fail.
TEST(ParseNumberText, RejectsWhatIsNoNumber) {
  const struct {
    std::string text;
    bool prefixed;
  } cases[] = {
      {"", false},
      {"   ", false},
      {"12 ", false},
      {"\t12", false},
      {"1 2", false},
      {"-", false},
      {"+-1", false},
      {"1.5", false},
      {"9223372036854775808", false},  // beyond 64 bits is no number, not an overflow
      {"-9223372036854775809", false},
      {"&O18", true},
      {"&O", true},
      {"&O-1", true},
      {"&H", true},
      {"&H-1", true},
      {"&HFG", true},
      {"&H10000000000000000", true},  // a 17th hexadecimal digit
      {"&X1", true},
      {"&", true},
      {"$", true},
      {" &H1", false},
      {"0X", false},
      {"X", false},
      {std::string("1\0", 2), false},
  };
  for (const auto& c : cases) {
    bool prefixed = !c.prefixed;
    EXPECT_THROW(ParseNumberText(c.text, prefixed), ConversionError) << c.text;
    EXPECT_EQ(prefixed, c.prefixed) << c.text;
  }
}

// A prefixed value must lie in 0 to 65535 and is then read as 16 bits. For example, "&HFFFF" is
// 65535, which gives -1. An unprefixed value must fit -32768 to 32767. Out of range shows box 6
// and returns 0. Text that does not parse shows box 13, even for a too-large decimal like
// "99999999999999999999".
TEST(TextToCInt, WrapsPrefixedLiteralsAndReportsFailures) {
  const struct {
    const char* text;
    std::int16_t expected;
    int box;
  } cases[] = {
      {"&hff", 255, NoBox},
      {"&HFFFF", -1, NoBox},
      {"&H8000", -32768, NoBox},
      {" 12", 12, NoBox},
      {"-32768", -32768, NoBox},
      {"32767", 32767, NoBox},
      {"&O17", 15, NoBox},
      {"&O177777", -1, NoBox},
      {"&H10000", 0, 6},
      {"32768", 0, 6},
      {"-32769", 0, 6},
      {"-$1", -1, NoBox},                  // not prefixed: signed range
      {"$-1", 0, 13},                      // the sign goes before the "$"
      {"&O1777777777777777777777", 0, 6},  // wraps to -1, outside 0 to 65535
      {"&O18", 0, 13},
      {"12 ", 0, 13},
      {"", 0, 13},
      {"99999999999999999999", 0, 13},
  };
  for (const auto& c : cases) {
    // A new recorder per case keeps one case's boxes out of the next case's count.
    ScriptedPrompts prompts;
    EXPECT_EQ(TextToCInt(c.text), c.expected) << c.text;
    ExpectBoxes(prompts, c.box, c.text);
  }
}

// Fractions truncate toward zero: -2.9 gives -2. Booleans give -1 or 0, and Empty and Null give 0.
// UInt16, UInt32, Int8 and Int64 kinds give box 13 even when the value fits. Dates convert through
// a day count: serial -693593.75 gives 1.
TEST(CInt, ConvertsByKind) {
  const struct {
    Variant value;
    std::int16_t expected;
    int box;
  } cases[] = {
      {Variant(), 0, NoBox},
      {Variant::Null(), 0, NoBox},
      {Variant::Boolean(true), -1, NoBox},
      {Variant::Boolean(false), 0, NoBox},
      {Int(VariantKind::Int16, -300), -300, NoBox},
      {Int(VariantKind::UInt8, 255), 255, NoBox},
      {Int(VariantKind::Int32, -32768), -32768, NoBox},
      {Variant::Real(VariantKind::Double, -2.9), -2, NoBox},
      {Variant::Real(VariantKind::Single, 32767.9), 32767, NoBox},
      {Variant::Real(VariantKind::Currency, 12.5), 12, NoBox},
      {Variant::Real(VariantKind::Date, -693593.75), 1, NoBox},  // 1 January of year 1
      {Variant::Text("&HFFFF"), -1, NoBox},
      {Variant::Text("x"), 0, 13},
      {Int(VariantKind::UInt16, 5), 0, 13},
      {Int(VariantKind::UInt32, 5), 0, 13},
      {Int(VariantKind::Int8, 5), 0, 13},
      {Int(VariantKind::Int64, 5), 0, 13},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    ScriptedPrompts prompts;
    EXPECT_EQ(CInt(cases[index].value), cases[index].expected) << "case " << index;
    ExpectBoxes(prompts, cases[index].box, "case " + std::to_string(index));
  }
}

// Unlike text input, out-of-range numbers, NaN, infinity and date serial 0 throw OverflowError and
// show no box.
TEST(CInt, RaisesOverflowWithoutABox) {
  const Variant outOfRange[] = {
      Int(VariantKind::Int32, 40000),
      Int(VariantKind::Int32, -32769),
      Variant::Real(VariantKind::Double, 32768.0),
      Variant::Real(VariantKind::Double, -32769.5),
      Variant::Real(VariantKind::Double, std::numeric_limits<double>::quiet_NaN()),
      Variant::Real(VariantKind::Double, std::numeric_limits<double>::infinity()),
      Variant::Real(VariantKind::Date, 0),  // 30 December 1899 is day 693594
  };
  for (const Variant& value : outOfRange) {
    ScriptedPrompts prompts;
    EXPECT_THROW(CInt(value), OverflowError);
    EXPECT_TRUE(prompts.messages.empty());
  }
}

// Values convert through their text form. Double 5.0 reads back as "5", but 5.5 becomes "5,5" and
// 1e20 becomes exponent text, so both give box 13; the same goes for Boolean, Date, Empty and Null
// text. Int64 4294967295 becomes "4294967295", which is out of 32-bit range, so it gives box 6.
TEST(CLng, ReadsTheTextFormOfTheValue) {
  const struct {
    Variant value;
    std::int32_t expected;
    int box;
  } cases[] = {
      {Variant::Text("70000"), 70000, NoBox},
      {Variant::Text("&HFFFFFFFF"), -1, NoBox},
      {Variant::Text("&H80000000"), INT32_MIN, NoBox},
      {Variant::Text("-2147483648"), INT32_MIN, NoBox},
      {Int(VariantKind::Int32, -5), -5, NoBox},
      {Int(VariantKind::UInt32, 2147483647), 2147483647, NoBox},
      {Int(VariantKind::Int64, 4294967295), 0, 6},
      {Variant::Text("4294967295"), 0, 6},
      {Variant::Text("&H100000000"), 0, 6},
      {Int(VariantKind::UInt32, 2147483648), 0, 6},
      {Variant::Real(VariantKind::Double, 5.0), 5, NoBox},
      {Variant::Real(VariantKind::Double, 5.5), 0, 13},
      {Variant::Real(VariantKind::Double, 1e20), 0, 13},
      {Variant::Boolean(true), 0, 13},
      {Variant::Real(VariantKind::Date, 45000), 0, 13},
      {Variant::Real(VariantKind::Date, 45000.5), 0, 13},
      {Variant(), 0, 13},
      {Variant::Null(), 0, 13},
      {Variant::Text("abc"), 0, 13},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    ScriptedPrompts prompts;
    EXPECT_EQ(CLng(cases[index].value), cases[index].expected) << "case " << index;
    ExpectBoxes(prompts, cases[index].box, "case " + std::to_string(index));
  }
}

// Text is matched as "true" or "false" in any case, or else parsed as a number, so "&H0" is false
// and "-1" is true.
TEST(CBool, IntegersAreTrueWhenNotZero) {
  const struct {
    Variant value;
    bool expected;
  } cases[] = {
      {Int(VariantKind::UInt16, 0x80), true},
      {Int(VariantKind::UInt8, 0), false},
      {Int(VariantKind::Int64, INT64_MIN), true},
      {Variant::Boolean(true), true},
      {Variant(), false},
      {Variant::Real(VariantKind::Double, 0.5), true},
      {Variant::Text("true"), true},
      {Variant::Text("FALSE"), false},
      {Variant::Text("&H0"), false},
      {Variant::Text("-1"), true},
  };
  // One recorder serves all cases because none may show a box.
  ScriptedPrompts prompts;
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(CBool(cases[index].value), cases[index].expected) << "case " << index;
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(CBool, ShowsTypeMismatchThenRaisesItsMessage) {
  for (const Variant& value : {Variant::Null(), Variant::Text("yes")}) {
    ScriptedPrompts prompts;
    try {
      // Null and text that is neither a Boolean word nor a number must show box 13 and then throw.
      CBool(value);
      ADD_FAILURE() << "no error raised";
    } catch (const GeneralError& error) {
      EXPECT_STREQ(error.what(), TypeMismatchMessage);
    }
    ExpectBoxes(prompts, 13, "CBool");
  }
}

// Digits come from repeated remainder and halving, written most significant first. For -5, C++'s
// truncating remainders give -1, then 0 (from -2), then -1 (from -1), which reads "-10-1". A
// Double of 2.5 rounds half to even, giving 2 and so "10".
TEST(BinText, WritesBinaryDigitsByRepeatedHalving) {
  const struct {
    Variant value;
    const char* expected;
  } cases[] = {
      {Int(VariantKind::Int32, 0), "0"},
      {Int(VariantKind::Int32, 5), "101"},
      {Int(VariantKind::UInt8, 0x80), "10000000"},
      {Int(VariantKind::UInt32, 0xFFFFFFFF), "11111111111111111111111111111111"},
      {Int(VariantKind::Int64, INT64_MAX),
       "111111111111111111111111111111111111111111111111111111111111111"},
      {Int(VariantKind::Int32, -5), "-10-1"},  // truncating remainders keep their sign
      {Variant::Boolean(true), "-1"},
      {Variant(), "0"},
      {Variant::Text("6"), "110"},
      {Variant::Real(VariantKind::Double, 2.5), "10"},  // rounds half to even
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(BinText(cases[index].value), cases[index].expected) << "case " << index;
  }
}

TEST(BinText, ShowsTypeMismatchThenRaisesItsMessage) {
  const Variant noNumbers[] = {Variant::Null(), Variant::Text("abc"),
                               Variant::Real(VariantKind::Double, 1e300)};
  for (const Variant& value : noNumbers) {
    ScriptedPrompts prompts;
    EXPECT_THROW(
        {
          try {
            BinText(value);
          } catch (const GeneralError& error) {
            EXPECT_STREQ(error.what(), TypeMismatchMessage);
            // The rethrow lets EXPECT_THROW confirm the type after the message has been checked.
            throw;
          }
        },
        GeneralError);
    ExpectBoxes(prompts, 13, "BinText");
  }
}

// The output must keep the input's size. Only a to z and the four listed Latin-1 ranges drop by
// 0x20; every other byte, including the gaps inside 0xE0 to 0xFD, is unchanged.
TEST(UpperCaseLatin1, RaisesOnlyTheListedLetters) {
  std::string all;
  for (int code = 0; code < 256; ++code) {
    all += static_cast<char>(code);
  }
  const std::string upper = UpperCaseLatin1(all);
  ASSERT_EQ(upper.size(), all.size());
  for (int code = 0; code < 256; ++code) {
    const bool raised = (code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xE5) ||
                        (code >= 0xE7 && code <= 0xEF) || (code >= 0xF1 && code <= 0xF6) ||
                        (code >= 0xF9 && code <= 0xFD);
    EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<std::size_t>(code)]),
              raised ? code - 0x20 : code)
        << std::hex << code;
  }
}

TEST(OctalHelpers, ReadOctalDigits) {
  // The empty text and any non-digit, including a leading space, fail IsOctalText.
  EXPECT_TRUE(IsOctalText("01234567"));
  EXPECT_FALSE(IsOctalText(""));
  EXPECT_FALSE(IsOctalText("18"));
  EXPECT_FALSE(IsOctalText(" 1"));
  EXPECT_EQ(OctalTextValue("17"), 15);
  EXPECT_EQ(OctalTextValue("0"), 0);
  // The digit 1 at place 21 weighs 8^21 = 2^63, which in 64 bits is INT64_MIN. At place 22 it
  // weighs 2^66, which wraps to 0.
  EXPECT_EQ(OctalTextValue("1" + std::string(21, '0')), INT64_MIN);  // 8^21 = 2^63 wraps
  EXPECT_EQ(OctalTextValue("1" + std::string(22, '0')), 0);
  // Far more digits than a 16-bit power count: the leading ones still add nothing.
  EXPECT_EQ(OctalTextValue("7" + std::string(65536, '0') + "17"), 15);
}

// Products wrap modulo 2^64: 2^63 gives INT64_MIN and 2^64 gives 0. Any base to the power 0 gives
// 1, including 0.
TEST(IntPower64, MultipliesWithWrapAround) {
  EXPECT_EQ(IntPower64(8, 0), 1);
  EXPECT_EQ(IntPower64(0, 0), 1);
  EXPECT_EQ(IntPower64(8, 3), 512);
  EXPECT_EQ(IntPower64(-2, 3), -8);
  EXPECT_EQ(IntPower64(2, 63), INT64_MIN);
  EXPECT_EQ(IntPower64(2, 64), 0);
}

TEST(SmallHelpers, RangeAndChoice) {
  EXPECT_TRUE(InSmallIntRange(-32768));
  EXPECT_TRUE(InSmallIntRange(32767));
  EXPECT_FALSE(InSmallIntRange(32768));
  EXPECT_FALSE(InSmallIntRange(-32769));
  EXPECT_EQ(IIf(true, 1, 2), 1);
  EXPECT_EQ(IIf(false, 1, 2), 2);
}

TEST(Variant, IntegersAreHeldAsTheirKindStoresThem) {
  // Integer stores the value as its kind holds it: UInt8 keeps the low byte, Int16 sign-extends
  // 0x8000, and UInt32 of -1 keeps 0xFFFFFFFF.
  EXPECT_EQ(Int(VariantKind::UInt8, 0x1FF).IntegerValue(), 0xFF);
  EXPECT_EQ(Int(VariantKind::Int16, 0x8000).IntegerValue(), -32768);
  EXPECT_EQ(Int(VariantKind::UInt32, -1).IntegerValue(), 0xFFFFFFFF);
  EXPECT_TRUE(Int(VariantKind::Int64, 1).IsInteger());
  EXPECT_FALSE(Variant::Boolean(true).IsInteger());
  EXPECT_EQ(Variant().Kind(), VariantKind::Empty);
  // Building an Integer or a Real with a kind of the other family throws std::invalid_argument.
  EXPECT_THROW(Variant::Integer(VariantKind::Text, 1), std::invalid_argument);
  EXPECT_THROW(Variant::Real(VariantKind::Int32, 1), std::invalid_argument);
}

TEST(VariantToText, GivesEachKindItsTextForm) {
  const struct {
    Variant value;
    const char* expected;
  } cases[] = {
      {Int(VariantKind::Int64, INT64_MIN), "-9223372036854775808"},
      {Variant::Text(" 12 "), " 12 "},
      {Variant::Boolean(false), "False"},
      {Variant(), ""},
      {Variant::Null(), ""},
      {Variant::Real(VariantKind::Double, -5.0), "-5"},
      {Variant::Real(VariantKind::Double, 123456789012345.0), "123456789012345"},
      {Variant::Real(VariantKind::Double, 1e15), "1E+15"},
      {Variant::Real(VariantKind::Double, 2.5), "2,5"},
      {Variant::Real(VariantKind::Currency, 1.23456), "1,2346"},
      {Variant::Real(VariantKind::Date, 0), "30/12/1899"},
      {Variant::Real(VariantKind::Date, 45000.75), "15/03/2023 18:00:00"},
      {Variant::Real(VariantKind::Date, -1.5), "29/12/1899 12:00:00"},
      {Variant::Real(VariantKind::Date, -693593), "01/01/0001"},
      {Variant::Real(VariantKind::Date, 2958465.99999), "31/12/9999 23:59:59"},
      {Variant::Real(VariantKind::Date, 1e10), ""},  // no calendar day
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(VariantToText(cases[index].value), cases[index].expected) << "case " << index;
  }
}

}  // namespace
