// md4fw image, tree and extract --tree on real FAT32 volumes: made by mkfs.fat, filled by mcopy,
// laid into pages by the sample generator. Clean volumes must read as mtools reads them; damaged
// ones must end with a clear message, never hang, never write outside the chosen folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Md4fw.h"
#include "SampleDumps.h"
#include "ScratchVolume.h"
#include "VolumeTree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

void RegisterCommands(CLI::App& app) {
  RegisterInfoCommand(app);
  RegisterListCommand(app);
  RegisterExtractCommand(app);
  RegisterImageCommand(app);
  RegisterTreeCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs md4fw in this process with both streams captured in strings, so a case checks the exit
// status, standard output and standard error of each command.
Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunMd4fw(arguments, RegisterCommands, Console{out, err, false});
  return {status, out.str(), err.str()};
}

// Gives deterministic bytes for a seed: the seed is scaled by a fixed multiplier plus 1, which
// keeps seed 0 from starting the xorshift at zero, where it would stay. Each byte is bits 24 to 31
// of the state after three xorshift steps, so the same size and seed always give the same content.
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

// What one case made: the volume, its dump and what md4fw made of it.
struct CaseRun {
  // A reference to the volume built in the test body, so a CaseRun must not outlive that test.
  ScratchVolume& volume;
  fs::path folder;
  std::string dump;
  fs::path extracted;  // where extract --tree wrote
  Outcome tree;
  Outcome extract;
};

// Json::parse throws when tree prints no JSON, which fails the case; deleted adds --deleted so
// that deleted entries are listed as well.
Json TreeJson(const std::string& dump, bool deleted = false) {
  std::vector<std::string> arguments = {"tree", "--json", dump};
  if (deleted) {
    arguments.push_back("--deleted");
  }
  return Json::parse(Md4fw(arguments).out);
}

// Keeps only the entries whose deleted flag equals the argument and leaves out the root "/", so
// the set compares with the paths MdirPaths collects.
std::set<std::string> TreePaths(const Json& tree, bool deleted) {
  std::set<std::string> paths;
  for (const Json& entry : tree["entries"]) {
    if (entry["deleted"] == deleted && entry["path"] != "/") {
      paths.insert(entry["path"].get<std::string>());
    }
  }
  return paths;
}

// The paths mdir lists, hidden files included, as the tree writes them.
std::set<std::string> MdirPaths(const fs::path& image) {
  // mdir lists the volume recursively (-/), in bare form (-b), hidden entries included (-a).
  const ToolRun run = RunTool({"mdir", "-/", "-b", "-a", "-i", image.string()});
  EXPECT_TRUE(run.status == 0 || run.out.empty()) << run.err;  // an empty volume: "not found"
  std::set<std::string> paths;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Only lines that start with "::" are volume paths, and dropping those two characters leaves
    // "/name" as the tree writes it.
    if (line.starts_with("::")) {
      paths.insert(line.substr(2));
    }
  }
  return paths;
}

// ---- what goes into the volumes ----

void LongAndUnicodeNames(ScratchVolume& v) {
  v.HostFile("A long name file.txt", "long\n");
  v.HostFile("M\u00fasica \u2014 faixa 01.mp3", Pattern(5000, 1));
  v.HostFile("\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt", "nihongo\n");
  v.HostFile("\u00d5.TXT", "first byte 0xE5, stored as 0x05\n");
  v.HostFile("\u00c9.TXT", "a short name in code page 850\n");
  v.HostFile("readme.txt", "a short name with the lower-case flags\n");
  v.HostFile("vazio.txt", "");
  v.HostFile("Relat\u00f3rio final de 2024 (vers\u00e3o 2).dat", Pattern(3000, 2));
  v.Copy({"A long name file.txt", "M\u00fasica \u2014 faixa 01.mp3",
          "\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt", "\u00d5.TXT", "\u00c9.TXT",
          "readme.txt", "vazio.txt", "Relat\u00f3rio final de 2024 (vers\u00e3o 2).dat"});
}

