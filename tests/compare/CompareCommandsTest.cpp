// md4fw diff, hash and verify on dumps built in code: the sample allocation-table dump, flipped
// byte by byte, and directory-table dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Datafile.h"
#include "DumpImage.h"
#include "IndependentDigests.h"
#include "Md4fw.h"
#include "SampleDumps.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Registers the five commands these tests run; extract and image are here only because the hash
// test uses them to write the files whose digests it checks.
void RegisterCommands(CLI::App& app) {
  RegisterDiffCommand(app);
  RegisterHashCommand(app);
  RegisterVerifyCommand(app);
  RegisterExtractCommand(app);
  RegisterImageCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs md4fw in this process with both output streams caught in strings, so each test can check
// the exit status, standard output and standard error without a terminal.
Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunMd4fw(arguments, RegisterCommands, Console{out, err, false, false});
  return {status, out.str(), err.str()};
}

// Reads the whole file as binary; if the file cannot be opened, the stream buffer gives end of
// input at once and the result is an empty vector.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Copies the characters as bytes, with no terminating zero, so Text("aaa") is three bytes long.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A data byte of the entry past the first 64, which name it: a flip there changes its bytes,
// not its name.
std::int64_t PastTheName(const DumpEntry& entry) {
  // The 200 bytes are counted through PageGeometry rather than added to the offset, so the page
  // layout decides which file offset holds that data byte.
  return PageGeometry{}.AdvanceFileOffset(entry.fileOffset, 200);
}

// CRC32 in the text form the JSON report uses, so it can be compared with oldCrc32 and newCrc32
// directly.
std::string Crc32(const Bytes& bytes) {
  return ExpectedDigestsOf(bytes).crc32;
}

// The fixture builds the sample dump once per suite and keeps it, with a scratch folder for this
// process, in static pointers; each test writes the dump files it needs into that folder by name.
class CompareCommands : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ctest runs every case in a process of its own, side by side.
    folder_ =
        new fs::path(fs::path(testing::TempDir()) / ("md4-compare-" + std::to_string(::getpid())));
    fs::create_directories(*folder_);
    // Tests copy *sample_ before flipping bytes, so the shared sample stays as built for every
    // later case.
    sample_ = new Bytes(SampleDumps::MakeSampleFatDump());
  }
  // Removes the folder with every dump and output written into it, then frees both objects.
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
    delete sample_;
  }

  // Writes the bytes as a dump through SampleDumps::WriteDump and returns the path, ready to pass
  // to md4fw.
  static std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (*folder_ / name).string();
    SampleDumps::WriteDump(path, bytes);
    return path;
  }
  // Names a file in the folder without writing it, either for an output md4fw makes or for a dump
  // written earlier, as the text diff does with a.bin and b.bin.
  static std::string Path(const std::string& name) { return (*folder_ / name).string(); }

  // The sample with its entry at list position `position` (and the entry's list text), for
  // flipping bytes of it.
  static const DumpEntry& SampleEntry(int position) {
    // Opened once, on the first call, from a freshly written sample.bin, and never deleted, so the
    // references SampleEntry returns stay valid for the rest of the process.
    static DumpImage* image = [] {
      auto* opened = new DumpImage;
      opened->Open(Write("sample.bin", *sample_));
      return opened;
    }();
    // Positions count from 1, as md4fw lists them: position 10 reads Entries()[9]. The position
    // must lie between 1 and the entry count.
    return image->Entries()[static_cast<std::size_t>(position - 1)];
  }
  // Builds the label the diff reports use for an entry: its position, one space, then its name
  // converted from Windows-1252 to UTF-8, for example "10 " followed by the tenth entry's name.
  static std::string SampleLabel(int position) {
    return std::to_string(position) + ' ' + Windows1252ToUtf8(SampleEntry(position).name);
  }

  // Created in SetUpTestSuite and freed in TearDownTestSuite.
  static fs::path* folder_;
  static Bytes* sample_;
};

fs::path* CompareCommands::folder_ = nullptr;
Bytes* CompareCommands::sample_ = nullptr;

