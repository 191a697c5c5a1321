/*
 * Runs the info, list and extract subcommands in-process against two sample dumps, an
 * allocation-table one and a directory-table one, and checks exact lines, JSON records, files
 * written, warnings and exit statuses. The fixture writes both samples once per suite into a
 * folder named after the process id and removes it at the end. Tests ask Output for a fresh,
 * uncreated folder path. Md4fw captures both streams and can report standard error as a terminal,
 * which turns on the progress line of extract. Status 3 marks a run that finished on a cut-short
 * dump or on a file that is no dump.
 */
#include "Md4fw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SampleDumps.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;

// Only the volume subcommands are registered here.
void RegisterCommands(CLI::App& app) {
  RegisterInfoCommand(app);
  RegisterListCommand(app);
  RegisterExtractCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// errIsTerminal is Console's third flag. The extract test sets it to see the "\rextracting"
// progress line on standard error.
Outcome Md4fw(const std::vector<std::string>& arguments, bool errIsTerminal = false) {
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      RunMd4fw(arguments, RegisterCommands, Console{out, err, errIsTerminal, false, false});
  return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes, so contents can be compared byte for byte.
  return {std::istreambuf_iterator<char>(in), {}};
}

class Md4fwTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ctest runs every case in a process of its own, side by side.
    folder_ = new fs::path(fs::path(testing::TempDir()) /
                           ("md4fw-samples-" + std::to_string(::getpid())));
    // folder_ is set here and deleted in TearDownTestSuite, so Fat, Titan and Output work only
    // between the two. Without the process id in the name, processes running side by side would
    // write and remove the same folder.
    fs::create_directories(*folder_);
    SampleDumps::WriteDump(Fat(), SampleDumps::MakeSampleFatDump());
    SampleDumps::WriteDump(Titan(), SampleDumps::MakeSampleTitanDump());
  }
  static void TearDownTestSuite() {
    // This removes the samples and every output folder the tests made beneath it.
    fs::remove_all(*folder_);
    delete folder_;
  }
  static std::string Fat() { return (*folder_ / "sample-fat.bin").string(); }
  static std::string Titan() { return (*folder_ / "sample-titan.bin").string(); }
  // A fresh output folder for the current test (not created).
  static std::string Output() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the current test and removed first, so files from an earlier run
    // never count. Tests that need several folders add suffixes and remove those themselves.
    const fs::path path = *folder_ / (std::string("out-") + test->name());
    fs::remove_all(path);
    return path.string();
  }

  static fs::path* folder_;
};
fs::path* Md4fwTest::folder_ = nullptr;

TEST_F(Md4fwTest, ListShowsEveryLineWithTheNamesOfTheSample) {
  // The sample's last entry runs into flash the sample does not hold: the list says so at its end.
  const Outcome run = Md4fw({"list", Fat()});
  // Only the last entry makes the status 3. The warning counts it once, at the end.
  ASSERT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err,
            "md4fw: warning: 1 of 739 entries cut short by the end of the dump (see list "
            "--json)\n");
  const auto lines = Lines(run.out);
  // One line per entry, 739 in all.
  ASSERT_EQ(lines.size(), 739u);
  EXPECT_EQ(lines[0], "[ 000000 - 00143000 ] - 0001-Raiz.bin");
  EXPECT_EQ(lines[2], "[ 000002 - 00143900 ] - musica_3.mid.gz");
  EXPECT_EQ(lines[36], "[ 00005E - 0015DD00 ] - 0025-Diret\xC3\xB3rio.bin");
  for (const SampleDumps::SampleEntry& entry : SampleDumps::SampleFatEntries()) {
    // Positions count from 1. Each name starts at column 24, after "[ 000000 - 00143000 ] - "
    // (2+6+3+8+5 characters).
    const std::string& line = lines[static_cast<std::size_t>(entry.position - 1)];
    // Names are stored in Windows-1252 and printed as UTF-8.
    EXPECT_EQ(line.substr(24), Windows1252ToUtf8(entry.name)) << entry.position;
  }
  EXPECT_EQ(lines.back().substr(24), "02E3-Raiz.bin");
}