void NestedFolders(ScratchVolume& v) {
  std::string path;
  // Each level adds one folder to the path and a file of 700 × level bytes, so level 12 has an
  // 8400-byte file twelve folders deep.
  for (int level = 1; level <= 12; ++level) {
    path += "n\u00edvel " + std::to_string(level) + "/";
    v.HostFile(path + "arquivo " + std::to_string(level) + ".bin",
               Pattern(700 * static_cast<std::size_t>(level), static_cast<std::uint64_t>(level)));
  }
  // A folder of many long names spans several clusters.
  for (int i = 0; i < 120; ++i) {
    v.HostFile("muitos arquivos/arquivo n\u00famero " + std::to_string(i) + ".txt",
               "conte\u00fado " + std::to_string(i) + "\n");
  }
  v.Copy({"n\u00edvel 1", "muitos arquivos"});
}

void DeletedFiles(ScratchVolume& v) {
  v.HostFile("guardar.txt", "fica\n");
  v.HostFile("apagar este arquivo.txt", Pattern(2000, 3));
  v.HostFile("pasta/fica tamb\u00e9m.txt", "fica\n");
  v.HostFile("pasta/some daqui.bin", Pattern(1500, 4));
  v.HostFile("lixeira antiga/velho.txt", "velho\n");
  v.Copy({"guardar.txt", "apagar este arquivo.txt", "pasta", "lixeira antiga"});
  // The three deletions leave a deleted file in the root, one inside a kept folder, and a deleted
  // folder with its contents: exactly the three paths DeletedEntriesOnlyWhenAskedFor expects.
  v.Delete("::/apagar este arquivo.txt");
  v.Delete("::/pasta/some daqui.bin");
  v.DeleteTree("::/lixeira antiga");
}

void FragmentedFiles(ScratchVolume& v) {
  v.HostFile("a.bin", Pattern(5000, 5));
  v.HostFile("b.bin", Pattern(5000, 6));
  v.HostFile("c.bin", Pattern(20000, 7));
  v.HostFile("pasta/primeiro.txt", "1\n");
  v.Copy({"a.bin", "b.bin", "c.bin", "pasta"});
  // Removing b.bin frees its clusters between a.bin and c.bin, a hole smaller than the 30000 bytes
  // of fragmentado.bin.
  v.Delete("::/b.bin");
  v.ForgetAllocationHint();
  // Fills the hole b.bin left and goes on after the last file.
  v.HostFile("fragmentado.bin", Pattern(30000, 8));
  v.Copy({"fragmentado.bin"});
  // The folder grows into a cluster far from its first.
  for (int i = 0; i < 40; ++i) {
    v.HostFile("mais/arquivo de nome longo " + std::to_string(i) + ".txt", std::to_string(i));
  }
  v.Copy({"mais/"}, "::/pasta");
}

void EmptyVolume(ScratchVolume&) {}

void FullVolume(ScratchVolume& v) {
  // The sizes assume 1024-byte clusters. cheio.bin takes freeClusters − 2 clusters and resto.txt,
  // at 1948 bytes, rounds up to the last two; with 100 free clusters that is 98 + 2, none left
  // over, which EveryClusterUsed checks with fsck.fat.
  const std::int64_t freeClusters = v.ClusterCount() - 1;  // the root takes one
  v.HostFile("cheio.bin", Pattern(static_cast<std::size_t>((freeClusters - 2) * 1024), 9));
  v.HostFile("resto.txt", Pattern(2 * 1024 - 100, 10));
  v.Copy({"cheio.bin", "resto.txt"});
}

// The name is the short name as stored, 11 bytes and blank-padded such as "PASTA      "; only the
// root's first cluster is searched.
std::uint32_t FolderCluster(ScratchVolume& v, const std::string& name11) {
  return v.FirstClusterAt(v.FindShortEntry(v.RootCluster(), name11));
}

void AFolderWithAFile(ScratchVolume& v) {
  v.HostFile("pasta/arquivo.txt", "dentro\n");
  v.HostFile("depois.txt", "fora\n");
  v.Copy({"pasta", "depois.txt"});
}

void LoopingFolderChain(ScratchVolume& v) {
  AFolderWithAFile(v);
  const std::uint32_t folder = FolderCluster(v, "PASTA      ");
  // The folder's table entry points at itself, so following its chain comes back to where it
  // started; the case expects the loop message, not a hang.
  v.SetTableEntry(folder, folder);
}

void FolderChainPastTheEnd(ScratchVolume& v) {
  AFolderWithAFile(v);
  // 0x00FFFFF0 is cluster 16777200, the number the expected message names.
  v.SetTableEntry(FolderCluster(v, "PASTA      "), 0x00FFFFF0);
}

