/*
 * Checks ParseTableFile and ReadTableFile, which turn table text into entries of bytes, TokenKind,
 * text and source line. They also give warnings, each carrying a line number, a TableProblem and
 * sometimes an other value. A bad line becomes a warning while the remaining lines still load.
 * Caps on entries, warnings and file size are reported as warnings too.
 */
#include "TableFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IoError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TableFile, ReadsEveryFormOfEntry) {
  const TableFile table = ParseTableFile(
      "\xEF\xBB\xBF"  // byte order mark
      "# a comment\r\n"
      "41=A\r\n"
      "\r\n"
      "// another comment\n"
      "8081=th\n"
      "  c0c1c2=the \n"  // lower-case digits; the text keeps its space
      "20= \n"
      "3D==\n"
      "0102030405060708=eight\n"
      "*FE\n"
      "*FD=<br>\n"
      "/FF\n"
      "/00=<end>\n"
      "E3=\xC3\xA7\n");  // ç
  EXPECT_TRUE(table.warnings.empty());
  // Text runs from the first = to the end of the line, so 3D== gives =. A * prefix marks a line
  // break and a / prefix an end token, both with optional text.
  const struct {
    Bytes bytes;
    TokenKind kind;
    std::string text;
    std::size_t line;
  } expected[] = {
      {{0x41}, TokenKind::Text, "A", 2},
      {{0x80, 0x81}, TokenKind::Text, "th", 5},
      {{0xC0, 0xC1, 0xC2}, TokenKind::Text, "the ", 6},
      {{0x20}, TokenKind::Text, " ", 7},
      {{0x3D}, TokenKind::Text, "=", 8},
      {{1, 2, 3, 4, 5, 6, 7, 8}, TokenKind::Text, "eight", 9},
      {{0xFE}, TokenKind::LineBreak, "", 10},
      {{0xFD}, TokenKind::LineBreak, "<br>", 11},
      {{0xFF}, TokenKind::End, "", 12},
      {{0x00}, TokenKind::End, "<end>", 13},
      {{0xE3}, TokenKind::Text, "\xC3\xA7", 14},
  };
  ASSERT_EQ(table.entries.size(), std::size(expected));
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    EXPECT_EQ(table.entries[i].bytes, expected[i].bytes) << i;
    EXPECT_EQ(table.entries[i].kind, expected[i].kind) << i;
    EXPECT_EQ(table.entries[i].text, expected[i].text) << i;
    EXPECT_EQ(table.entries[i].line, expected[i].line) << i;
  }
}

TEST(TableFile, ABadLineIsAWarningWithItsNumberAndTheRestLoads) {
  const struct {
    std::string line;
    // Text must be UTF-8 without control characters, C1 included. An entry with no prefix needs
    // text, and * and / cannot be combined.
    TableProblem problem;
  } cases[] = {
      {"hello", TableProblem::NotAnEntry},
      {"41", TableProblem::NotAnEntry},
      {"=A", TableProblem::NotAnEntry},
      {"*", TableProblem::NotAnEntry},
      {"*/41=x", TableProblem::NotHexadecimal},  // one prefix only
      {"4G=x", TableProblem::NotHexadecimal},
      {"41 42=AB", TableProblem::NotHexadecimal},
      {"$41=A", TableProblem::NotHexadecimal},
      {"123=x", TableProblem::OddDigits},
      {"010203040506070809=nine", TableProblem::TooManyBytes},
      {"42=", TableProblem::NoText},
      {"43=\xC3", TableProblem::NotUtf8},
      {"44=\xED\xA0\x80", TableProblem::NotUtf8},  // a surrogate
      {"45=a\tb", TableProblem::ControlCharacter},
      {"46=\x1B[2J", TableProblem::ControlCharacter},
      {"47=\xC2\x9B", TableProblem::ControlCharacter},  // C1
      {"48=" + std::string(MaxEntryTextBytes + 1, 'x'), TableProblem::TextTooLong},
  };
  // Valid lines frame the cases, so case i sits on line i + 2. The final 31=1 still loads without
  // a trailing newline.
  std::string file = "30=0\n";
  for (const auto& c : cases) {
    file += c.line + "\n";
  }
  file += "31=1";  // no newline at the end
  const TableFile table = ParseTableFile(file);
  ASSERT_EQ(table.warnings.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(table.warnings[i].line, i + 2) << cases[i].line;
    EXPECT_EQ(table.warnings[i].problem, cases[i].problem) << cases[i].line;
  }
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[1].text, "1");
  EXPECT_EQ(table.entries[1].line, std::size(cases) + 2);
}