// ---- diff ----

TEST_F(CompareCommands, ADumpIsTheSameAsItself) {
  const std::string dump = Write("same.bin", *sample_);
  // With the same path on both sides, all 739 sample entries come out unchanged, no page differs
  // and the status is ExitSame.
  const Outcome run = Md4fw({"diff", dump, dump, "--json"});
  ASSERT_EQ(run.status, ExitSame) << run.err;
  const Json result = Json::parse(run.out);
  EXPECT_TRUE(result["same"]);
  EXPECT_TRUE(result["files"].empty());
  EXPECT_EQ(result["unchanged"], 739);
  EXPECT_EQ(result["matchedBy"], "listPositionAndName");
  EXPECT_EQ(result["raw"]["pages"], 0);
}

// Flipped spare bytes change no file: they show as spare bytes of their pages only.
TEST_F(CompareCommands, FlippedSpareBytesShowAsSpareOnly) {
  Bytes flipped = *sample_;
  // Rounds the tenth entry's offset down to the start of its 2048-byte page: an offset of 5000
  // gives 2 × 2048 = 4096.
  const std::int64_t page = SampleEntry(10).fileOffset / 2048 * 2048;
  // Offsets 1792 and 2047 both fall in the part of the page the diff counts as spare bytes, so
  // this page gets two spare differences; the flip at 1800 three pages on adds a second page with
  // one more.
  flipped[static_cast<std::size_t>(page + 1792)] ^= 0x01;
  flipped[static_cast<std::size_t>(page + 2047)] ^= 0x80;
  flipped[static_cast<std::size_t>(page + 2048 * 3 + 1800)] ^= 0xFF;
  const Outcome run =
      Md4fw({"diff", Write("a.bin", *sample_), Write("b.bin", flipped), "--json", "--pages"});
  ASSERT_EQ(run.status, ExitDifferent) << run.err;
  const Json result = Json::parse(run.out);
  EXPECT_FALSE(result["same"]);
  EXPECT_TRUE(result["files"].empty());
  EXPECT_EQ(result["unchanged"], 739);
  // Two pages and three spare bytes differ while no file changes: unchanged stays 739, files stays
  // empty, and still the status is ExitDifferent.
  EXPECT_EQ(result["raw"]["pages"], 2);
  EXPECT_EQ(result["raw"]["dataBytes"], 0);
  EXPECT_EQ(result["raw"]["spareBytes"], 3);
  ASSERT_EQ(result["pages"].size(), 2u);
  EXPECT_EQ(result["pages"][0]["offset"], page);
  EXPECT_EQ(result["pages"][0]["dataBytes"], 0);
  EXPECT_EQ(result["pages"][0]["spareBytes"], 2);
  EXPECT_EQ(result["pages"][1]["offset"], page + 2048 * 3);
  // The page's data run belongs to the entry (and whatever shares the page with it).
  const auto owners = result["pages"][0]["owners"].get<std::vector<std::string>>();
  EXPECT_NE(std::find(owners.begin(), owners.end(), SampleLabel(10)), owners.end());
  EXPECT_FALSE(result["pages"][0].contains("newOwners"));
}