void FolderStartPastTheEnd(ScratchVolume& v) {
  AFolderWithAFile(v);
  // 0x00200000 is cluster 2097152, as the expected message reads.
  v.SetFirstCluster(v.FindShortEntry(v.RootCluster(), "PASTA      "), 0x00200000);
}

void FolderPointingAtTheRoot(ScratchVolume& v) {
  AFolderWithAFile(v);
  // The folder's entry names the root's first cluster, which the tree has already read as the
  // root.
  v.SetFirstCluster(v.FindShortEntry(v.RootCluster(), "PASTA      "), v.RootCluster());
}

void BrokenLongNameChecksum(ScratchVolume& v) {
  v.HostFile("A long name file.txt", "long\n");
  v.Copy({"A long name file.txt"});
  const std::int64_t entry = v.FindShortEntry(v.RootCluster(), "ALONGN~1TXT");
  const std::uint8_t wrong[] = {0x00};
  // The long-name part just before the short entry sits at entry − 32, and its byte 13 holds the
  // checksum of the short name; 0 is written there, a value the case expects to differ, so the
  // short name must stand.
  v.Patch(entry - 32 + 13, wrong);
}

// After a whole long name (its one part numbered 1), a further part numbered 0, then the short
// entry: a part the name has no place for.
void LongNamePartNumberedZero(ScratchVolume& v) {
  v.HostFile("A long name file.txt", "long\n");
  v.Copy({"A long name file.txt"});
  const std::int64_t entry = v.FindShortEntry(v.RootCluster(), "ALONGN~1TXT");
  const std::uint8_t wholeName[] = {0x41};
  const std::uint8_t numberedZero[] = {0x20};
  // The 20 units of the name need two parts of 13. The part stored first, at entry − 64, is the
  // last part of the name, and 0x41 makes it a whole name of one part.
  v.Patch(entry - 64, wholeName);
  v.Patch(entry - 32, numberedZero);
}

void GarbageInAFolder(ScratchVolume& v) {
  v.HostFile("pasta/a.txt", "a\n");
  v.Copy({"pasta"});
  // Erased flash where the folder's end mark stood, after ".", ".." and a.txt.
  const std::uint32_t folder = FolderCluster(v, "PASTA      ");
  const std::vector<std::uint8_t> erased(32, 0xFF);
  // With "." and ".." before it, a.txt is entry 2, so the erased bytes fill entry 3, which the
  // expected message names.
  v.Patch(v.FindShortEntry(folder, "A       TXT") + 32, erased);
}

void RootFullOfErasedFlash(ScratchVolume& v) {
  AFolderWithAFile(v);
  const std::vector<std::uint8_t> erased(1024, 0xFF);
  // 1024 bytes of 0xFF from the start of the root's first cluster overwrite its entries, so
  // cluster 2 holds no valid directory.
  v.Patch(v.ClusterOffset(v.RootCluster()), erased);
}

void RootClusterZero(ScratchVolume& v) {
  AFolderWithAFile(v);
  // In a FAT32 boot sector, offset 44 is the 4-byte root-cluster field; 0 there leaves no tree,
  // while EverythingElseWorksAsBefore checks that list, info and image still work.
  v.PatchWord(44, 0, 4);
}

void HostileLongNames(ScratchVolume& v) {
  v.HostFile("hostile-name-file.txt", "climb\n");
  v.HostFile("bell-name-file.txt", "ring\n");
  v.HostFile("dots-name-folder/x.txt", "inside\n");
  v.Copy({"hostile-name-file.txt", "bell-name-file.txt", "dots-name-folder"});
  const std::uint32_t root = v.RootCluster();
  // Overwriting its first six units turns "hostile-name-file.txt" into "../../e-name-file.txt";
  // the bell replaces one unit of the next name.
  v.PatchLongNameStart(v.FindShortEntry(root, "HOSTIL~1TXT"), u"../../");
  v.PatchLongNameStart(v.FindShortEntry(root, "BELL-N~1TXT"), u"\a");
  // The NUL unit ends the long name, so the folder's name becomes "..".
  v.PatchLongNameStart(v.FindShortEntry(root, "DOTS-N~1   "), std::u16string(u"..\0", 3));
}

void TwoFilesForACut(ScratchVolume& v) {
  v.HostFile("um.bin", Pattern(100 * 1024, 11));
  v.HostFile("dois.bin", Pattern(100 * 1024, 12));
  v.Copy({"um.bin", "dois.bin"});
}

