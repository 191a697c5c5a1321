// Damaged and hostile dumps through the engine and through the md4fw program itself: dumps cut
// short in each region, a directory record that claims more than the dump holds, the dump inside
// the output folder under an entry's name, control bytes in names, signals mid-write, standard
// output on a full disk. Every case asserts its outcome and that nothing is lost: each byte the
// dump holds of an entry is in that entry's file, an entry is complete exactly when the dump
// holds all of it, and the dump itself comes out unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DumpImage.h"
#include "ExtractionFolder.h"
#include "SampleDumps.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using SampleDumps::Bytes;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  SampleDumps::WriteDump(path.string(), bytes);
}

std::string Text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// ---- what extraction must leave, worked out from the samples' own layout ----

// Pages as the sample builder lays them out; the data stream counts from the file's first byte.
struct Pages {
  std::int64_t size;
  std::int64_t data;
  std::int64_t FileOffsetOf(std::int64_t streamOffset) const {
    return streamOffset / data * size + streamOffset % data;
  }
};
constexpr Pages kTitanPages{2112, 1792};
constexpr Pages kFatPages{2048, 1792};

// The data-stream offsets of the directory-table sample and of the allocation-table volume.
constexpr std::int64_t kTitanFirstFileData = 7 * 1792 + 498;
constexpr std::int64_t kTitanDirectory = 18;
constexpr std::int64_t kFatCluster0 = 91 * 1792 + 1280 + 993280;

// A file as extraction must write it, and what list --json must say of its entry.
struct ExpectedFile {
  std::string path;  // relative to the output folder, UTF-8
  Bytes bytes;
  std::int64_t available = 0;
  bool complete = false;
};

// Appends the count data bytes from streamOffset on that the dump (cut at `cut`) holds; returns
// how many there were. Past the end, a whole cluster is padded with zeros when padTo says so.
std::int64_t AppendHeld(const Bytes& dump, std::int64_t cut, Pages pages, std::int64_t streamOffset,
                        std::int64_t count, Bytes& out) {
  std::int64_t held = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t at = pages.FileOffsetOf(streamOffset + i);
    if (at >= cut) {
      break;
    }
    out.push_back(dump[static_cast<std::size_t>(at)]);
    ++held;
  }
  return held;
}

// The directory-table files: entry i's data follows the data of the entries before it; its
// record must lie whole in the dump for the entry to be complete.
std::vector<ExpectedFile> ExpectedTitanFiles(const Bytes& dump, std::int64_t cut,
                                             const nlohmann::json& list) {
  std::vector<ExpectedFile> files;
  std::int64_t stream = kTitanFirstFileData;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int64_t size = list[i]["size"];
    ExpectedFile file;
    file.available = AppendHeld(dump, cut, kTitanPages, stream, size, file.bytes);
    const std::int64_t recordEnd = kTitanPages.FileOffsetOf(kTitanDirectory + 32 * (i + 1) - 1);
    file.complete = file.available == size && recordEnd < cut;
    files.push_back(file);
    stream += size;
  }
  return files;
}

// The allocation-table files: the sample stores each file in consecutive clusters; every
// cluster up to the first that starts past the end is written whole (zeros where the dump ends).
// The last entry, the tail of the table, runs into clusters the sample does not hold at all.
std::vector<ExpectedFile> ExpectedFatFiles(const Bytes& dump, std::int64_t cut,
                                           const nlohmann::json& list) {
  std::map<std::uint32_t, std::uint32_t> clusterCounts = {{0, 1}, {1, 1}};
  std::uint32_t next = 2;
  for (const SampleDumps::SampleEntry& entry : SampleDumps::SampleFatEntries()) {
    const auto count =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, (entry.content.size() + 1023) / 1024));
    clusterCounts[next] = count;
    next += count;
  }
  const std::uint32_t tail = next;
  clusterCounts[tail] = 1;

  std::vector<ExpectedFile> files;
  for (const auto& record : list) {
    const std::uint32_t first = record["firstCluster"];
    const std::uint32_t count = clusterCounts.at(first);
    ExpectedFile file;
    for (std::uint32_t cluster = first; cluster < first + count; ++cluster) {
      const std::int64_t stream = kFatCluster0 + std::int64_t{cluster} * 1024;
      if (kFatPages.FileOffsetOf(stream) > cut) {
        break;
      }
      file.available += AppendHeld(dump, cut, kFatPages, stream, 1024, file.bytes);
      file.bytes.resize((cluster - first + 1) * 1024u, 0);
    }
    if (record["name"] == "domino.bms.gz") {
      file.bytes.resize(std::max<std::size_t>(file.bytes.size(), 8264), 0);
      file.bytes[8263] = 0x92;
    }
    file.complete = file.available == std::int64_t{count} * 1024 && first != tail;
    files.push_back(file);
  }
  return files;
}