TEST_F(Md4fwTest, ListAsJsonGivesTheRecordsOfBothKinds) {
  // The directory-table sample is not cut short, so its status is 0.
  const Outcome titan = Md4fw({"list", "--json", Titan()});
  ASSERT_EQ(titan.status, 0) << titan.err;
  const auto records = nlohmann::json::parse(titan.out);
  ASSERT_EQ(records.size(), 12u);
  // 15282 is 0x3BB2 and 3000 is 0xBB8, the same values the "line" field shows in hexadecimal.
  EXPECT_EQ(records[0]["offset"], 15282);
  EXPECT_EQ(records[0]["size"], 3000);
  EXPECT_EQ(records[0]["line"], "[ 00003BB2 - 000BB8 ] boot.bin");
  EXPECT_EQ(records[5]["name"], "m\xC3\xBAsica.mid");
  EXPECT_EQ(records[5]["position"], 6);

  // --json is accepted before or after the dump path.
  const Outcome fat = Md4fw({"list", Fat(), "--json"});
  ASSERT_EQ(fat.status, 3) << fat.err;
  const auto entries = nlohmann::json::parse(fat.out);
  ASSERT_EQ(entries.size(), 739u);
  // Index 149 of the array is position 150; extract --entry 150 below yields domino.bms.gz.
  EXPECT_EQ(entries[149]["name"], "domino.bms.gz");
  EXPECT_EQ(entries[149]["firstCluster"], 0x18A);
  EXPECT_EQ(entries[149]["offset"], 0x1B3900);
}

TEST_F(Md4fwTest, InfoShowsKindGeometryAndBootSector) {
  const Outcome fat = Md4fw({"info", Fat()});
  ASSERT_EQ(fat.status, 0) << fat.err;
  EXPECT_NE(fat.out.find("Kind:      allocation table\n"), std::string::npos);
  // 1792 data + 256 spare = 2048. For the directory-table sample, 1792 + 320 = 2112.
  EXPECT_NE(fat.out.find("Pages:     2048 bytes (1792 data, 256 spare)"), std::string::npos);
  EXPECT_NE(fat.out.find("Entries:   739"), std::string::npos);
  EXPECT_NE(fat.out.find("  Bytes por setor:"), std::string::npos);
  EXPECT_NE(fat.out.find("N\xC3\xBAmero de s\xC3\xA9rie do volume:"), std::string::npos);
  EXPECT_NE(fat.out.find(" 1234ABCD\n"), std::string::npos);
  EXPECT_NE(fat.out.find("FAT principal:"), std::string::npos);
  EXPECT_NE(fat.out.find(" 0x032600\n"), std::string::npos);

  const Outcome titan = Md4fw({"info", Titan()});
  ASSERT_EQ(titan.status, 0) << titan.err;
  EXPECT_NE(titan.out.find("directory table"), std::string::npos);
  EXPECT_NE(titan.out.find("2112 bytes (1792 data, 320 spare)"), std::string::npos);
  // The directory-table dump has no boot sector, so none of its fields are printed.
  EXPECT_EQ(titan.out.find("Bytes por setor"), std::string::npos);
}