void TooDeep(ScratchVolume& v) {
  std::string path;
  // Two levels more than MaxFolderDepth, so the file lies beyond the depth the tree reads.
  for (int level = 0; level < MaxFolderDepth + 2; ++level) {
    path += "d/";
  }
  v.HostFile(path + "fundo.txt", "deep\n");
  v.Copy({"d"});
}

// ---- what else a case shows ----

void EveryEntryMeetsTheList(const CaseRun& run) {
  const Json tree = TreeJson(run.dump);
  EXPECT_TRUE(tree["unlistedEntries"].empty()) << tree["unlistedEntries"].dump();
  const Json list = Json::parse(Md4fw({"list", "--json", run.dump}).out);
  // Only the table's two reserved entries and the free clusters after the files meet no entry.
  std::vector<int> orphans;
  for (const Json& orphan : tree["orphanListEntries"]) {
    orphans.push_back(orphan["position"]);
  }
  // Positions count from 1, so list.size() is the last record, the free clusters.
  EXPECT_EQ(orphans, (std::vector<int>{1, 2, static_cast<int>(list.size())}));
  // list[2] is position 3, the first after the two reserved entries, and holds the root folder;
  // list[3] is the first file copied.
  EXPECT_EQ(list[2]["volumePath"], "/");
  EXPECT_EQ(list[3]["volumePath"], "/A long name file.txt");
  EXPECT_FALSE(list[0].contains("volumePath"));
  EXPECT_TRUE(TreePaths(tree, false).contains("/\u00d5.TXT"));
  EXPECT_TRUE(TreePaths(tree, false).contains("/readme.txt"));
  const Outcome info = Md4fw({"info", run.dump});
  // 246656 sectors × 512 bytes = 126287872 bytes, and the dump must reach the data end.
  EXPECT_NE(info.out.find("Volume:    126287872 bytes (246656 sectors of 512 bytes)\n"
                          "Data end:  file offset 0x89D2600 (the dump holds the whole volume)\n"),
            std::string::npos)
      << info.out;
}

void DeletedEntriesOnlyWhenAskedFor(const CaseRun& run) {
  const std::set<std::string> deleted = {"/apagar este arquivo.txt", "/pasta/some daqui.bin",
                                         "/lixeira antiga/"};
  // With --deleted the deleted paths are exactly these three, the folder with a trailing "/";
  // without it no entry is marked deleted.
  EXPECT_EQ(TreePaths(TreeJson(run.dump, true), true), deleted);
  EXPECT_TRUE(TreePaths(TreeJson(run.dump, false), true).empty());
  EXPECT_NE(Md4fw({"tree", "--deleted", run.dump}).out.find("/pasta/some daqui.bin  (deleted)"),
            std::string::npos);
}

// The name the list gives the entry at position.
std::string ListName(const std::string& dump, int position) {
  const Json list = Json::parse(Md4fw({"list", "--json", dump}).out);
  // Positions count from 1 and the array from 0, so position 5 is list.at(4); at throws for a
  // position past the list.
  return list.at(static_cast<std::size_t>(position - 1))["name"];
}

