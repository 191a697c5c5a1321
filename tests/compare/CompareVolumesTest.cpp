// md4fw diff, hash --tree and verify on two real FAT32 volumes (mkfs.fat and mcopy) that differ
// as firmware versions do: one file changed in place, one added, one removed, one grown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "IndependentDigests.h"
#include "Md4fw.h"
#include "SampleDumps.h"
#include "ScratchVolume.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Registers only the three commands this test runs.
void RegisterCommands(CLI::App& app) {
  RegisterDiffCommand(app);
  RegisterHashCommand(app);
  RegisterVerifyCommand(app);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs md4fw in this process and returns its status with both output streams caught as strings.
Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunMd4fw(arguments, RegisterCommands, Console{out, err, false, false});
  return {status, out.str(), err.str()};
}

// Gives the same bytes for the same seed: byte i is seed + 7i + i/256, kept modulo 256. For
// example, seed 2 at i = 300 gives 2 + 2100 + 1 = 2103, which is stored as 55.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  }
  return bytes;
}

// The volume's files by path, as the host had them.
using Files = std::map<std::string, Bytes>;

// Writes each file under the folder through HostFile, then calls Copy with the distinct first
// components of the paths. The image is laid into pages as fw.bin, and the raw image is then
// removed.
std::string MakeDump(const fs::path& folder, const Files& files) {
  ScratchVolume volume(folder);
  std::vector<std::string> top;
  for (const auto& [path, content] : files) {
    volume.HostFile(path.substr(1), content);
    // With no second slash, find gives npos and the substring runs to the end: "/keep.txt" gives
    // "keep.txt", while "/pasta/dentro.txt" gives "pasta".
    const std::string first = path.substr(1, path.find('/', 1) - 1);
    if (std::find(top.begin(), top.end(), first) == top.end()) {
      top.push_back(first);
    }
  }
  volume.Copy(top);
  const std::string dump = (folder / "fw.bin").string();
  SampleDumps::LayVolumeIntoPages(volume.Image().string(), dump);
  fs::remove(volume.Image());
  return dump;
}

// Checks size and the four digests of one reported file against the content the host wrote.
void ExpectDigests(const Json& json, const Bytes& content) {
  const ExpectedDigests expected = ExpectedDigestsOf(content);
  EXPECT_EQ(json["size"], expected.size);
  EXPECT_EQ(json["crc32"], expected.crc32);
  EXPECT_EQ(json["md5"], expected.md5);
  EXPECT_EQ(json["sha1"], expected.sha1);
  EXPECT_EQ(json["sha256"], expected.sha256);
}