// A flipped data byte changes its entry, and the page names it as the owner.
TEST_F(CompareCommands, AFlippedDataByteChangesItsEntry) {
  Bytes flipped = *sample_;
  const DumpEntry& entry = SampleEntry(10);
  // Flips one bit of a data byte past the entry's name, so the entry keeps its name and its size
  // and only its content changes.
  flipped[static_cast<std::size_t>(PastTheName(entry))] ^= 0x10;
  const Outcome run =
      Md4fw({"diff", Write("a.bin", *sample_), Write("b.bin", flipped), "--json", "--pages"});
  ASSERT_EQ(run.status, ExitDifferent) << run.err;
  const Json result = Json::parse(run.out);
  // Only entry 10 changes. Its size stays the same, its CRC32 differs, 738 entries stay unchanged,
  // and the one differing page has one data byte and names entry 10 as its only owner.
  ASSERT_EQ(result["files"].size(), 1u);
  const Json& file = result["files"][0];
  EXPECT_EQ(file["change"], "changed");
  EXPECT_EQ(file["name"], SampleLabel(10));
  EXPECT_EQ(file["oldSize"], file["newSize"]);
  EXPECT_NE(file["oldCrc32"], file["newCrc32"]);
  EXPECT_EQ(result["unchanged"], 738);
  EXPECT_EQ(result["raw"]["dataBytes"], 1);
  EXPECT_EQ(result["raw"]["spareBytes"], 0);
  EXPECT_EQ(result["pages"][0]["owners"], Json::array({SampleLabel(10)}));

  // The same two dumps without --json: the text report gives each change as its kind, two spaces,
  // the label and two more spaces, and ends the page part with a summary line.
  const Outcome text = Md4fw({"diff", Path("a.bin"), Path("b.bin"), "--pages"});
  EXPECT_EQ(text.status, ExitDifferent);
  EXPECT_NE(text.out.find("changed  " + SampleLabel(10) + "  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Pages differing: 1 (data bytes 1, spare bytes 0)"), std::string::npos);
}

// Directory-table dumps meet by record name; the second record of a name meets the second.
TEST_F(CompareCommands, DirectoryTableDumpsMeetByRecordName) {
  const Bytes boot(3000, 0x11);
  const Bytes data = Text(std::string(5000, 'd'));
  Bytes changedData = data;
  // One byte is replaced, so data.bin keeps its 5000 bytes and only its CRC32 differs.
  changedData[4321] = 'X';
  const Bytes old = Text("old file\n");
  const Bytes added = Text("a new file, longer\n");
  const Bytes twin1 = Text("first twin");
  const Bytes twin2 = Text("second twin");
  const Bytes twin2Grown = Text("second twin, grown");

  // Dump a has two records named twin.bin. In b the first twin.bin moves ahead of data.bin, and
  // the second keeps its name but grows.
  SampleDumps::DirectoryTableImageBuilder a;
  a.AddFile("boot.bin", boot);
  a.AddFile("data.bin", data);
  a.AddFile("old.txt", old);
  a.AddFile("twin.bin", twin1);
  a.AddFile("twin.bin", twin2);
  SampleDumps::DirectoryTableImageBuilder b;
  b.AddFile("boot.bin", boot);
  b.AddFile("twin.bin", twin1);
  b.AddFile("data.bin", changedData);
  b.AddFile("new.txt", added);
  b.AddFile("twin.bin", twin2Grown);

  const Outcome run =
      Md4fw({"diff", Write("titan-a.bin", a.Build()), Write("titan-b.bin", b.Build()), "--json"});
  ASSERT_EQ(run.status, ExitDifferent) << run.err;
  const Json result = Json::parse(run.out);
  // Records are matched by name, not by list position: boot.bin and the first twin.bin match in
  // spite of the moved order, which gives 2 unchanged, and the second twin.bin is paired with the
  // second.
  EXPECT_EQ(result["matchedBy"], "recordName");
  EXPECT_EQ(result["unchanged"], 2);
  // In this case the expected list holds the changes and removals in dump a's order, then the
  // addition. Removed records carry only old fields and added records only new fields.
  const Json expected = Json::array({{{"change", "changed"},
                                      {"name", "data.bin"},
                                      {"oldSize", 5000},
                                      {"oldCrc32", Crc32(data)},
                                      {"newSize", 5000},
                                      {"newCrc32", Crc32(changedData)}},
                                     {{"change", "removed"},
                                      {"name", "old.txt"},
                                      {"oldSize", old.size()},
                                      {"oldCrc32", Crc32(old)}},
                                     {{"change", "changed"},
                                      {"name", "twin.bin"},
                                      {"oldSize", twin2.size()},
                                      {"oldCrc32", Crc32(twin2)},
                                      {"newSize", twin2Grown.size()},
                                      {"newCrc32", Crc32(twin2Grown)}},
                                     {{"change", "added"},
                                      {"name", "new.txt"},
                                      {"newSize", added.size()},
                                      {"newCrc32", Crc32(added)}}});
  EXPECT_EQ(result["files"], expected) << result["files"].dump(1);
}

