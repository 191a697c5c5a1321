/*
 * Runs the strings and relsearch subcommands in-process on files written to the test temporary
 * folder, and checks their lines, JSON, warnings and exit statuses. Inputs are built by hand:
 * Noise fills bytes that read as no text, MadeUp writes letters in an invented encoding, and the
 * table tests use .tbl files of HEX=text lines. One test chains the commands: the table relsearch
 * proposes with --tbl is saved and read back by strings --table. Another reads an entry of the
 * directory-table sample dump, where offsets count from the entry's start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Md4fw.h"
#include "SampleDumps.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void RegisterCommands(CLI::App& app) {
  RegisterStringsCommand(app);
  RegisterRelsearchCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// outIsTerminal is Console's fourth flag, letting a test compare what a terminal gets against
// plain output.
Outcome Md4fw(const std::vector<std::string>& arguments, bool outIsTerminal = false) {
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      RunMd4fw(arguments, RegisterCommands, Console{out, err, false, outIsTerminal, false});
  return {status, out.str(), err.str()};
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  // The text is written as is, with no line-ending changes; the Bytes overload below copies into a
  // string first.
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  return WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

// Filler that reads as no text (a linear congruential generator).
Bytes Noise(std::size_t size) {
  // A fixed seed of 11 makes every call return the same bytes. std::uint32_t arithmetic wraps
  // modulo 2^32.
  Bytes bytes(size);
  std::uint32_t seed = 11;
  for (auto& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    // Only the top 8 bits are kept, since the low bits of such a generator repeat with short
    // periods.
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// Text in a made-up encoding: each character's value written in `unitBytes` bytes, low first.
Bytes MadeUp(const std::string& text, std::uint32_t lower, std::uint32_t upper, std::uint32_t space,
             int unitBytes) {
  Bytes bytes;
  for (const char c : text) {
    // Anything neither a space nor a lowercase letter is treated as uppercase. With lower 0x41 and
    // upper 0x01, 'P' becomes 0x01+15 = 0x10 and 'r' becomes 0x41+17 = 0x52. With two-byte units,
    // 'P' = 0x0310 is written 10 03.
    const std::uint32_t value = c == ' '               ? space
                                : c >= 'a' && c <= 'z' ? lower + (c - 'a')
                                                       : upper + (c - 'A');
    for (int i = 0; i < unitBytes; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }
  return bytes;
}

// Text planted in unknown encodings is found by relsearch, and the table it proposes, saved as a
// file, reads it back with strings.
TEST(TextCommands, RelsearchProposesATableThatStringsReadsTheTextBackWith) {
  const std::string planted = "Press Start Button";
  const struct {
    const char* name;
    Bytes text;
    const char* line;  // relsearch's line for the hit
  } encodings[] = {
      {"one-byte", MadeUp(planted, 0x41, 0x01, 0xF0, 1), "00000BB9  8-bit      a=41 A=01"},
      {"two-byte", MadeUp(planted, 0x0321, 0x0301, 0x0300, 2),
       "00000BB9  16-bit LE  a=0321 A=0301"},
  };
  for (const auto& encoding : encodings) {
    Bytes data = Noise(6000);
    // The text starts at 3001 = 0xBB9, the offset in the expected lines, between a zero before it
    // and two zeros after it.
    data[3000] = 0;
    std::copy(encoding.text.begin(), encoding.text.end(), data.begin() + 3001);
    data[3001 + encoding.text.size()] = 0;
    data[3002 + encoding.text.size()] = 0;
    const std::string rom = WriteFile(std::string(encoding.name) + ".bin", data);

    const Outcome hits = Md4fw({"relsearch", rom, planted});
    ASSERT_EQ(hits.status, ExitSuccess) << hits.err;
    // The hit line gives the values of 'a' and 'A' in that encoding, the lower and upper values
    // passed to MadeUp.
    EXPECT_EQ(hits.out, std::string(encoding.line) + "\n");

    const Outcome table = Md4fw({"relsearch", rom, planted, "--tbl"});
    ASSERT_EQ(table.status, ExitSuccess) << table.err;
    // A terminal gets the same lines: the table holds no control characters.
    EXPECT_EQ(Md4fw({"relsearch", rom, planted, "--tbl"}, true).out, table.out);
    const std::string tbl = WriteFile(std::string(encoding.name) + ".tbl", table.out);
    const Outcome strings = Md4fw({"strings", rom, "--table", tbl});
    ASSERT_EQ(strings.status, ExitSuccess) << strings.err;
    EXPECT_EQ(strings.err, "");
    EXPECT_NE(strings.out.find("00000BB9  " + planted + "\n"), std::string::npos)
        << encoding.name << "\n"
        << strings.out;
  }
}

TEST(TextCommands, StringsReadsThroughATable) {
  const std::string tbl = WriteFile("game.tbl",
                                    "# letters\n10=a\n11=b\n12=c\n13=d\n14=e\n15=h\n16=t\n20= \n"
                                    "80=th\n81=the\n9000=!\n*FE\n/FF\n");
  const std::string data = WriteFile(
      "game.bin", Bytes{0x81, 0x20, 0x12, 0x10, 0x16, 0xFE, 0x80, 0x14, 0x90, 0x00, 0xFF,  //
                        0x10, 0x11, 0x12, 0x42,                                            //
                        0x13, 0x14, 0x13, 0x10});
  // Trace: 81 "the", 20 " ", 12 10 16 "cat", FE a break shown as \n, 80 14 "the", 90 00 "!", and
  // FF ends the string. At 0x0B, 10 11 12 give "abc" until 42, which the table lacks. The default
  // minimum leaves out "abc" but keeps "deda".
  Outcome run = Md4fw({"strings", data, "--table", tbl});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  EXPECT_EQ(run.out,
            "00000000  the cat\\nthe!\n"
            "0000000F  deda\n");

  run = Md4fw({"strings", data, "--table", tbl, "--min", "3", "--json"});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  const auto records = nlohmann::json::parse(run.out);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["offset"], 0);
  // Ten bytes, 0 to 9; the FF that ends the string is not counted.
  EXPECT_EQ(records[0]["size"], 10);
  // JSON holds a real line break where the text line showed \n.
  EXPECT_EQ(records[0]["text"], "the cat\nthe!");
  EXPECT_EQ(records[1]["text"], "abc");
  // With no string long enough, the JSON is an empty array.
  EXPECT_EQ(Md4fw({"strings", data, "--table", tbl, "--min", "99", "--json"}).out, "[]\n");
}

TEST(TextCommands, StringsReadsJapaneseText) {
  // "こんにちは、世界" in Shift-JIS, a NUL, "ABC" and an escape sequence.
  const std::string data =
      WriteFile("japanese.bin",
                Bytes{0x00, 0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD, 0x81, 0x41,
                      0x90, 0xA2, 0x8A, 0x45, 0x00, 0x41, 0x42, 0x43, 0x1B, 0x5B, 0x32, 0x4A});
  // The escape byte at 0x15 ends "ABC", so "[2J" starts its own string at 0x16.
  const Outcome run = Md4fw({"strings", data, "--encoding", "Shift-JIS", "--min", "3"});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  EXPECT_EQ(run.out,
            "00000001  \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81"
            "\xE4\xB8\x96\xE7\x95\x8C\n"
            "00000012  ABC\n"
            "00000016  [2J\n");
}

// Bad lines are warnings with their numbers and the run goes on; a table that cannot be read,
// or holds nothing, ends it.
TEST(TextCommands, TableProblemsAreSaidPlainly) {
  const std::string data = WriteFile("plain.bin", std::string("\x01\x02\x01\x02\x01", 5));
  const std::string tbl = WriteFile("bad.tbl", "01=a\nnonsense\n02=\n123=x\n02=b\n");
  Outcome run = Md4fw({"strings", data, "--table", tbl});
  // Warnings go to standard error; the run still succeeds with full output.
  EXPECT_EQ(run.status, ExitSuccess);
  EXPECT_EQ(run.out, "00000000  ababa\n");
  EXPECT_EQ(run.err,
            "md4fw: warning: " + tbl + ":2: not an entry (HEX=text, *HEX or /HEX); ignored\n" +
                "md4fw: warning: " + tbl + ":3: no text after '='; ignored\n" + "md4fw: warning: " +
                tbl + ":4: the bytes have an odd number of hexadecimal digits; ignored\n");

  run = Md4fw({"strings", data, "--table", (fs::path(tbl).parent_path() / "none.tbl").string()});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_NE(run.err.find("md4fw: Cannot open table"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");

  // A table with only a comment has no entries and is a failure.
  run = Md4fw({"strings", data, "--table", WriteFile("empty.tbl", "# nothing\n")});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_NE(run.err.find("has no entries"), std::string::npos) << run.err;
}

TEST(TextCommands, RefusesWhatItCannotDo) {
  const std::string data = WriteFile("refused.bin", std::string("abcd"));
  const std::string tbl = WriteFile("refused.tbl", "61=a\n");
  const std::vector<std::string> refused[] = {
      {"strings", data, "--table", tbl, "--encoding", "utf-8"},
      {"strings", data, "--encoding", "latin-9"},
      {"strings", data, "--min", "0"},
      {"strings", data, "--entry", "0"},
      {"relsearch", data, "aB"},
      {"relsearch", data, std::string(65, 'a')},
      {"relsearch", data, "ab", "--json", "--tbl"},
      {"relsearch", data},
  };
  // Each argument set is a usage error with nothing on standard output.
  for (const auto& arguments : refused) {
    const Outcome run = Md4fw(arguments);
    EXPECT_EQ(run.status, ExitUsage) << arguments.back();
    EXPECT_EQ(run.out, "");
  }
}

// With --entry (decimal or hexadecimal), offsets count from the start of the entry.
TEST(TextCommands, AnEntryIsReadAsTheWindowLoadsIt) {
  const fs::path dump = fs::path(testing::TempDir()) / "text-sample-titan.bin";
  SampleDumps::WriteDump(dump.string(), SampleDumps::MakeSampleTitanDump());
  // Entry 3 is "leiame.txt": "Cartucho de demonstracao do MD4.\r\n".
  Outcome run = Md4fw({"strings", dump.string(), "--entry", "0x3", "--encoding", "ascii"});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  EXPECT_EQ(run.out, "00000000  Cartucho de demonstracao do MD4.\n");

  run = Md4fw({"relsearch", dump.string(), "demonstracao", "--entry", "3", "--json"});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  const auto hits = nlohmann::json::parse(run.out);
  ASSERT_EQ(hits.size(), 1u);
  // "Cartucho de " is 12 characters, so "demonstracao" starts at 12 from the entry's start.
  EXPECT_EQ(hits[0]["offset"], 12);
  EXPECT_EQ(hits[0]["bits"], 8);
  // In ASCII 'a' is 0x61, shown as its hexadecimal bytes.
  EXPECT_EQ(hits[0]["table"][0], (nlohmann::json{{"bytes", "61"}, {"text", "a"}}));

  // The sample lists 12 entries, so 99 does not exist and the run fails.
  run = Md4fw({"strings", dump.string(), "--entry", "99"});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_NE(run.err.find("entry 99 does not exist"), std::string::npos) << run.err;
}

}  // namespace