void TheFileIsFragmented(const CaseRun& run) {
  ScratchVolume& v = run.volume;
  // Walks the file's chain in the table, read straight from the image, and counts each step where
  // the next cluster is not the one after the current.
  std::uint32_t cluster = v.FirstClusterAt(v.FindShortEntry(v.RootCluster(), "FRAGME~1BIN"));
  int gaps = 0;
  // The loop stops at FAT32's end-of-chain values, 0x0FFFFFF8 and above. Example: the chain 10,
  // 11, 25, 26 has one gap, giving two pieces.
  for (std::uint32_t next = v.TableEntry(cluster); next < 0x0FFFFFF8;
       cluster = next, next = v.TableEntry(next)) {
    gaps += next != cluster + 1 ? 1 : 0;
  }
  EXPECT_GE(gaps, 1);

  // The list keeps the file's pieces as runs of their own and says which piece each is.
  const Outcome list = Md4fw({"list", "--json", run.dump});
  ASSERT_EQ(list.status, 0) << list.err;
  std::vector<int> pieces;
  std::vector<int> positions;
  for (const Json& record : Json::parse(list.out)) {
    if (record.value("volumePath", "") == "/fragmentado.bin") {
      // Each piece record gives the total piece count and the whole file's size, not the piece's.
      EXPECT_EQ(record["pieces"], gaps + 1);
      EXPECT_EQ(record["volumeSize"], 30000);
      EXPECT_EQ(record["complete"], false);  // a piece is not the file
      pieces.push_back(record["piece"]);
      positions.push_back(record["position"]);
    } else if (record.value("volumePath", "") == "/a.bin") {
      EXPECT_EQ(record["piece"], 1);
      EXPECT_EQ(record["pieces"], 1);
      EXPECT_EQ(record["volumeSize"], 5000);
      EXPECT_EQ(record["complete"], true);
    }
  }
  // One record per piece, and the first of them in list order is piece 1.
  ASSERT_EQ(pieces.size(), static_cast<std::size_t>(gaps + 1));
  EXPECT_EQ(pieces.front(), 1);

  // Extracting a piece notes it, and nothing is damaged.
  const fs::path out = run.folder / "pieces";
  // --flat --entry extracts the first piece alone; the note must name its position, its list name,
  // the piece count and the file's size.
  const Outcome extract = Md4fw({"extract", run.dump, "-o", out.string(), "--flat", "--entry",
                                 std::to_string(positions.front())});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_NE(extract.err.find("md4fw: note: entry " + std::to_string(positions.front()) + " \"" +
                             ListName(run.dump, positions.front()) + "\" is piece 1 of " +
                             std::to_string(gaps + 1) +
                             " of /fragmentado.bin (30000 bytes); md4fw extract --tree writes "
                             "the whole file\n"),
            std::string::npos)
      << extract.err;
}

void OnlyTheRoot(const CaseRun& run) {
  EXPECT_EQ(TreeJson(run.dump)["entries"].size(), 1u);
  // With only the root entry, extract --tree writes no file or folder.
  EXPECT_TRUE(FilesUnder(run.extracted).empty());
}

void EveryClusterUsed(const CaseRun& run) {
  // fsck.fat -n checks without writing; "N/N clusters" with both numbers equal to ClusterCount
  // means every cluster is in use.
  const ToolRun fsck = RunTool({"fsck.fat", "-n", run.volume.Image().string()});
  const std::string all = std::to_string(run.volume.ClusterCount());
  EXPECT_NE(fsck.out.find(all + "/" + all + " clusters"), std::string::npos) << fsck.out;
}

void TheShortNameStands(const CaseRun& run) {
  // With the long name rejected, tree and extract --tree both fall back to the short name, with
  // its dot.
  EXPECT_TRUE(TreePaths(TreeJson(run.dump), false).contains("/ALONGN~1.TXT"));
  EXPECT_TRUE(fs::is_regular_file(run.extracted / "ALONGN~1.TXT"));
}

void ReadUpToTheGarbage(const CaseRun& run) {
  // Only what comes before entry 3: the folder and a.txt.
  EXPECT_EQ(TreePaths(TreeJson(run.dump), false),
            (std::set<std::string>{"/pasta/", "/pasta/a.txt"}));
}

void EverythingElseWorksAsBefore(const CaseRun& run) {
  const Outcome list = Md4fw({"list", "--json", run.dump});
  EXPECT_EQ(list.status, 0);
  // With no readable tree no list record carries a volumePath, yet list, info and image still
  // succeed and the image matches the volume byte for byte.
  EXPECT_EQ(list.out.find("volumePath"), std::string::npos);
  EXPECT_EQ(Md4fw({"info", run.dump}).status, 0);
  const fs::path image = run.folder / "image.img";
  EXPECT_EQ(Md4fw({"image", run.dump, "-o", image.string()}).status, 0);
  EXPECT_TRUE(SameFileBytes(image, run.volume.Image()));
}

void NamesAreCleanedOneComponentEach(const CaseRun& run) {
  // Each long name ends up as one path component: slashes and leading dots become underscores, the
  // bell becomes "_" on disk and "?" in the tree's text, and ".." becomes "_".
  EXPECT_TRUE(fs::is_regular_file(run.extracted / "___.._e-name-file.txt"));
  EXPECT_TRUE(fs::is_regular_file(run.extracted / "_ell-name-file.txt"));
  EXPECT_TRUE(fs::is_regular_file(run.extracted / "_" / "x.txt"));
  EXPECT_NE(run.tree.out.find("  /?ell-name-file.txt\n"), std::string::npos) << run.tree.out;
}