TEST_F(Md4fwTest, ExtractWritesTheDirectoryTableFilesByteForByte) {
  const std::string out = Output();
  const Outcome run = Md4fw({"extract", Titan(), "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t bytes = 0;
  for (const SampleDumps::SampleEntry& entry : SampleDumps::SampleTitanEntries()) {
    bytes += entry.content.size();
  }
  // The summary counts every file and the sum of their sizes.
  EXPECT_EQ(run.out, "12 files (" + std::to_string(bytes) + " bytes) extracted into " + out + "\n");
  EXPECT_EQ(run.err, "");  // no progress: standard error is no terminal here
  for (const SampleDumps::SampleEntry& entry : SampleDumps::SampleTitanEntries()) {
    // Files are named by the UTF-8 form of each Windows-1252 name and must hold exactly the
    // sample's bytes.
    const fs::path file = fs::path(out) / Windows1252ToUtf8(entry.name);
    EXPECT_EQ(ReadFile(file), std::string(entry.content.begin(), entry.content.end()))
        << entry.name;
  }
}

TEST_F(Md4fwTest, ExtractRebuildsFoldersUnlessFlatAndTakesChosenEntries) {
  // The sample's last entry is the run of the table's tail, whose clusters after its first lie
  // in flash the sample does not hold: a run that takes it finishes with status 3 and names it.
  const std::string all = Output() + "-all";
  // Output() removes only its own path, not the suffixed ones, so each is removed here.
  fs::remove_all(all);
  // --quiet drops the summary from standard output but not the warnings on standard error.
  const Outcome whole = Md4fw({"extract", Fat(), "-o", all, "--quiet"});
  ASSERT_EQ(whole.status, 3) << whole.err;
  EXPECT_EQ(whole.err,
            "md4fw: warning: entry 739 \"02E3-Raiz.bin\" is cut short: the dump holds 1024 of its "
            "107165696 bytes\nmd4fw: 1 of 739 entries cut short by the end of the dump\n");
  EXPECT_EQ(whole.out, "");
  EXPECT_TRUE(fs::is_regular_file(fs::path(all) / "System.ini"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(all) / "Dir_605" / "x1_animation.bmp"));

  const std::string flat = Output() + "-flat";
  fs::remove_all(flat);
  // true reports standard error as a terminal. Progress lines then end with a carriage return, the
  // last one with a newline.
  const Outcome run = Md4fw({"extract", "--flat", Fat(), "-o", flat}, true);
  ASSERT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("\rextracting 739/739\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(flat) / "Dir_37"));
  // Without folders, a second file of the same name is kept apart as "tema.mid (2).gz".
  EXPECT_TRUE(fs::is_regular_file(fs::path(flat) / "tema.mid (2).gz"));

  const std::string chosen = Output() + "-chosen";
  fs::remove_all(chosen);
  // Entries are given as 150 then 25. The cut-short entry is not taken, so the status is 0.
  ASSERT_EQ(Md4fw({"extract", Fat(), "-o", chosen, "--entry", "150", "--entry", "25"}).status, 0);
  EXPECT_EQ(fs::file_size(fs::path(chosen) / "Dir_147" / "domino.bms.gz"), 9u * 1024u);
  EXPECT_TRUE(fs::is_regular_file(fs::path(chosen) / "System.ini"));
}

TEST_F(Md4fwTest, AFailureMidwayKeepsTheFilesSavedBefore) {
  const std::string out = Output();
  // A directory where vazio.dat would go makes creating that file fail.
  fs::create_directories(fs::path(out) / "vazio.dat");
  const Outcome run = Md4fw({"extract", Titan(), "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("md4fw: Cannot create file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vazio.dat"), std::string::npos);
  // leiame.txt, written before the failure, stays, while fonte.fnt, which comes after it, is never
  // written: extraction stops at the first failure.
  EXPECT_TRUE(fs::is_regular_file(fs::path(out) / "leiame.txt"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "fonte.fnt"));
}

TEST_F(Md4fwTest, ErrorsGiveAMessageAndTheirExitStatus) {
  const std::string empty = (*folder_ / "empty.bin").string();
  std::ofstream{empty};
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Status 1 is a failure while running and 2 is a usage error. Every message starts with "md4fw:
  // ", and nothing goes to standard output.
  const Case cases[] = {
      {{"list", (*folder_ / "missing.bin").string()}, 1, "No such file or directory"},
      {{"info", folder_->string()}, 1, "Is a directory"},
      {{"extract", Titan(), "-o", Output(), "--entry", "13"},
       1,
       "md4fw: entry 13 does not exist: the list of \"" + Titan() + "\" has 12 entries"},
      // Entries are named in hexadecimal in the list: --entry takes 0x as --offset does.
      {{"extract", Titan(), "-o", Output(), "--entry", "0xD"}, 1, "md4fw: entry 13 does not exist"},
      {{"extract", Titan(), "-o", Output(), "--entry", "0"}, 2, "from 1"},
      {{"extract", Titan()}, 2, "--output is required"},
      {{"list", Titan(), "--bogus"}, 2, "--bogus"},
      {{}, 2, "A subcommand is required"},
      {{"shred", Titan()}, 2, "unknown subcommand \"shred\""},
  };
  for (const Case& c : cases) {
    const Outcome run = Md4fw(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err.rfind("md4fw: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A file that is no dump is said to be none, with the reason, and lists or extracts nothing.
TEST_F(Md4fwTest, AFileThatIsNoDumpIsAWarningWithItsReason) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 noise(20);
  const auto randomBytes = [&noise](std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(noise());
    }
    return bytes;
  };
  // A plain FAT volume image: its boot sector at offset 0 (512 bytes per sector, 2 per cluster).
  std::string plain(64 * 1024, '\0');
  // Bytes 11 and 12, read low byte first, give 0x0200 = 512 bytes per sector. Byte 13 gives 2
  // sectors per cluster, and 0x55 0xAA at 510 is the FAT boot sector signature.
  plain[11] = 0x00;
  plain[12] = 0x02;
  plain[13] = 2;
  plain[510] = 0x55;
  plain[511] = static_cast<char>(0xAA);
  struct OddFile {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const OddFile files[] = {
      {"empty.bin", "", "the file is empty"},
      {"random.bin", randomBytes(5000),
       "it holds 5000 bytes, does not start with \"TITAN FILE SYSTEM\" and ends before the boot "
       "sector's place (file offset 0x02DD00)"},
      {"picture.png", "\x89PNG\r\n\x1a\n" + randomBytes(300000),
       "it does not start with \"TITAN FILE SYSTEM\" and holds no boot sector at file offset "
       "0x02DD00"},
      {"plain.img", plain, "it is a plain FAT volume image"},
  };
  for (const OddFile& file : files) {
    const std::string path = (*folder_ / file.name).string();
    std::ofstream(path, std::ios::binary) << file.bytes;
    // Every command gives the same warning and status 3. Extract also gets an output folder.
    for (const char* command : {"info", "list", "extract"}) {
      SCOPED_TRACE(std::string(command) + " " + file.name);
      std::vector<std::string> arguments = {command, path};
      if (std::string_view(command) == "extract") {
        arguments.insert(arguments.end(), {"-o", Output()});
      }
      const Outcome run = Md4fw(arguments);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(
          run.err.rfind(
              "md4fw: warning: " + path + " does not look like an MD4 dump: " + file.reason, 0),
          0u)
          << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  // Both real layouts are dumps.
  EXPECT_EQ(Md4fw({"info", Titan()}).status, 0);
  EXPECT_EQ(Md4fw({"info", Fat()}).status, 0);
}

TEST_F(Md4fwTest, HelpDescribesEverySubcommand) {
  const Outcome help = Md4fw({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text :
       {"md4fw info DUMP", "md4fw list DUMP [--json]", "--entry N", "--flat",
        "Exit status: 0 success, 1 failure", "3 finished but the dump is cut short"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const Outcome extract = Md4fw({"extract", "--help"});
  EXPECT_EQ(extract.status, 0);
  for (const char* text : {"--output", "--flat", "--entry", "--quiet", "Dir_<n>", "Exit status"}) {
    EXPECT_NE(extract.out.find(text), std::string::npos) << text;
  }
  // Every line of the help is said once.
  std::vector<std::string> lines = Lines(extract.out);
  // Blank and all-space lines are dropped. Sorting then puts any repeated line next to its twin,
  // where adjacent_find finds it.
  std::erase_if(lines, [](const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
  });
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
}

}  // namespace
