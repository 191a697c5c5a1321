// md4fw inject: a file put back into a dump. Real FAT32 volumes (mkfs.fat, mcopy) laid into pages,
// with Hamming codes in the spare bytes and without; and dumps of the sample generator for list
// entries and directory-table records. Every new dump is read back by other means than the
// injector's own checks: fsck.fat and mcopy on its image, the engine's loads, the page bytes and
// their codes computed here, and the BPS patch applied by the tests' own applier.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BpsApplier.h"
#include "DumpImage.h"
#include "EccDetection.h"
#include "Md4fw.h"
#include "MemoryStream.h"
#include "PageGeometry.h"
#include "SampleDumps.h"
#include "ScratchVolume.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void RegisterCommands(CLI::App& app) {
  RegisterInjectCommand(app);
  RegisterImageCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunMd4fw(arguments, RegisterCommands, Console{out, err, false});
  return {status, out.str(), err.str()};
}

Bytes Pattern(std::size_t size, std::uint64_t seed) {
  Bytes bytes(size);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (std::uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// ---- Hamming codes, from their definition ----

// The codes the dumps carry: at spare byte 8, line parities in the SmartMedia order.
constexpr std::size_t kCodesAt = 8;

// The 3-byte code of 256 bytes: 16 line parities (bytes whose index has bit k clear or set) and
// 6 column parities (bit positions with bit m clear or set), each stored inverted, the low line
// byte first (SmartMedia order), then the column parities above two bits of 1.
std::array<std::uint8_t, 3> Code(std::span<const std::uint8_t> block) {
  std::array<unsigned, 16> line{};
  std::array<unsigned, 6> column{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned position = 0; position < 8; ++position) {
      const unsigned bit = (block[byte] >> position) & 1u;
      for (unsigned k = 0; k < 8; ++k) {
        line[2 * k + ((byte >> k) & 1u)] ^= bit;
      }
      for (unsigned m = 0; m < 3; ++m) {
        column[2 * m + ((position >> m) & 1u)] ^= bit;
      }
    }
  }
  unsigned low = 0;
  unsigned high = 0;
  unsigned third = 3;
  for (unsigned j = 0; j < 8; ++j) {
    low |= (line[j] ^ 1u) << j;
    high |= (line[8 + j] ^ 1u) << j;
  }
  for (unsigned j = 0; j < 6; ++j) {
    third |= (column[j] ^ 1u) << (j + 2);
  }
  return {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high),
          static_cast<std::uint8_t>(third)};
}

// Whether the page's spare run holds the codes of its data run at kCodesAt.
bool CarriesCodes(std::span<const std::uint8_t> page, const PageGeometry& geometry) {
  const auto data = static_cast<std::size_t>(geometry.PageDataSize);
  for (std::size_t block = 0; block * 256 < data; ++block) {
    const auto code = Code(page.subspan(block * 256, 256));
    if (!std::equal(code.begin(), code.end(), page.begin() + data + kCodesAt + block * 3)) {
      return false;
    }
  }
  return true;
}

// Gives every whole page of the dump the codes of its data run, as a controller writing it would.
void AddCodes(Bytes& dump, const PageGeometry& geometry) {
  const auto pageSize = static_cast<std::size_t>(geometry.PageSize);
  const auto data = static_cast<std::size_t>(geometry.PageDataSize);
  for (std::size_t page = 0; page + pageSize <= dump.size(); page += pageSize) {
    for (std::size_t block = 0; block * 256 < data; ++block) {
      const auto code = Code(std::span(dump).subspan(page + block * 256, 256));
      std::copy(code.begin(), code.end(),
                dump.begin() + static_cast<std::ptrdiff_t>(page + data + kCodesAt + block * 3));
    }
  }
}