// ---- the table ----

struct DamagedCase {
  std::string name;
  bool titan;                          // the directory-table sample, else the allocation-table one
  std::int64_t cut;                    // the dump's size; -1 keeps it whole
  std::function<void(Bytes&)> damage;  // changes to the dump's bytes, if any
  std::string dumpInOutput;            // the dump lies in the output folder under this name
  bool hardLinked = false;             // ... as a hard link to the dump kept elsewhere
  int status;
  std::vector<std::string> err;  // lines standard error must hold
};

// The sample titan dump's record of entry (0-based) `index` gets `size`.
std::function<void(Bytes&)> RecordSize(std::size_t index, std::uint32_t size) {
  return [index, size](Bytes& dump) {
    const auto at = static_cast<std::size_t>(kTitanDirectory + 32 * index + 28);
    for (int i = 0; i < 4; ++i) {
      dump[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
  };
}

// The directory-table sample with names full of control characters.
Bytes HostileNamesDump() {
  SampleDumps::DirectoryTableImageBuilder builder;
  const Bytes content = SampleDumps::MakeText("contents");
  for (const char* name : {"\x1b]0;owned\x07", "bell\x07.txt", "cr\rlf\n.txt", "del\x7f.bin",
                           "c1\x81\x8d\x8f\x90\x9d.bin", "esc\x1b[2J.txt"}) {
    builder.AddFile(name, content);
  }
  return builder.Build();
}

class DamagedDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("md4-damaged-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// Runs one case through md4fw (list --json, extract, info) and through the engine.
void RunCase(const DamagedCase& c, const fs::path& root) {
  SCOPED_TRACE(c.name);
  Bytes whole = c.titan ? SampleDumps::MakeSampleTitanDump() : SampleDumps::MakeSampleFatDump();
  if (c.damage) {
    c.damage(whole);
  }
  Bytes dump = whole;
  if (c.cut >= 0) {
    dump.resize(static_cast<std::size_t>(c.cut));
  }
  const fs::path out = root / c.name;
  fs::create_directories(out);
  fs::path dumpPath = root / (c.name + ".bin");
  if (!c.dumpInOutput.empty()) {
    if (c.hardLinked) {
      WriteFile(dumpPath, dump);
      fs::create_hard_link(dumpPath, out / c.dumpInOutput);
    } else {
      dumpPath = out / c.dumpInOutput;
      WriteFile(dumpPath, dump);
    }
  } else {
    WriteFile(dumpPath, dump);
  }

  const ChildRun list = RunMd4fwProgram({"list", "--json", dumpPath.string()});
  const nlohmann::json records = nlohmann::json::parse(list.out);
  // The list ends with status 3 when it holds entries cut short, and only then.
  const bool anyCut = std::any_of(records.begin(), records.end(), [](const nlohmann::json& record) {
    return !record["complete"].get<bool>();
  });
  ASSERT_TRUE(ExitedWith(list.waitStatus, anyCut ? 3 : 0)) << Describe(list.waitStatus) << list.err;
  const std::int64_t cut = static_cast<std::int64_t>(dump.size());
  std::vector<ExpectedFile> expected =
      c.titan ? ExpectedTitanFiles(whole, cut, records) : ExpectedFatFiles(whole, cut, records);

  // Where each file goes: its cleaned name, numbered when taken (by an earlier entry, or by the
  // dump itself).
  std::set<std::string> taken = {c.dumpInOutput};
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string clean =
        CleanEntryName(Utf8ToWindows1252(records[i]["name"].get<std::string>()));
    int copy = 1;
    while (taken.contains(NumberedName(clean, copy))) {
      ++copy;
    }
    expected[i].path = NumberedName(clean, copy);
    taken.insert(expected[i].path);
  }

  const ChildRun run =
      RunMd4fwProgram({"extract", "--flat", dumpPath.string(), "-o", out.string()});
  EXPECT_TRUE(ExitedWith(run.waitStatus, c.status)) << Describe(run.waitStatus) << "\n" << run.err;
  for (const std::string& line : c.err) {
    EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\nnot in\n" << run.err;
  }

  DumpImage image;
  image.Open(dumpPath.string());
  ASSERT_EQ(image.Entries().size(), records.size());
  std::size_t incomplete = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedFile& file = expected[i];
    SCOPED_TRACE(file.path);
    EXPECT_EQ(records[i].value("complete", !file.complete), file.complete);
    EXPECT_EQ(records[i].value("available", std::int64_t{-1}), file.available);
    const EntryExtent extent = image.MeasureEntry(i);
    EXPECT_EQ(extent.Complete(), file.complete);
    EXPECT_EQ(extent.available, file.available);
    EXPECT_TRUE(ReadFile(out / file.path) == Text(file.bytes));
    incomplete += file.complete ? 0 : 1;
  }
  EXPECT_EQ(CountOf(run.err, "md4fw: warning: entry "), incomplete);
  if (incomplete > 0) {
    EXPECT_NE(run.err.find("md4fw: " + std::to_string(incomplete) + " of " +
                           std::to_string(records.size()) + " entries cut short"),
              std::string::npos)
        << run.err;
  }
  // Nothing but the files (and the dump where it was put) lies in the output folder.
  std::size_t items = 0;
  for (const auto& item : fs::directory_iterator(out)) {
    EXPECT_NE(item.path().filename().string().front(), '.') << item.path();
    ++items;
  }
  EXPECT_EQ(items, expected.size() + (c.dumpInOutput.empty() ? 0 : 1));
  EXPECT_TRUE(ReadFile(dumpPath) == Text(dump)) << "the dump changed";
  if (c.hardLinked) {
    EXPECT_TRUE(fs::equivalent(dumpPath, out / c.dumpInOutput));
  }

  // info tells of a dump shorter than its geometry needs exactly when extract warns of it.
  const ChildRun info = RunMd4fwProgram({"info", dumpPath.string()});
  EXPECT_TRUE(ExitedWith(info.waitStatus, 0)) << info.err;
  EXPECT_EQ(CountOf(info.out, "\nCut short: the dump ends "),
            CountOf(run.err, "md4fw: warning: the dump ends "));
}

TEST_F(DamagedDumpTest, EveryCaseEndsSoundlyAndLosesNothing) {
  const DamagedCase cases[] = {
      {"titan-whole", true, -1, {}, "", false, 0, {}},
      {"titan-cut-in-directory",
       true,
       18 + 32 * 8 + 30,
       {},
       "",
       false,
       3,
       {"md4fw: warning: the dump ends before the data area (file offsets 0x003BB2 to 0x0087D7)",
        "md4fw: warning: entry 9 \"sons.wav\" is cut short: the dump ends inside its directory "
        "record (0 bytes of it are there)",
        "md4fw: 8 of 9 entries cut short by the end of the dump"}},  // vazio.dat holds nothing
      {"titan-cut-after-an-entry",
       true,
       18602,
       {},
       "",
       false,
       3,
       {"md4fw: warning: entry 2 \"menu.bmp\" is cut short: the dump holds 0 of its 3654 bytes",
        "md4fw: 10 of 12 entries cut short by the end of the dump"}},
      {"titan-cut-in-file-data",
       true,
       20000,
       {},
       "",
       false,
       3,
       {"md4fw: warning: the dump ends inside the data area (file offsets 0x003BB2 to 0x00A504)",
        "md4fw: warning: entry 2 \"menu.bmp\" is cut short: the dump holds 1078 of its 3654 bytes",
        "md4fw: warning: entry 12 \"fim.txt\" is cut short: the dump holds 0 of its 5 bytes"}},
      {"titan-record-claims-too-much",
       true,
       -1,
       RecordSize(11, 0x7FFFFFFF),
       "",
       false,
       3,
       {"md4fw: 1 of 12 entries cut short by the end of the dump"}},
      {"fat-cut-before-the-table",
       false,
       200000,
       {},
       "",
       false,
       3,
       {"md4fw: warning: the dump ends before the allocation table (file offsets 0x032600 to "
        "0x0BAAFF)"}},
      {"fat-cut-in-the-table",
       false,
       300000,
       {},
       "",
       false,
       3,
       {"md4fw: warning: the dump ends inside the allocation table (file offsets 0x032600 to "
        "0x0BAAFF)",
        "md4fw: warning: the dump ends before the data area (file offsets 0x143000 to 0x388EFF)",
        "md4fw: 739 of 739 entries cut short by the end of the dump"}},
      {"fat-cut-in-file-data",
       false,
       2000000,
       {},
       "",
       false,
       3,
       {"md4fw: warning: the dump ends inside the data area (file offsets 0x143000 to 0x388EFF)"}},
      {"dump-in-output-under-an-entry-name",
       true,
       -1,
       {},
       "leiame.txt",
       false,
       0,
       {"md4fw: note: entry 3 \"leiame.txt\" saved as \"" +
        (folder_ / "dump-in-output-under-an-entry-name").string() +
        "/leiame (2).txt\": its own name is the dump being read, which was kept"}},
      {"dump-linked-into-output-under-an-entry-name",
       true,
       -1,
       {},
       "boot.bin",
       true,
       0,
       {"md4fw: note: entry 1 \"boot.bin\" saved as \"" +
        (folder_ / "dump-linked-into-output-under-an-entry-name").string() +
        "/boot (2).bin\": its own name is the dump being read, which was kept"}},
  };
  for (const DamagedCase& c : cases) {
    RunCase(c, folder_);
  }
}

// The names of the hostile-name dump as a terminal shows them and as files on disk.
const std::vector<std::string> kShownNames = {"?]0;owned?", "bell?.txt",   "cr?lf?.txt",
                                              "del?.bin",   "c1?????.bin", "esc?[2J.txt"};
const std::vector<std::string> kFileNames = {"_]0;owned_", "bell_.txt",   "cr_lf_.txt",
                                             "del_.bin",   "c1_____.bin", "esc_[2J.txt"};

bool HasControlBytes(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 =
        byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1) {
      return true;
    }
  }
  return false;
}

