/*
 * Runs the disasm subcommand in-process, with only that command registered, and checks the exact
 * lines it prints for small hand-made 68000 and Z80 files and for one entry of a sample dump. Each
 * test writes its bytes to a file in the test temporary folder, passes an argument vector to
 * RunMd4fw, and gets back the exit status and both captured streams. The output is split into
 * lines and compared against lines built by Line, so each expectation states only the offset, the
 * bytes and the text. Most failures are checked by exit status and a piece of the message, but bad
 * numbers are compared word for word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DumpImage.h"
#include "Md4fw.h"
#include "QorM68000D.h"
#include "SampleDumps.h"

namespace {

namespace fs = std::filesystem;

// Only disasm is registered, so any other subcommand name is unknown in these runs.
void RegisterCommands(CLI::App& app) {
  RegisterDisasmCommand(app);
}

// What one run leaves behind: the exit status and everything written to standard output and
// standard error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The arguments start at the subcommand, with no program name, and each call gets fresh string
// streams, so runs never see each other's output.
Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  // The three false flags tell the program that its streams are no terminal, so it writes plain
  // lines with no progress.
  const int status = RunMd4fw(arguments, RegisterCommands, Console{out, err, false, false, false});
  return {status, out.str(), err.str()};
}

// The final newline adds no empty line: "a\nb\n" gives two lines and "" gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The file is replaced if it exists. The unnamed ofstream closes at the end of its statement, so
// the bytes are on disk before the path is returned.
std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// A line as the command writes it: offset, the bytes in a column as wide as the longest
// instruction of the processor (10 bytes for the 68000, 4 for the Z80), then the text.
std::string Line(const std::string& offset, const std::string& bytes, std::size_t column,
                 const std::string& text) {
  // For the 68000 column of 29, "4E 75" (5 characters) is followed by 24 spaces of padding.
  return offset + "  " + bytes + std::string(column - bytes.size(), ' ') + "  " + text;
}

// Ten bytes at three characters each, minus the space after the last: 10*3-1 = 29.
constexpr std::size_t Column68K = 29;
// Four bytes: 4*3-1 = 11.
constexpr std::size_t ColumnZ80 = 11;

// Each line's offset is the previous offset plus the bytes that line showed: 0+2, 2+2, 4+2, then
// 6+6 = 0xC. The last two bytes begin a six-byte jsr.
TEST(DisasmCommand, DecodesAFileLinearly) {
  const std::string path = WriteFile("code68k.bin", {0x4E, 0x75, 0xA0, 0x00, 0x60, 0xFE, 0x4E, 0xB9,
                                                     0x00, 0x00, 0x12, 0x34, 0x4E, 0xB9});
  // --cpu is required; "68k" picks the 68000 decoder.
  const Outcome outcome = Md4fw({"disasm", path, "--cpu", "68k"});
  ASSERT_EQ(outcome.status, ExitSuccess) << outcome.err;
  EXPECT_EQ(Lines(outcome.out),
            (std::vector<std::string>{
                Line("00000000", "4E 75", Column68K, "rts"),
                // length 0: two bytes on
                Line("00000002", "A0 00", Column68K, "bad opcode"),
                // branch targets are offsets of the file
                Line("00000004", "60 FE", Column68K, "bra.s   Offset_0x000004"),
                Line("00000006", "4E B9 00 00 12 34", Column68K, "jsr     (Offset_0x001234)"),
                // cut short by the end of the file: the missing bytes read as zeros
                Line("0000000C", "4E B9", Column68K, "jsr     (Offset_0x000000)"),
            }));
}

// "DD CB 05 46" fills the full four-byte Z80 column. The jr at 5 with displacement FE targets its
// own offset, 0005h.
TEST(DisasmCommand, Z80StepsOneByteOverNothing) {
  const std::string path = WriteFile("codez80.bin", {0x00, 0xDD, 0xCB, 0x05, 0x46, 0x18, 0xFE});
  const Outcome outcome = Md4fw({"disasm", path, "--cpu", "z80"});
  ASSERT_EQ(outcome.status, ExitSuccess) << outcome.err;
  EXPECT_EQ(Lines(outcome.out),
            (std::vector<std::string>{
                Line("00000000", "00", ColumnZ80, "nop"),
                Line("00000001", "DD CB 05 46", ColumnZ80, "bit     0, (IX+005h)"),
                Line("00000005", "18 FE", ColumnZ80, "jr      z80_0005h"),
            }));
}

// Eight bytes hold four two-byte instructions. Offset 0x4 starts at the third one, and count 1
// stops after one line.
TEST(DisasmCommand, OffsetAndCountChooseTheRange) {
  const std::string path = WriteFile("nops.bin", {0x4E, 0x71, 0x4E, 0x71, 0x4E, 0x75, 0x4E, 0x73});
  Outcome outcome = Md4fw({"disasm", path, "--cpu", "68k", "--offset", "0x4", "--count", "1"});
  ASSERT_EQ(outcome.status, ExitSuccess) << outcome.err;
  EXPECT_EQ(Lines(outcome.out),
            (std::vector<std::string>{Line("00000004", "4E 75", Column68K, "rts")}));

  // An offset equal to the file size decodes nothing, yet succeeds. Only an offset past the end
  // fails, as the next test shows.
  outcome = Md4fw({"disasm", path, "--cpu", "68k", "--offset", "8"});
  EXPECT_EQ(outcome.status, ExitSuccess);
  EXPECT_EQ(outcome.out, "");

  outcome = Md4fw({"disasm", path, "--cpu", "68k", "--count", "0"});
  EXPECT_EQ(outcome.status, ExitSuccess);
  EXPECT_EQ(outcome.out, "");
}

// Unknown processors, a missing --cpu and negative offsets are usage errors. Offsets past the end
// and unreadable files are failures.
TEST(DisasmCommand, RefusesWhatItCannotDo) {
  const std::string path = WriteFile("short.bin", {0x4E, 0x75});
  EXPECT_EQ(Md4fw({"disasm", path, "--cpu", "arm"}).status, ExitUsage);
  EXPECT_EQ(Md4fw({"disasm", path}).status, ExitUsage);
  EXPECT_EQ(Md4fw({"disasm", path, "--cpu", "68k", "--offset", "-1"}).status, ExitUsage);

  // The file holds 2 bytes, so offset 3 lies past its end.
  Outcome outcome = Md4fw({"disasm", path, "--cpu", "68k", "--offset", "3"});
  EXPECT_EQ(outcome.status, ExitFailure);
  EXPECT_NE(outcome.err.find("beyond the end"), std::string::npos) << outcome.err;

  outcome =
      Md4fw({"disasm", (fs::path(testing::TempDir()) / "missing.bin").string(), "--cpu", "z80"});
  EXPECT_EQ(outcome.status, ExitFailure);
  // rfind from position 0 matches only at the start, so this checks that the message begins with
  // the program's prefix.
  EXPECT_EQ(outcome.err.rfind("md4fw: ", 0), 0u) << outcome.err;
}

// Users copy offsets from the hex view: --offset and --count take 0x hexadecimal, and a leading
// zero never makes a number octal.
TEST(DisasmCommand, NumbersAreDecimalOrHexadecimal) {
  // Sixteen two-byte nops: 32 bytes.
  std::vector<std::uint8_t> nops;
  for (int i = 0; i < 16; ++i) {
    nops.insert(nops.end(), {0x4E, 0x71});
  }
  const std::string path = WriteFile("numbers.bin", nops);
  // "010" is ten (0x0A), not octal eight, and the uppercase "0X2" is two. That gives the lines at
  // 0x0A and 0x0C.
  const Outcome outcome =
      Md4fw({"disasm", path, "--cpu", "68k", "--offset", "010", "--count", "0X2"});
  ASSERT_EQ(outcome.status, ExitSuccess) << outcome.err;
  EXPECT_EQ(Lines(outcome.out), (std::vector<std::string>{
                                    Line("0000000A", "4E 71", Column68K, "nop"),
                                    Line("0000000C", "4E 71", Column68K, "nop"),
                                }));
}

// Each bad value is a usage error with nothing on standard output. The full message is the option,
// the quoted value and what the option takes, then the help hint. A value too large to hold gets
// "is too large" and no format reminder.
TEST(DisasmCommand, ABadNumberGetsAPlainMessage) {
  const std::string path = WriteFile("plain.bin", {0x4E, 0x75});
  const std::string offset = "is not a byte offset (decimal, or hexadecimal with 0x)";
  const std::string count = "is not a number of instructions (decimal, or hexadecimal with 0x)";
  const std::string entry =
      "is not a list position (a whole number from 1, decimal or hexadecimal with 0x)";
  struct Case {
    std::string option;
    std::string value;
    std::string message;  // after "md4fw: <option>: "
  };
  const Case cases[] = {
      {"--offset", "abc", "\"abc\" " + offset},
      {"--offset", "-1", "\"-1\" " + offset},
      {"--offset", "", "\"\" " + offset},
      {"--offset", "1e3", "\"1e3\" " + offset},
      {"--offset", "1.5", "\"1.5\" " + offset},
      {"--offset", "5x", "\"5x\" " + offset},
      {"--offset", "0x", "\"0x\" " + offset},
      {"--offset", "0xG1", "\"0xG1\" " + offset},
      {"--offset", "99999999999999999999", "\"99999999999999999999\" is too large"},
      {"--count", "abc", "\"abc\" " + count},
      {"--count", "-5", "\"-5\" " + count},
      {"--count", "0x1p3", "\"0x1p3\" " + count},
      {"--entry", "abc", "\"abc\" " + entry},
      {"--entry", "0", "\"0\" " + entry},
      {"--entry", "0x", "\"0x\" " + entry},
      {"--entry", "3000000000", "\"3000000000\" is too large"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Md4fw({"disasm", path, "--cpu", "68k", c.option, c.value});
    EXPECT_EQ(outcome.status, ExitUsage) << c.option << " " << c.value;
    EXPECT_EQ(outcome.err, "md4fw: " + c.option + ": " + c.message +
                               "\nRun md4fw --help for more information.\n");
    EXPECT_EQ(outcome.out, "");
  }
}

// List positions count from 1 while LoadEntry takes an index from 0, so --entry 1 is checked
// against what LoadEntry(0) loads.
TEST(DisasmCommand, DecodesAnEntryOfADumpAsTheWindowLoadsIt) {
  const fs::path dump = fs::path(testing::TempDir()) / "disasm-sample-fat.bin";
  SampleDumps::WriteDump(dump.string(), SampleDumps::MakeSampleFatDump());

  DumpImage image;
  image.Open(dump.string());
  MemoryStream stream;
  ASSERT_TRUE(image.LoadEntry(0, stream).loaded);
  ASSERT_GE(stream.Size(), 2);

  const Outcome outcome = Md4fw({"disasm", dump.string(), "--cpu", "z80", "--entry", "1"});
  ASSERT_EQ(outcome.status, ExitSuccess) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_FALSE(lines.empty());
  // Every byte of the entry is covered once, from offset 0 on.
  std::int64_t covered = 0;
  for (const std::string& line : lines) {
    // The first 8 characters are the hexadecimal offset. It must equal the bytes counted so far,
    // so no gap or overlap goes unnoticed.
    EXPECT_EQ(std::stoll(line.substr(0, 8), nullptr, 16), covered) << line;
    // The bytes column starts after the 8 offset characters and 2 spaces, and is ColumnZ80 wide.
    const std::string bytes = line.substr(10, ColumnZ80);
    // The trimmed width plus 2, divided by 3, counts the bytes. "DD CB 05 46" ends at index 10, so
    // (10+2)/3 = 4; "00" ends at 1, so (1+2)/3 = 1.
    covered += static_cast<std::int64_t>((bytes.find_last_not_of(' ') + 2) / 3);
  }
  EXPECT_EQ(covered, stream.Size());

  // The sample's last entry (0x2E3) runs into flash the sample does not hold: it is decoded as
  // far as it is there, with a warning and status 3. The list names entries in hexadecimal.
  const Outcome cut = Md4fw({"disasm", dump.string(), "--cpu", "z80", "--entry", "0x2E3"});
  EXPECT_EQ(cut.status, ExitCutShort);
  EXPECT_EQ(cut.err,
            "md4fw: warning: entry 739 \"02E3-Raiz.bin\" is cut short: the dump holds 1024 of its "
            "107165696 bytes; only those are read\n");
  EXPECT_FALSE(cut.out.empty());

  // Position 100000 is past the end of the list, so the run is a failure and not a usage error.
  const Outcome missing = Md4fw({"disasm", dump.string(), "--cpu", "z80", "--entry", "100000"});
  EXPECT_EQ(missing.status, ExitFailure);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
}

}  // namespace