// Page by page: a page whose data run did not change keeps every byte; one whose data run changed
// carries the codes of its new data (withCodes) or keeps its old spare run, and in either case
// every spare byte outside the codes. Returns how many pages changed.
int ExpectPages(const Bytes& before, const Bytes& after, const PageGeometry& geometry,
                bool withCodes) {
  EXPECT_EQ(before.size(), after.size());
  const auto pageSize = static_cast<std::size_t>(geometry.PageSize);
  const auto data = static_cast<std::size_t>(geometry.PageDataSize);
  int changed = 0;
  for (std::size_t at = 0; at + pageSize <= std::min(before.size(), after.size()); at += pageSize) {
    const auto old = std::span(before).subspan(at, pageSize);
    const auto now = std::span(after).subspan(at, pageSize);
    if (std::equal(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(data), now.begin())) {
      EXPECT_TRUE(std::equal(old.begin(), old.end(), now.begin())) << "page " << at / pageSize;
      continue;
    }
    ++changed;
    const std::size_t codesEnd = kCodesAt + (data / 256) * 3;
    for (std::size_t s = 0; s < pageSize - data; ++s) {
      if (!withCodes || s < kCodesAt || s >= codesEnd) {
        EXPECT_EQ(old[data + s], now[data + s]) << "page " << at / pageSize << " spare " << s;
      }
    }
    if (withCodes) {
      EXPECT_TRUE(CarriesCodes(now, geometry)) << "page " << at / pageSize;
    }
  }
  return changed;
}

std::string SpareSaying(bool withCodes) {
  return withCodes ? "Hamming codes found at spare byte 8 in SmartMedia order"
                   : "no Hamming codes found";
}

// ---- real volumes ----

bool VolumeToolsThere() {
  return MissingVolumeTool().empty();
}