void TheImageEndsWithTheDump(const CaseRun& run) {
  const fs::path image = run.folder / "image.img";
  const Outcome made = Md4fw({"image", run.dump, "-o", image.string()});
  // image still writes as much of the volume as the dump holds, but exits with ExitCutShort.
  EXPECT_EQ(made.status, ExitCutShort);
  EXPECT_NE(made.err.find("md4fw: warning: the volume is cut short"), std::string::npos);
  // The image is the volume as far as the dump holds it.
  const auto size = fs::file_size(image);
  EXPECT_GT(size, 0u);
  EXPECT_LT(size, fs::file_size(run.volume.Image()));
  // Cutting the scratch image to the written size makes the comparison prove that the image is
  // exactly the start of the volume; this changes run.volume's image, so nothing after it may rely
  // on the full image.
  fs::resize_file(run.volume.Image(), size);
  EXPECT_TRUE(SameFileBytes(image, run.volume.Image()));
  EXPECT_NE(Md4fw({"info", run.dump}).out.find("past the end of the dump"), std::string::npos);
}

// ---- the table ----

struct VolumeCase {
  const char* name;
  // Fills, and for damaged cases harms, the fresh volume before it is laid into the dump.
  void (*build)(ScratchVolume&);
  bool damaged;         // false: md4fw must read the volume as mtools reads it
  // 0 for every clean case; damaged cases expect 0, 1 or 3 as listed.
  int status;           // of md4fw tree and md4fw extract --tree
  // An empty message matches any standard error, since find of "" returns 0.
  const char* message;  // part of their standard error
  // nullptr when the case has nothing more to check; it runs after the checks every case shares.
  void (*check)(const CaseRun&);
  std::int64_t cutDumpAt;  // truncate the dump to this many bytes (0: keep it whole)
};

// One test per row, named by its name field; rows that are not damaged also get the byte-for-byte,
// fsck.fat, mcopy and mdir comparisons in the test body.
const VolumeCase kCases[] = {
    {"LongAndUnicodeNames", LongAndUnicodeNames, false, 0, "", EveryEntryMeetsTheList, 0},
    {"NestedFolders", NestedFolders, false, 0, "", nullptr, 0},
    {"DeletedFiles", DeletedFiles, false, 0, "", DeletedEntriesOnlyWhenAskedFor, 0},
    {"FragmentedFiles", FragmentedFiles, false, 0, "", TheFileIsFragmented, 0},
    {"EmptyVolume", EmptyVolume, false, 0, "", OnlyTheRoot, 0},
    {"FullVolume", FullVolume, false, 0, "", EveryClusterUsed, 0},
    {"LoopingFolderChain", LoopingFolderChain, true, 3,
     "/pasta/: the folder's cluster chain loops back to cluster", nullptr, 0},
    {"FolderChainPastTheEnd", FolderChainPastTheEnd, true, 3,
     "/pasta/: the folder's cluster chain reaches cluster 16777200, which the volume does not "
     "have",
     nullptr, 0},
    {"FolderStartPastTheEnd", FolderStartPastTheEnd, true, 3,
     "/pasta/: the folder's cluster chain reaches cluster 2097152, which the volume does not have",
     nullptr, 0},
    {"FolderPointingAtTheRoot", FolderPointingAtTheRoot, true, 3,
     "/pasta/: the folder starts at cluster 2, which was read already as another folder", nullptr,
     0},
    {"BrokenLongNameChecksum", BrokenLongNameChecksum, true, 3,
     "/ALONGN~1.TXT: the long name before this entry does not belong to it (its checksum differs)",
     TheShortNameStands, 0},
    {"LongNamePartNumberedZero", LongNamePartNumberedZero, true, 3,
     "/ALONGN~1.TXT: the long name before this entry is incomplete or out of order; the short "
     "name is used",
     TheShortNameStands, 0},
    {"GarbageInAFolder", GarbageInAFolder, true, 3,
     "/pasta/: entry 3 of the folder is no valid directory entry; read up to there",
     ReadUpToTheGarbage, 0},
    {"RootFullOfErasedFlash", RootFullOfErasedFlash, true, 1,
     "has no directory tree to read: the root cluster 2 holds no valid directory", nullptr, 0},
    {"RootClusterZero", RootClusterZero, true, 1,
     "has no directory tree to read: the root cluster 0 holds no valid directory",
     EverythingElseWorksAsBefore, 0},
    {"HostileLongNames", HostileLongNames, true, 0, "", NamesAreCleanedOneComponentEach, 0},
    {"CutDump", TwoFilesForACut, true, 3, "/dois.bin: cut short by the end of the dump",
     TheImageEndsWithTheDump, 1500000},
    {"TooDeep", TooDeep, true, 3, ": nested deeper than 64 folders; its contents are not read",
     nullptr, 0},
};