// A second dump that does not exist, or only one dump given, ends with ExitTrouble; the error
// names the path it could not open.
TEST_F(CompareCommands, TroubleIsStatusTwo) {
  const std::string dump = Write("trouble.bin", *sample_);
  const Outcome missing = Md4fw({"diff", dump, Path("no such dump.bin")});
  EXPECT_EQ(missing.status, ExitTrouble);
  EXPECT_NE(missing.err.find("no such dump.bin"), std::string::npos) << missing.err;
  EXPECT_EQ(Md4fw({"diff", dump}).status, ExitTrouble);
}

// ---- hash and verify ----

// The whole dump, its volume image (as md4fw image writes it) and every entry (as md4fw
// extract writes it) against zlib and libcrypto.
TEST_F(CompareCommands, HashGivesWhatAnIndependentComputationGives) {
  const std::string dump = Write("hash.bin", *sample_);
  const Outcome run = Md4fw({"hash", dump, "--json"});
  ASSERT_EQ(run.status, ExitSuccess) << run.err;
  const Json result = Json::parse(run.out);
  // Compares size and the four digests of one JSON object with the values IndependentDigests
  // computes on its own.
  const auto same = [](const Json& json, const ExpectedDigests& expected) {
    EXPECT_EQ(json["size"], expected.size);
    EXPECT_EQ(json["crc32"], expected.crc32);
    EXPECT_EQ(json["md5"], expected.md5);
    EXPECT_EQ(json["sha1"], expected.sha1);
    EXPECT_EQ(json["sha256"], expected.sha256);
  };
  same(result["dump"], ExpectedDigestsOf(*sample_));
  EXPECT_EQ(result["dump"]["name"], "hash.bin");

  // The volume image md4fw image writes must have the digests hash reports under volumeImage.
  ASSERT_EQ(Md4fw({"image", dump, "-o", Path("hash.img"), "--quiet"}).status, ExitSuccess);
  same(result["volumeImage"], ExpectedDigestsOf(ReadFile(Path("hash.img"))));

  const fs::path extracted = Path("hash-extracted");
  fs::create_directories(extracted);
  // The status is not checked; the loop below checks instead that each file hash names was
  // written.
  Md4fw({"extract", dump, "-o", extracted.string(), "--quiet"});  // 3: the sample is cut short
  ASSERT_EQ(result["files"].size(), 739u);
  for (const Json& file : result["files"]) {
    // Each name hash reports is used as a path under the extraction folder, so hash and extract
    // must name the entries alike.
    const fs::path path = extracted / file["name"].get<std::string>();
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    same(file, ExpectedDigestsOf(ReadFile(path)));
  }
  // The tenth file in the list, at index 9, reports position 10.
  EXPECT_EQ(result["files"][9]["position"], 10);

  const Outcome titan =
      Md4fw({"hash", Write("titan.bin", SampleDumps::MakeSampleTitanDump()), "--json"});
  ASSERT_EQ(titan.status, ExitSuccess) << titan.err;
  // The dump from MakeSampleTitanDump gives volumeImage as null, and --dat together with --json is
  // refused as a usage error.
  EXPECT_TRUE(Json::parse(titan.out)["volumeImage"].is_null());
  EXPECT_EQ(Md4fw({"hash", dump, "--dat", "--json"}).status, ExitUsage);
}