TEST(TableFile, TheFirstEntryOfTheSameBytesStays) {
  const TableFile table = ParseTableFile("41=A\n41=B\n*41\n");
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].text, "A");
  // Both later lines for 41 are duplicates, even the *41 line break, because the bytes alone
  // decide. other gives the line of the entry that was kept.
  ASSERT_EQ(table.warnings.size(), 2u);
  EXPECT_EQ(table.warnings[0].line, 2u);
  EXPECT_EQ(table.warnings[0].problem, TableProblem::Duplicate);
  EXPECT_EQ(table.warnings[0].other, 1u);
}

// Whatever the file holds, what is kept stays bounded, and the caps are said.
TEST(TableFile, LimitsAreWarnings) {
  std::string many;
  // One line more than MaxTableEntries, each with three distinct bytes from a six-digit counter;
  // only the extra line is refused.
  for (std::size_t i = 0; i <= MaxTableEntries; ++i) {
    const auto value = static_cast<unsigned>(i);
    char line[16];
    std::snprintf(line, sizeof line, "%06X=x\n", value);
    many += line;
  }
  const TableFile full = ParseTableFile(many);
  EXPECT_EQ(full.entries.size(), MaxTableEntries);
  ASSERT_EQ(full.warnings.size(), 1u);
  EXPECT_EQ(full.warnings[0].problem, TableProblem::TooManyEntries);
  EXPECT_EQ(full.warnings[0].line, MaxTableEntries + 1);

  std::string garbage;
  for (int i = 0; i < 250; ++i) {
    garbage += "junk\n";
  }
  const TableFile noisy = ParseTableFile(garbage);
  ASSERT_EQ(noisy.warnings.size(), MaxTableWarnings + 1);
  EXPECT_EQ(noisy.warnings.back().problem, TableProblem::TooManyWarnings);
  // The list stops after MaxTableWarnings warnings plus one TooManyWarnings. Its other counts the
  // 250 - MaxTableWarnings warnings not listed.
  EXPECT_EQ(noisy.warnings.back().other, 250 - MaxTableWarnings);

  // Past the size limit only whole lines within it are read.
  std::string large = "41=A\n" + std::string(MaxTableFileBytes - 8, '#') + "\n42=B\n43=C\n";
  const TableFile cut = ParseTableFile(large);
  ASSERT_EQ(cut.entries.size(), 1u);
  ASSERT_FALSE(cut.warnings.empty());
  EXPECT_EQ(cut.warnings[0].problem, TableProblem::FileTooLarge);
  EXPECT_EQ(cut.warnings[0].line, 0u);
}

TEST(TableFile, ReadsAFileAndFailsPlainlyWithoutOne) {
  const auto path = std::filesystem::path(testing::TempDir()) / "table-file-test.tbl";
  // The temporary ofstream closes at the end of the statement, so the file is complete before
  // ReadTableFile opens it.
  std::ofstream(path) << "41=A\n*FE\n";
  const TableFile table = ReadTableFile(path.string());
  EXPECT_EQ(table.entries.size(), 2u);

  EXPECT_THROW(ReadTableFile((path.parent_path() / "no-such.tbl").string()), IoError);
  // A missing path and a folder both throw IoError instead of giving a table.
  EXPECT_THROW(ReadTableFile(path.parent_path().string()), IoError);  // a folder
}

}  // namespace
