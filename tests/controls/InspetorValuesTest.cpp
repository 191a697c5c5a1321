// The inspector's rows: the bytes at the cursor as each row shows them, a typed value as the bytes
// it writes, and the way back from one to the other.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "HexCursor.h"
#include "InspetorValues.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows are found by their shown name, which is kept exactly as the program spells it. A name not
// found throws, so a mistyped name fails the test instead of silently checking a wrong row.
const InspectorRow& Row(const std::string& name) {
  for (const InspectorRow& row : InspectorRows) {
    if (name == row.name) {
      return row;
    }
  }
  throw std::invalid_argument("no row " + name);
}

class InspetorValuesTest : public ::testing::Test {
 protected:
  // With the identity table, the character row maps byte 0xFF to U+00FF, as the expected text
  // shows.
  std::array<std::uint8_t, 256> table = HexViewState::IdentityTable();
  CharTableCodec codec{table};
};

TEST_F(InspetorValuesTest, ShowsTheBytesAtTheCursorInEveryRow) {
  const Bytes bytes{0xFF, 0xFE, 0x00, 0x01};
  // Worked values for FF FE 00 01: read little-endian, the two bytes are 0xFEFF, which is 65279
  // unsigned or -257 signed. Read big-endian, the four bytes are 0xFFFE0001, which as int32 is
  // -131071. Read little-endian, the four bytes are 0x0100FEFF, which is 16842495.
  const std::pair<const char*, const char*> expected[] = {
      {"int8", "-1"},
      {"uint8", "255"},
      {"int16 BE", "-2"},
      {"int16 LE", "-257"},
      {"uint16 BE", "65534"},
      {"uint16 LE", "65279"},
      {"int32 BE", "-131071"},
      {"int32 LE", "16842495"},
      {"uint32 BE", "4294836225"},
      {"uint32 LE", "16842495"},
      {"binário", "11111111"},
      {"endereço 68000", "$FFFE0001"},
      {"caractere", "\u00FF"},
  };
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(FormatInspectorValue(Row(name), bytes, codec), text) << name;
  }
  // Floats with the decimal comma the program writes numbers with.
  EXPECT_EQ(FormatInspectorValue(Row("float32 BE"), Bytes{0x3F, 0xC0, 0, 0}, codec), "1,5");
  // The pattern 0x3FC00000 is 1.5 in IEEE single precision; the LE row reads the same bytes
  // reversed.
  EXPECT_EQ(FormatInspectorValue(Row("float32 LE"), Bytes{0, 0, 0xC0, 0x3F}, codec), "1,5");
  EXPECT_EQ(FormatInspectorValue(Row("float32 BE"), Bytes{0xC0, 0x49, 0x0F, 0xDB}, codec),
            "-3,1415927");
}

TEST_F(InspetorValuesTest, ARowNeedsAllItsBytes) {
  const Bytes two{0x12, 0x34};
  // A row reads only as many bytes as its size: 0x1234 is 4660. When fewer bytes are left than the
  // row needs, it shows nothing.
  EXPECT_EQ(FormatInspectorValue(Row("int16 BE"), two, codec), "4660");
  EXPECT_EQ(FormatInspectorValue(Row("int32 BE"), two, codec), std::nullopt);
  EXPECT_EQ(FormatInspectorValue(Row("uint8"), Bytes{}, codec), std::nullopt);
}

struct ParseCase {
  const char* row;
  const char* text;
  std::optional<Bytes> bytes;
};