TEST_F(CompareCommands, ADatOfTheDumpVerifiesAndAFlippedByteIsReported) {
  const std::string dump = Write("fw.bin", *sample_);
  // hash --dat writes the DAT to standard output. It reads back as one game named after the dump
  // without its extension ("fw" from fw.bin), with one rom for each of the 739 entries.
  const Outcome hash = Md4fw({"hash", dump, "--dat"});
  ASSERT_EQ(hash.status, ExitSuccess) << hash.err;
  const Datafile dat = ParseDatafile(hash.out);
  EXPECT_EQ(dat.header.author, "md4fw");
  ASSERT_EQ(dat.games.size(), 1u);
  EXPECT_EQ(dat.games[0].name, "fw");
  EXPECT_EQ(dat.games[0].roms.size(), 739u);
  const std::string datPath = Path("fw.dat");
  std::ofstream(datPath) << hash.out;

  const Outcome same = Md4fw({"verify", dump, "--dat", datPath});
  EXPECT_EQ(same.status, ExitSuccess) << same.out << same.err;
  EXPECT_NE(same.out.find("739 ok, 0 changed, 0 missing, 0 not named by the DAT"),
            std::string::npos)
      << same.out;

  Bytes flipped = *sample_;
  // One bit past the name of entry 10 is flipped. verify ends with ExitCutShort and reports the
  // tenth rom as changed; the size matches, so only crc, md5 and sha1 are listed.
  flipped[static_cast<std::size_t>(PastTheName(SampleEntry(10)))] ^= 0x01;
  const Outcome changed = Md4fw({"verify", Write("fw-flipped.bin", flipped), "--dat", datPath});
  EXPECT_EQ(changed.status, ExitCutShort);
  const std::string& name = dat.games[0].roms[9].name;
  EXPECT_NE(changed.out.find("changed  " + name + "  (crc, md5, sha1 differ)\n"), std::string::npos)
      << changed.out;
  EXPECT_NE(changed.out.find("738 ok, 1 changed, 0 missing, 0 not named"), std::string::npos);
}

TEST_F(CompareCommands, VerifyNamesMissingAndUnnamedFiles) {
  SampleDumps::DirectoryTableImageBuilder builder;
  builder.AddFile("a.bin", Text("aaa"));
  builder.AddFile("b.bin", Text("bbb"));
  const std::string dump = Write("small.bin", builder.Build());
  const ExpectedDigests a = ExpectedDigestsOf(std::string("aaa"));
  const std::string datPath = Path("small.dat");
  // The DAT opens with a game named "other" that verify passes over, since the game used is the
  // one named after the dump ("small" from small.bin). a.bin matches on size and crc, gone.bin is
  // absent from the dump, and b.bin is absent from the DAT.
  std::ofstream(datPath) << "<datafile><game name=\"other\"/><game name=\"small\">"
                         << "<rom name=\"a.bin\" size=\"3\" crc=\"" << a.crc32 << "\"/>"
                         << "<rom name=\"gone.bin\" size=\"1\"/></game></datafile>";
  const Outcome run = Md4fw({"verify", dump, "--dat", datPath});
  EXPECT_EQ(run.status, ExitCutShort);
  // The lines come as ok, then missing, then unnamed, then the summary, and any missing or unnamed
  // file gives ExitCutShort.
  EXPECT_EQ(run.out,
            "ok  a.bin\nmissing  gone.bin\nunnamed  b.bin\n"
            "1 ok, 0 changed, 1 missing, 1 not named by the DAT (the list's entries)\n");

  // Opening the ofstream again truncates small.dat. The new DAT has games, but none named "small",
  // so verify fails with ExitFailure.
  std::ofstream(datPath) << "<datafile><game name=\"one\"/><game name=\"two\"/></datafile>";
  const Outcome noGame = Md4fw({"verify", dump, "--dat", datPath});
  EXPECT_EQ(noGame.status, ExitFailure);
  EXPECT_NE(noGame.err.find("none is named \"small\""), std::string::npos) << noGame.err;
}

// A hostile DAT ends the run with the DAT's name and line, before the dump is read.
TEST_F(CompareCommands, AHostileDatIsAClearError) {
  const std::string dump = Write("hostile.bin", *sample_);
  const std::string datPath = Path("hostile.dat");
  // The third line holds a rom whose name goes up two folders. The error names that line and the
  // DAT's path, and nothing is written to standard output.
  std::ofstream(datPath) << "<datafile>\n<game name=\"x\">\n<rom name=\"../../x\"/>";
  const Outcome run = Md4fw({"verify", dump, "--dat", datPath});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_NE(run.err.find("md4fw: " + datPath + ": line 3: the rom name \"../../x\" climbs"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