TEST_F(DamagedDumpTest, ControlCharactersOfNamesNeverReachATerminalNorAFileName) {
  const fs::path dump = folder_ / "hostile-names.bin";
  WriteFile(dump, HostileNamesDump());

  // Piped, the lines are the window's text exactly, as scripts rely on.
  const ChildRun piped = RunMd4fwProgram({"list", dump.string()});
  ASSERT_TRUE(ExitedWith(piped.waitStatus, 0)) << piped.err;
  const ChildRun json = RunMd4fwProgram({"list", "--json", dump.string()});
  const nlohmann::json records = nlohmann::json::parse(json.out);
  std::string lines;
  for (const auto& record : records) {
    lines += record["line"].get<std::string>() + "\n";
  }
  EXPECT_EQ(piped.out, lines);
  EXPECT_NE(piped.out.find("\x1b]0;owned\x07"), std::string::npos);

  // On a terminal every control character shows as '?', in the list and in its JSON alike.
  const ChildRun shown = RunMd4fwOnTerminal({"list", dump.string()});
  ASSERT_TRUE(ExitedWith(shown.waitStatus, 0)) << shown.err;
  EXPECT_FALSE(HasControlBytes(shown.out)) << shown.out;
  std::string expected;
  for (std::size_t i = 0; i < records.size(); ++i) {
    expected += records[i]["line"].get<std::string>().substr(0, 22) + kShownNames[i] + "\n";
  }
  EXPECT_EQ(shown.out, expected);
  const ChildRun shownJson = RunMd4fwOnTerminal({"list", "--json", dump.string()});
  EXPECT_FALSE(HasControlBytes(shownJson.out)) << shownJson.out;
  EXPECT_EQ(nlohmann::json::parse(shownJson.out), records);

  // In file names every control character becomes '_'.
  const fs::path out = folder_ / "hostile-names";
  const ChildRun run = RunMd4fwProgram({"extract", dump.string(), "-o", out.string()});
  EXPECT_TRUE(ExitedWith(run.waitStatus, 0)) << run.err;
  for (const std::string& name : kFileNames) {
    EXPECT_EQ(ReadFile(out / name), "contents") << name;
  }
}