TEST(CompareVolumes, TwoVersionsOfAVolume) {
  // Without the volume tools the test is skipped rather than failed.
  if (const std::string tool = MissingVolumeTool(); !tool.empty()) {
    GTEST_SKIP() << tool << " is missing (scripts/setup-deps installs dosfstools and mtools)";
  }
  const fs::path folder =
      fs::path(testing::TempDir()) / ("md4-compare-volumes-" + std::to_string(::getpid()));
  // Clears whatever an earlier run left under a folder of the same name before the two volumes are
  // built.
  fs::remove_all(folder);

  Files oldFiles = {{"/keep.txt", Pattern(700, 1)},
                    {"/change.bin", Pattern(5000, 2)},
                    {"/remove.txt", Pattern(1500, 3)},
                    {"/grow.bin", Pattern(3000, 4)},
                    {"/pasta/dentro.txt", Pattern(100, 5)}};
  // In the new volume, remove.txt is gone; change.bin has one byte changed at 4000 but keeps its
  // size; grow.bin is rebuilt with the same seed at 9000 bytes; added.txt is new. That leaves
  // keep.txt and pasta/dentro.txt unchanged, which is the 2 checked below.
  Files newFiles = oldFiles;
  newFiles.erase("/remove.txt");
  newFiles["/change.bin"][4000] ^= 0x55;
  newFiles["/grow.bin"] = Pattern(9000, 4);
  newFiles["/added.txt"] = Pattern(2500, 6);
  const std::string oldDump = MakeDump(folder / "old", oldFiles);
  const std::string newDump = MakeDump(folder / "new", newFiles);

  // diff: every change with its sizes and CRC32s; pages name the files they belong to.
  const Outcome diff = Md4fw({"diff", oldDump, newDump, "--json", "--pages"});
  ASSERT_EQ(diff.status, ExitDifferent) << diff.err;
  const Json result = Json::parse(diff.out);
  EXPECT_EQ(result["matchedBy"], "volumePath");
  EXPECT_EQ(result["unchanged"], 2);
  // The changes are keyed by their reported path, with its leading slash, so the checks do not
  // depend on the order of the report.
  std::map<std::string, Json> changes;
  for (const Json& change : result["files"]) {
    changes[change["name"]] = change;
  }
  const auto crc = [](const Bytes& bytes) { return ExpectedDigestsOf(bytes).crc32; };
  const auto size = [](const Bytes& bytes) { return static_cast<std::int64_t>(bytes.size()); };
  ASSERT_EQ(changes.size(), 4u) << result["files"].dump(1);
  for (const std::string path : {"/change.bin", "/grow.bin"}) {
    EXPECT_EQ(changes[path]["change"], "changed") << path;
    EXPECT_EQ(changes[path]["oldSize"], size(oldFiles[path])) << path;
    EXPECT_EQ(changes[path]["newSize"], size(newFiles[path])) << path;
    EXPECT_EQ(changes[path]["oldCrc32"], crc(oldFiles[path])) << path;
    EXPECT_EQ(changes[path]["newCrc32"], crc(newFiles[path])) << path;
  }
  EXPECT_EQ(changes["/remove.txt"]["change"], "removed");
  EXPECT_EQ(changes["/remove.txt"]["oldCrc32"], crc(oldFiles["/remove.txt"]));
  EXPECT_EQ(changes["/added.txt"]["change"], "added");
  EXPECT_EQ(changes["/added.txt"]["newSize"], size(newFiles["/added.txt"]));
  EXPECT_EQ(changes["/added.txt"]["newCrc32"], crc(newFiles["/added.txt"]));
  // At least one differing page must name /change.bin among its owners.
  bool pageOfChangedFile = false;
  for (const Json& page : result["pages"]) {
    for (const Json& owner : page["owners"]) {
      pageOfChangedFile = pageOfChangedFile || owner == "/change.bin";
    }
  }
  EXPECT_TRUE(pageOfChangedFile) << result["pages"].dump();

  // hash --tree: every file against zlib and libcrypto.
  const Outcome hash = Md4fw({"hash", "--tree", "--json", oldDump});
  ASSERT_EQ(hash.status, ExitSuccess) << hash.err;
  const Json hashes = Json::parse(hash.out);
  ASSERT_EQ(hashes["files"].size(), oldFiles.size());
  for (const Json& file : hashes["files"]) {
    const std::string path = file["path"];
    // hash --tree reports each file's path with a leading slash and its name without it.
    EXPECT_EQ(file["name"], path.substr(1));
    ExpectDigests(file, oldFiles.at(path));
  }

  // The DAT of the old volume: the old dump verifies, the new one shows each change.
  const Outcome dat = Md4fw({"hash", "--tree", "--dat", oldDump});
  ASSERT_EQ(dat.status, ExitSuccess) << dat.err;
  const std::string datPath = (folder / "old.dat").string();
  std::ofstream(datPath) << dat.out;
  const Outcome same = Md4fw({"verify", oldDump, "--dat", datPath});
  EXPECT_EQ(same.status, ExitSuccess) << same.out;
  EXPECT_NE(
      same.out.find("5 ok, 0 changed, 0 missing, 0 not named by the DAT (the volume's files)"),
      std::string::npos)
      << same.out;
  const Outcome other = Md4fw({"verify", newDump, "--dat", datPath});
  EXPECT_EQ(other.status, ExitCutShort);
  for (const std::string line :
       {"ok  keep.txt\n", "changed  change.bin  (crc, md5, sha1 differ)\n", "missing  remove.txt\n",
        "changed  grow.bin  (size, crc, md5, sha1 differ)\n", "ok  pasta/dentro.txt\n",
        "unnamed  added.txt\n"}) {
    EXPECT_NE(other.out.find(line), std::string::npos) << line << other.out;
  }
  fs::remove_all(folder);
}

}  // namespace