TEST_F(InspetorValuesTest, ATypedValueBecomesTheRowsBytesOrNothing) {
  // Decimal text may carry a sign and surrounding blanks, and 0x and $ mark hex. In the address
  // row, # marks decimal. Hex is taken as a bit pattern, so 0xFF fits int8 while decimal 128 does
  // not. Floats accept a comma or a point, and 1e39 falls outside float range. The character row
  // accepts only one character that the table can encode.
  const ParseCase cases[] = {
      {"int8", "-128", Bytes{0x80}},
      {"int8", " +127 ", Bytes{0x7F}},
      {"int8", "0xFF", Bytes{0xFF}},
      {"int8", "$80", Bytes{0x80}},
      {"int8", "128", std::nullopt},
      {"int8", "-129", std::nullopt},
      {"int8", "0x100", std::nullopt},
      {"int8", "1.5", std::nullopt},
      {"int8", "abc", std::nullopt},
      {"int8", "", std::nullopt},
      {"uint8", "255", Bytes{0xFF}},
      {"uint8", "256", std::nullopt},
      {"uint8", "-1", std::nullopt},
      {"int16 BE", "-2", Bytes{0xFF, 0xFE}},
      {"int16 LE", "-2", Bytes{0xFE, 0xFF}},
      {"uint16 BE", "65535", Bytes{0xFF, 0xFF}},
      {"uint16 LE", "65536", std::nullopt},
      {"int32 BE", "-2147483648", Bytes{0x80, 0, 0, 0}},
      {"int32 LE", "2147483648", std::nullopt},
      {"uint32 BE", "0x12345678", Bytes{0x12, 0x34, 0x56, 0x78}},
      {"uint32 LE", "0x12345678", Bytes{0x78, 0x56, 0x34, 0x12}},
      {"uint32 LE", "4294967295", Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
      {"uint32 BE", "4294967296", std::nullopt},
      {"uint32 BE", "99999999999999999999999", std::nullopt},
      {"float32 BE", "1,5", Bytes{0x3F, 0xC0, 0, 0}},
      {"float32 BE", "1.5", Bytes{0x3F, 0xC0, 0, 0}},
      {"float32 LE", "-2", Bytes{0, 0, 0, 0xC0}},
      {"float32 BE", "1e39", std::nullopt},
      {"float32 BE", "1,5,0", std::nullopt},
      {"float32 BE", "x", std::nullopt},
      {"binário", "10100101", Bytes{0xA5}},
      {"binário", "1", Bytes{0x01}},
      {"binário", "101001011", std::nullopt},
      {"binário", "12", std::nullopt},
      {"endereço 68000", "$00FF1234", Bytes{0x00, 0xFF, 0x12, 0x34}},
      {"endereço 68000", "FF1234", Bytes{0x00, 0xFF, 0x12, 0x34}},
      {"endereço 68000", "#16", Bytes{0, 0, 0, 0x10}},
      {"endereço 68000", "100000000", std::nullopt},
      {"caractere", "\u00E9", Bytes{0xE9}},
      {"caractere", "ab", std::nullopt},
      {"caractere", "\u03A9", std::nullopt},
      {"caractere", "", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseInspectorValue(Row(c.row), c.text, codec), c.bytes)
        << c.row << " \"" << c.text << '"';
  }
}

// What a row shows, typed back into it, writes the bytes it was shown from: the byte orders of
// reading and writing agree. A float that is no number has many forms and is left out.
TEST_F(InspetorValuesTest, AShownValueTypedBackWritesTheSameBytes) {
  const Bytes patterns[] = {
      {0x00, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x01}, {0x7F, 0x7F, 0xFE, 0x3C},
      {0x12, 0x34, 0x56, 0x78}, {0x00, 0x00, 0x00, 0x01}, {0x81, 0x0A, 0xFF, 0xC3},
  };
  for (const InspectorRow& row : InspectorRows) {
    for (const Bytes& bytes : patterns) {
      // Only the row's first size bytes are what typing the value back must write.
      const Bytes own(bytes.begin(), bytes.begin() + row.size);
      const auto text = FormatInspectorValue(row, bytes, codec);
      ASSERT_TRUE(text) << row.name;
      if (row.kind == InspectorKind::Float && *text == "nan") {
        continue;
      }
      EXPECT_EQ(ParseInspectorValue(row, *text, codec), own) << row.name << " " << *text;
    }
  }
}

}  // namespace