struct Interruption {
  int signal;
  const char* name;
};

// Runs md4fw until it is caught writing into out (a name there besides those in `done`, once all
// of `done` stand there whole), then sends it the signal, which must end it. Returns what it
// wrote on standard error.
std::string Interrupt(const std::vector<std::string>& arguments, const fs::path& out,
                      const std::set<std::string>& done, const Interruption& interruption) {
  std::FILE* errFile = std::tmpfile();
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t child = StartMd4fw(arguments, nothing, ::fileno(errFile));
  ::close(nothing);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  int status = 0;
  bool ended = false;
  while (!writing && !ended && std::chrono::steady_clock::now() < deadline) {
    std::size_t doneSeen = 0;
    bool other = false;
    for (const auto& item : fs::directory_iterator(out)) {
      const bool isDone = done.contains(item.path().filename().string());
      doneSeen += isDone ? 1 : 0;
      other = other || !isDone;
    }
    // A file stands under its real name only once it is whole, so when every name of `done`
    // is there, anything else is the next file being written.
    writing = doneSeen == done.size() && other;
    ended = ::waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_TRUE(writing && !ended) << "md4fw was not caught writing";
  if (!ended) {
    ::kill(child, interruption.signal);
    status = WaitFor(child);
  }

  std::fseek(errFile, 0, SEEK_SET);
  std::string err(4096, '\0');
  err.resize(std::fread(err.data(), 1, err.size(), errFile));
  std::fclose(errFile);
  EXPECT_TRUE(ExitedWith(status, 128 + interruption.signal)) << Describe(status);
  EXPECT_NE(err.find(std::string("md4fw: interrupted by ") + interruption.name), std::string::npos)
      << err;
  return err;
}

// An allocation-table dump whose boot sector gives a volume of 128 MiB; the file is sparse
// beyond the sample's tables, so it costs little room.
fs::path LargeVolumeDump(const fs::path& folder) {
  constexpr std::uint32_t kSectors = (128u << 20) / 512;
  Bytes dump = SampleDumps::AllocationTableImageBuilder().Build();
  for (int i = 0; i < 4; ++i) {
    dump[static_cast<std::size_t>(SampleDumps::kBootSectorOffset + 32 + i)] =
        static_cast<std::uint8_t>(kSectors >> (8 * i));
  }
  const fs::path path = folder / "large-volume.bin";
  WriteFile(path, dump);
  fs::resize_file(
      path, SampleDumps::kBootSectorOffset + (std::uint64_t{kSectors} * 512) / 1792 * 2048 + 4096);
  return path;
}

// A dump of a small file, two large ones and another small one: extraction spends long enough
// inside the large files for a signal to arrive mid-write. The image of a large volume likewise.
TEST_F(DamagedDumpTest, ASignalMidWriteLeavesNoPartialFileUnderARealName) {
  const Bytes small = SampleDumps::MakeText("written first");
  const Bytes large = SampleDumps::MakeOther(24 << 20, 7);
  const fs::path dump = folder_ / "large-files.bin";
  {
    SampleDumps::DirectoryTableImageBuilder builder;
    builder.AddFile("a.txt", small);
    builder.AddFile("large1.bin", large);
    builder.AddFile("large2.bin", large);
    builder.AddFile("z.txt", small);
    WriteFile(dump, builder.Build());
  }
  const fs::path volumeDump = LargeVolumeDump(folder_);
  for (const Interruption& interruption :
       {Interruption{SIGINT, "SIGINT"}, Interruption{SIGTERM, "SIGTERM"},
        Interruption{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(interruption.name);
    const fs::path out = folder_ / interruption.name;
    fs::create_directories(out);
    Interrupt({"extract", dump.string(), "-o", out.string()}, out, {"a.txt"}, interruption);
    // The file completed before stays; whatever else stands under a real name is whole.
    EXPECT_EQ(ReadFile(out / "a.txt"), Text(small));
    for (const auto& item : fs::directory_iterator(out)) {
      const std::string name = item.path().filename().string();
      EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
      if (name.starts_with("large")) {
        EXPECT_EQ(fs::file_size(item.path()), large.size()) << name << " is partly written";
      }
    }

    // An image is one file: nothing of it is left, under its name or a temporary one.
    const fs::path imageOut = folder_ / (std::string(interruption.name) + "-image");
    fs::create_directories(imageOut);
    const std::string err =
        Interrupt({"image", volumeDump.string(), "-o", (imageOut / "volume.img").string()},
                  imageOut, {}, interruption);
    EXPECT_NE(err.find("; the file being written was removed"), std::string::npos) << err;
    for (const auto& item : fs::directory_iterator(imageOut)) {
      ADD_FAILURE() << "left behind: " << item.path().filename();
    }
  }
}

TEST_F(DamagedDumpTest, StandardOutputErrorsAreErrorsAndAClosedPipeEndsQuietly) {
  const fs::path titan = folder_ / "sample-titan.bin";
  const fs::path fat = folder_ / "sample-fat.bin";
  WriteFile(titan, SampleDumps::MakeSampleTitanDump());
  WriteFile(fat, SampleDumps::MakeSampleFatDump());
  const fs::path out = folder_ / "full";
  const std::vector<std::vector<std::string>> commands = {
      {"list", titan.string()},
      {"list", "--json", titan.string()},
      {"info", fat.string()},
      {"disasm", titan.string(), "--cpu", "z80", "--count", "50"},
      {"extract", titan.string(), "-o", out.string()},
      {"image", fat.string(), "-o", "-"},
  };
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    std::FILE* errFile = std::tmpfile();
    const int status = WaitFor(StartMd4fw(command, full, ::fileno(errFile)));
    std::fseek(errFile, 0, SEEK_SET);
    std::string err(4096, '\0');
    err.resize(std::fread(err.data(), 1, err.size(), errFile));
    std::fclose(errFile);
    EXPECT_TRUE(ExitedWith(status, 1)) << Describe(status);
    EXPECT_EQ(err, "md4fw: cannot write standard output: No space left on device\n");
  }
  ::close(full);
  // The files of the extraction are whole all the same.
  for (const SampleDumps::SampleEntry& entry : SampleDumps::SampleTitanEntries()) {
    EXPECT_EQ(ReadFile(out / Windows1252ToUtf8(entry.name)), Text(entry.content));
  }

  // A reader that has gone away (md4fw list DUMP | head) is no error worth a word.
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ::close(pipe[0]);
  std::FILE* errFile = std::tmpfile();
  const int status = WaitFor(StartMd4fw({"list", fat.string()}, pipe[1], ::fileno(errFile)));
  ::close(pipe[1]);
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) || ExitedWith(status, 141))
      << Describe(status);
  std::fseek(errFile, 0, SEEK_END);
  EXPECT_EQ(std::ftell(errFile), 0);
  std::fclose(errFile);
}

}  // namespace