// Every file mcopy -s copies out of a plain image: path -> bytes.
std::map<std::string, Bytes> McopyFiles(const fs::path& image, const fs::path& into) {
  fs::create_directories(into);
  const ToolRun run = RunTool({"mcopy", "-s", "-n", "-i", image.string(), "::/", into.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, Bytes> files;
  for (const auto& [path, size] : FilesUnder(into)) {
    if (!path.ends_with('/')) {
      files[path] = ReadAll(into / path);
    }
  }
  return files;
}

// Fills the data runs of the pages from the volume offset on with bytes, as the free space of a
// flash that was used holds them: the pages the codes are looked for in are spread over the whole
// dump, and an empty volume's zeros (whose codes read FF FF FF) tell nothing. Free clusters may
// hold anything.
void FillFreeSpace(Bytes& dump, std::int64_t volumeOffset) {
  const PageGeometry geometry = AllocationTableGeometry();
  const auto pageSize = static_cast<std::size_t>(geometry.PageSize);
  const Bytes noise = Pattern(static_cast<std::size_t>(geometry.PageDataSize), 99);
  const auto from = static_cast<std::size_t>(
      geometry.DataToFileOffset(volumeOffset, geometry.PageSize) / geometry.PageSize + 1);
  for (std::size_t at = from * pageSize; at + pageSize <= dump.size(); at += pageSize) {
    std::copy(noise.begin(), noise.end(), dump.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

// One volume for every case that succeeds: a file of each kind to replace. The dump is only read,
// so the cases share it, with codes in its spare bytes and without.
class InjectVolumeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VolumeToolsThere()) {
      return;
    }
    folder_ = fs::path(testing::TempDir()) / ("md4-inject-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    volume_ = new ScratchVolume(folder_);
    ScratchVolume& v = *volume_;
    v.HostFile("igual.bin", Pattern(5000, 1));
    v.HostFile("menor.bin", Pattern(9000, 2));
    v.HostFile("pasta/Arquivo de nome longo.dat", Pattern(700, 3));
    v.HostFile("a.bin", Pattern(5000, 4));
    v.HostFile("b.bin", Pattern(5000, 5));
    v.HostFile("c.bin", Pattern(20000, 6));
    v.Copy({"igual.bin", "menor.bin", "pasta", "a.bin", "b.bin", "c.bin"});
    v.Delete("::/b.bin");
    v.ForgetAllocationHint();
    // Fills the hole b.bin left and goes on after the last file.
    v.HostFile("fragmentado.bin", Pattern(30000, 7));
    v.Copy({"fragmentado.bin"});
    SampleDumps::LayVolumeIntoPages(v.Image(), (folder_ / "plain.bin").string());
    Bytes withCodes = ReadAll(folder_ / "plain.bin");
    FillFreeSpace(withCodes, v.ClusterOffset(8192));
    AddCodes(withCodes, AllocationTableGeometry());
    WriteAll(folder_ / "codes.bin", withCodes);
    files_ = new std::map<std::string, Bytes>(McopyFiles(v.Image(), folder_ / "before"));
  }

  static void TearDownTestSuite() {
    delete volume_;
    delete files_;
    volume_ = nullptr;
    files_ = nullptr;
    if (!folder_.empty()) {
      fs::remove_all(folder_);
    }
  }

  void SetUp() override {
    if (!VolumeToolsThere()) {
      GTEST_SKIP() << MissingVolumeTool() << " is missing: the volume tests build real FAT32 "
                   << "volumes with dosfstools and mtools (scripts/setup-deps installs them)";
    }
  }

  static fs::path Dump(bool withCodes) { return folder_ / (withCodes ? "codes.bin" : "plain.bin"); }

  static inline fs::path folder_;
  static inline ScratchVolume* volume_ = nullptr;
  static inline std::map<std::string, Bytes>* files_ = nullptr;
};

struct VolumeCase {
  const char* name;
  const char* path;  // in the volume
  std::size_t newSize;
  bool withCodes;
  bool checkPatch;
};

constexpr VolumeCase kVolumeCases[] = {
    {"SameSize", "/igual.bin", 5000, true, false},
    {"Smaller", "/menor.bin", 1500, false, false},
    {"BiggerInAFolderWithALongName", "/pasta/Arquivo de nome longo.dat", 40000, true, true},
    {"FragmentedAndBigger", "/fragmentado.bin", 45000, false, false},
    {"Emptied", "/c.bin", 0, true, false},
};

TEST_F(InjectVolumeTest, ReplacesAFileAsMtoolsReadsIt) {
  for (const VolumeCase& c : kVolumeCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / c.name;
    fs::create_directories(folder);
    const Bytes content = Pattern(c.newSize, 100 + c.newSize);
    WriteAll(folder / "new-content", content);
    const fs::path dump = Dump(c.withCodes);
    const fs::path written = folder / "new.bin";
    const fs::path patch = folder / "new.bps";
    const Outcome run = Md4fw({"inject", dump.string(), "-o", written.string(), "--path", c.path,
                               (folder / "new-content").string(), "--bps", patch.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(SpareSaying(c.withCodes)), std::string::npos) << run.out;

    // fsck.fat finds nothing wrong, and mcopy gives every file as before but the new one.
    const fs::path image = folder / "image.img";
    ASSERT_EQ(Md4fw({"image", written.string(), "-o", image.string()}).status, 0);
    const ToolRun fsck = RunTool({"fsck.fat", "-n", image.string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    std::map<std::string, Bytes> expected = *files_;
    expected[std::string(c.path).substr(1)] = content;
    EXPECT_TRUE(McopyFiles(image, folder / "after") == expected);

    const Bytes before = ReadAll(dump);
    const Bytes after = ReadAll(written);
    EXPECT_GT(ExpectPages(before, after, AllocationTableGeometry(), c.withCodes), 0);
    if (c.checkPatch) {
      EXPECT_TRUE(ApplyBps(before, ReadAll(patch)) == after);
    }
    fs::remove_all(folder);
  }
}

// What cannot be done ends with a clear message, exit status 1, and no new dump.
TEST_F(InjectVolumeTest, RefusesWhatItCannotDo) {
  const fs::path folder = folder_ / "refused";
  fs::create_directories(folder);
  WriteAll(folder / "content", Pattern(100, 9));
  const std::string dump = Dump(false).string();
  const std::string written = (folder / "new.bin").string();
  fs::create_hard_link(dump, folder / "same dump.bin");
  struct Refusal {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Refusal refusals[] = {
      {{"--path", "/nada.bin"}, "the volume has no file /nada.bin"},
      {{"--path", "/pasta"}, "/pasta is a folder"},
      {{"--path", "/b.bin"}, "the volume has no file /b.bin"},  // deleted
      {{"--entry", "99999"}, "entry 99999 does not exist"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> arguments = {"inject", dump, "-o", written};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    arguments.push_back((folder / "content").string());
    const Outcome run = Md4fw(arguments);
    EXPECT_EQ(run.status, 1) << r.message;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(written));
  }
  const auto dumpTime = fs::last_write_time(dump);
  for (const std::string& same : {dump, (folder / "same dump.bin").string()}) {
    const Outcome run =
        Md4fw({"inject", dump, "-o", same, "--path", "/igual.bin", (folder / "content").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is the dump itself"), std::string::npos) << run.err;
  }
  EXPECT_EQ(fs::last_write_time(dump), dumpTime);
  EXPECT_EQ(Md4fw({"inject", dump, "-o", written, (folder / "content").string()}).status, 2);
  EXPECT_EQ(Md4fw({"inject", dump, "-o", written, "--path", "/igual.bin", "--entry", "3",
                   (folder / "content").string()})
                .status,
            2);
  EXPECT_EQ(Md4fw({"inject", dump, "-o", written, "--path", "/igual.bin", "--spare", "ecc",
                   (folder / "content").string()})
                .status,
            2);
  fs::remove_all(folder);
}

TEST_F(InjectVolumeTest, RefusesADumpCutShortBeforeTheFile) {
  const fs::path folder = folder_ / "cut";
  fs::create_directories(folder);
  WriteAll(folder / "content", Pattern(9000, 10));
  const fs::path cut = folder / "cut.bin";
  fs::copy_file(Dump(false), cut);
  const std::uint32_t first =
      volume_->FirstClusterAt(volume_->FindShortEntry(volume_->RootCluster(), "MENOR   BIN"));
  const PageGeometry geometry = AllocationTableGeometry();
  fs::resize_file(cut, static_cast<std::uintmax_t>(geometry.DataToFileOffset(
                           volume_->ClusterOffset(first) + 2048, geometry.PageSize)));
  const Outcome run = Md4fw({"inject", cut.string(), "-o", (folder / "new.bin").string(), "--path",
                             "/menor.bin", (folder / "content").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is cut short"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder / "new.bin"));
  fs::remove_all(folder);
}

// A full volume has no room for a bigger file; a chain that loops cannot be written along.
TEST(InjectDamagedVolume, RefusesNoRoomAndALoopingChain) {
  if (!VolumeToolsThere()) {
    GTEST_SKIP() << MissingVolumeTool() << " is missing";
  }
  const fs::path folder =
      fs::path(testing::TempDir()) / ("md4-inject-full-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  {
    ScratchVolume v(folder);
    const std::int64_t freeClusters = v.ClusterCount() - 1;  // the root takes one
    v.HostFile("cheio.bin", Pattern(static_cast<std::size_t>((freeClusters - 3) * 1024), 11));
    v.HostFile("resto.txt", Pattern(2 * 1024 - 100, 12));
    v.HostFile("laco.txt", Pattern(1000, 13));
    v.Copy({"laco.txt", "cheio.bin", "resto.txt"});
    const std::uint32_t loop = v.FirstClusterAt(v.FindShortEntry(v.RootCluster(), "LACO    TXT"));
    v.SetTableEntry(loop, loop);
    const std::string dump = (folder / "dump.bin").string();
    SampleDumps::LayVolumeIntoPages(v.Image(), dump);
    WriteAll(folder / "content", Pattern(5000, 14));
    const std::string written = (folder / "new.bin").string();
    const Outcome full = Md4fw(
        {"inject", dump, "-o", written, "--path", "/resto.txt", (folder / "content").string()});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("the volume has no room for the file: it needs 3 more clusters and 0 "
                            "are free"),
              std::string::npos)
        << full.err;
    const Outcome looping = Md4fw(
        {"inject", dump, "-o", written, "--path", "/laco.txt", (folder / "content").string()});
    EXPECT_EQ(looping.status, 1);
    EXPECT_NE(looping.err.find("the cluster chain of /laco.txt loops or breaks off"),
              std::string::npos)
        << looping.err;
    EXPECT_FALSE(fs::exists(written));
  }
  fs::remove_all(folder);
}

// ---- list entries and directory-table records, on dumps of the sample generator ----

class InjectEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("md4-inject-entry-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

std::vector<Bytes> LoadAll(const fs::path& dump) {
  DumpImage image;
  image.Open(dump.string());
  std::vector<Bytes> entries;
  for (std::size_t i = 0; i < image.Entries().size(); ++i) {
    MemoryStream stream;
    image.LoadEntry(static_cast<int>(i), stream);
    entries.emplace_back(stream.Bytes().begin(), stream.Bytes().end());
  }
  return entries;
}

TEST_F(InjectEntryTest, ReplacesAListRunInPlace) {
  SampleDumps::AllocationTableImageBuilder builder;
  builder.AddFile(SampleDumps::MakeOther(3000, 1));
  builder.AddFile(SampleDumps::MakeOther(5000, 2));  // entry 4: five clusters of 1024 bytes
  builder.AddFile(SampleDumps::MakeOther(2000, 3));
  Bytes dump = builder.Build();
  AddCodes(dump, AllocationTableGeometry());
  WriteAll(folder_ / "dump.bin", dump);
  const std::vector<Bytes> before = LoadAll(folder_ / "dump.bin");

  for (const std::size_t size : {std::size_t{4000}, std::size_t{5120}}) {
    SCOPED_TRACE(size);
    const Bytes content = Pattern(size, size);
    WriteAll(folder_ / "content", content);
    const fs::path written = folder_ / "new.bin";
    const Outcome run = Md4fw({"inject", (folder_ / "dump.bin").string(), "-o", written.string(),
                               "--entry", "4", (folder_ / "content").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(SpareSaying(true)), std::string::npos) << run.out;
    std::vector<Bytes> expected = before;
    std::copy(content.begin(), content.end(), expected[3].begin());
    EXPECT_TRUE(LoadAll(written) == expected);
    EXPECT_GT(ExpectPages(dump, ReadAll(written), AllocationTableGeometry(), true), 0);
    fs::remove(written);
  }

  WriteAll(folder_ / "content", Pattern(5121, 4));
  const Outcome bigger =
      Md4fw({"inject", (folder_ / "dump.bin").string(), "-o", (folder_ / "new.bin").string(),
             "--entry", "4", (folder_ / "content").string()});
  EXPECT_EQ(bigger.status, 1);
  EXPECT_NE(bigger.err.find("the file (5121 bytes) is larger than the entry's run (5120 bytes)"),
            std::string::npos)
      << bigger.err;
  EXPECT_FALSE(fs::exists(folder_ / "new.bin"));
}

// A directory table of three files and some erased pages after them, with codes.
Bytes DirectoryDump(const std::vector<Bytes>& files, int erasedPages) {
  SampleDumps::DirectoryTableImageBuilder builder;
  for (std::size_t i = 0; i < files.size(); ++i) {
    builder.AddFile("arquivo" + std::to_string(i) + ".bin", files[i]);
  }
  Bytes dump = builder.Build();
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
  dump.resize((dump.size() / static_cast<std::size_t>(geometry.PageSize) + 1 +
               static_cast<std::size_t>(erasedPages)) *
                  static_cast<std::size_t>(geometry.PageSize),
              0xFF);
  AddCodes(dump, geometry);
  return dump;
}

TEST_F(InjectEntryTest, ARecordChangesSizeAndTheDataAfterItMoves) {
  const std::vector<Bytes> files = {Pattern(3000, 1), Pattern(4000, 2), Pattern(5000, 3)};
  const Bytes dump = DirectoryDump(files, 3);
  WriteAll(folder_ / "dump.bin", dump);
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
  for (const std::size_t size : {std::size_t{4000}, std::size_t{1500}, std::size_t{7000}}) {
    SCOPED_TRACE(size);
    const Bytes content = Pattern(size, size + 7);
    WriteAll(folder_ / "content", content);
    const fs::path written = folder_ / "new.bin";
    const fs::path patch = folder_ / "new.bps";
    const Outcome run =
        Md4fw({"inject", (folder_ / "dump.bin").string(), "-o", written.string(), "--entry", "2",
               (folder_ / "content").string(), "--bps", patch.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(LoadAll(written) == (std::vector<Bytes>{files[0], content, files[2]}));
    DumpImage image;
    image.Open(written.string());
    ASSERT_EQ(image.Entries().size(), 3u);
    EXPECT_EQ(image.Entries()[2].name, "arquivo2.bin");
    const Bytes after = ReadAll(written);
    EXPECT_GT(ExpectPages(dump, after, geometry, true), 0);
    EXPECT_TRUE(ApplyBps(dump, ReadAll(patch)) == after);
    fs::remove(written);
  }

  WriteAll(folder_ / "content", Pattern(4000 + 6 * 1792, 8));
  const Outcome tooBig =
      Md4fw({"inject", (folder_ / "dump.bin").string(), "-o", (folder_ / "new.bin").string(),
             "--entry", "2", (folder_ / "content").string()});
  EXPECT_EQ(tooBig.status, 1);
  EXPECT_NE(tooBig.err.find("the dump has no room for the larger record"), std::string::npos)
      << tooBig.err;
  EXPECT_FALSE(fs::exists(folder_ / "new.bin"));
}

// --spare keep and ff, on the pages written; pages nothing wrote keep every byte either way.
TEST_F(InjectEntryTest, SparePoliciesOfWrittenPages) {
  const std::vector<Bytes> files = {Pattern(3000, 1), Pattern(4000, 2)};
  const Bytes dump = DirectoryDump(files, 1);
  WriteAll(folder_ / "dump.bin", dump);
  WriteAll(folder_ / "content", Pattern(3000, 5));
  const PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
  const auto pageSize = static_cast<std::size_t>(geometry.PageSize);
  const auto data = static_cast<std::size_t>(geometry.PageDataSize);
  for (const std::string policy : {"keep", "ff"}) {
    SCOPED_TRACE(policy);
    const fs::path written = folder_ / "new.bin";
    const Outcome run = Md4fw({"inject", (folder_ / "dump.bin").string(), "-o", written.string(),
                               "--entry", "1", "--spare", policy, (folder_ / "content").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("--spare " + policy), std::string::npos) << run.out;
    const Bytes after = ReadAll(written);
    int written_pages = 0;
    for (std::size_t at = 0; at + pageSize <= dump.size(); at += pageSize) {
      const bool dataChanged = !std::equal(dump.begin() + static_cast<std::ptrdiff_t>(at),
                                           dump.begin() + static_cast<std::ptrdiff_t>(at + data),
                                           after.begin() + static_cast<std::ptrdiff_t>(at));
      for (std::size_t s = data; s < pageSize; ++s) {
        const std::uint8_t expected = dataChanged && policy == "ff" ? 0xFF : dump[at + s];
        ASSERT_EQ(after[at + s], expected) << "page " << at / pageSize;
      }
      written_pages += dataChanged ? 1 : 0;
    }
    EXPECT_GT(written_pages, 0);
    fs::remove(written);
  }
}

}  // namespace