// A case shows as its name in test listings.
void PrintTo(const VolumeCase& c, std::ostream* out) {
  *out << c.name;
}

class VolumeCommandsTest : public testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeCommandsTest, ReadsTheVolumeAsItIs) {
  // A machine without dosfstools or mtools skips the cases rather than failing them.
  const std::string missing = MissingVolumeTool();
  if (!missing.empty()) {
    GTEST_SKIP() << missing << " is missing: the volume tests build real FAT32 volumes with "
                 << "dosfstools and mtools (scripts/setup-deps installs them)";
  }
  // FAT keeps local time: md4fw here and mtools in its own process both read it as UTC, so the
  // modification times compare whatever zone the machine is set to.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const VolumeCase& c = GetParam();
  // A folder per case name and process id, so cases and concurrent runs keep apart; remove_all
  // clears what an earlier run with the same id left there.
  const fs::path folder = fs::path(testing::TempDir()) /
                          ("md4-volume-" + std::string(c.name) + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  ScratchVolume volume(folder);
  c.build(volume);
  const std::string dump = (folder / "dump.bin").string();
  // The dump is laid from the finished image and cut afterwards, so the volume image stays whole
  // for the comparisons.
  SampleDumps::LayVolumeIntoPages(volume.Image(), dump);
  if (c.cutDumpAt > 0) {
    fs::resize_file(dump, static_cast<std::uintmax_t>(c.cutDumpAt));
  }

  // Everything extract --tree writes stays inside the folder it was given.
  const fs::path sandbox = folder / "sandbox";
  fs::create_directories(sandbox);
  // extract --tree writes into sandbox/DIR, so any path that climbs out lands elsewhere in
  // sandbox, where the loop below sees it.
  CaseRun run{volume, folder, dump, sandbox / "DIR", Md4fw({"tree", dump}), {}};
  run.extract = Md4fw({"extract", dump, "-o", run.extracted.string(), "--tree"});
  // FilesUnder gives paths relative to sandbox, so everything written properly starts with "DIR/".
  for (const auto& [path, size] : FilesUnder(sandbox)) {
    EXPECT_TRUE(path.starts_with("DIR/")) << path;
  }
  // tree and extract --tree must end with the same status and share the expected message.
  EXPECT_EQ(run.tree.status, c.status) << run.tree.err;
  EXPECT_EQ(run.extract.status, c.status) << run.extract.err;
  EXPECT_NE(run.tree.err.find(c.message), std::string::npos) << run.tree.err;
  EXPECT_NE(run.extract.err.find(c.message), std::string::npos) << run.extract.err;

  if (!c.damaged) {
    // The image is the volume, byte for byte, and fsck.fat finds nothing wrong with it.
    const fs::path image = folder / "image.img";
    const Outcome made = Md4fw({"image", dump, "-o", image.string()});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(SameFileBytes(image, volume.Image()));
    const ToolRun fsck = RunTool({"fsck.fat", "-n", image.string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    // extract --tree gives what mcopy -s gives, file for file; tree lists what mdir lists.
    const fs::path copied = folder / "mcopy";
    fs::create_directories(copied);
    const ToolRun mcopy =
        RunTool({"mcopy", "-s", "-m", "-i", image.string(), "::/", copied.string()});
    EXPECT_EQ(mcopy.status, 0) << mcopy.err;
    EXPECT_EQ(FirstDifference(run.extracted, copied), "");
    // Tree's live paths must equal mdir's listing, hidden entries included.
    EXPECT_EQ(TreePaths(TreeJson(dump), false), MdirPaths(image));
  }
  if (c.check != nullptr) {
    c.check(run);
  }
  // On a failure the folder stays, with its image, dump and output, for inspection.
  if (!HasFailure()) {
    fs::remove_all(folder);
  }
}

// Test names come from the case names, which are plain identifiers as gtest requires.
INSTANTIATE_TEST_SUITE_P(Volumes, VolumeCommandsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VolumeCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
