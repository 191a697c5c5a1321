// Extraction onto the targets users really write to: an exFAT volume (a USB stick, a Windows
// share), made by mkfs.exfat and mounted with exfat-fuse on a loop device. There, names that
// differ only in case are one name, and the characters Windows refuses are refused. No file or
// folder of a run may replace or merge with another, and one refused name may not end the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExtractionFolder.h"
#include "Md4fw.h"
#include "SampleDumps.h"
#include "ScratchVolume.h"

namespace {

namespace fs = std::filesystem;

// An exFAT volume mounted for one test; when that cannot be, why not (for the skip). Unmounted
// and its loop device let go whatever the test did.
class ExfatTarget {
 public:
  ExfatTarget() : folder_(fs::temp_directory_path() / ("md4-exfat-" + std::to_string(::getpid()))) {
    if (::geteuid() != 0) {
      reason_ = "not root: a loop device and a FUSE mount need root";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      reason_ = "no /dev/fuse to mount exfat-fuse on";
      return;
    }
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "mnt");
    const fs::path image = folder_ / "exfat.img";
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 32 << 20);
    if (const ToolRun made = RunTool({"mkfs.exfat", image.string()}); made.status != 0) {
      reason_ = "mkfs.exfat (exfatprogs) is missing or failed: " + made.err;
      return;
    }
    const ToolRun loop = RunTool({"losetup", "-f", "--show", image.string()});
    if (loop.status != 0) {
      reason_ = "no loop device: " + loop.err;
      return;
    }
    device_ = loop.out.substr(0, loop.out.find('\n'));
    const ToolRun mounted = RunTool({"mount.exfat-fuse", device_, Mount().string()});
    if (mounted.status != 0) {
      reason_ = "mount.exfat-fuse (exfat-fuse) is missing or failed: " + mounted.err;
      return;
    }
    mounted_ = true;
  }
  ~ExfatTarget() {
    if (mounted_) {
      RunTool({"umount", Mount().string()});
    }
    if (!device_.empty()) {
      RunTool({"losetup", "-d", device_});
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  ExfatTarget(const ExfatTarget&) = delete;
  ExfatTarget& operator=(const ExfatTarget&) = delete;

  bool Ready() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  fs::path Mount() const { return folder_ / "mnt"; }
  // A folder beside the volume, on the machine's own file system.
  fs::path Scratch() const { return folder_; }

 private:
  fs::path folder_;
  std::string device_;
  std::string reason_;
  bool mounted_ = false;
};

// What a folder holds, as its listing spells it, with each file's content ("name=content"); a
// folder's own listing follows it ("Docs/a.txt=1").
std::set<std::string> Contents(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string path = fs::relative(item.path(), folder).string();
    if (item.is_directory()) {
      found.insert(path + "/");
    } else {
      std::ifstream in(item.path(), std::ios::binary);
      found.insert(path + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  return found;
}

MemoryStream StreamOf(const std::string& text) {
  MemoryStream stream;
  stream.Write(text.data(), text.size());
  return stream;
}

void RegisterCommands(CLI::App& app) {
  RegisterExtractCommand(app);
}

// A directory-table dump whose files differ only in case, one with a name exFAT refuses, and one
// after it: md4fw extract keeps every file, and a second run replaces the first run's files.
TEST(CaseFoldingTarget, ExtractKeepsEveryFileOfTheRunAndReplacesAnEarlierRun) {
  const ExfatTarget target;
  if (!target.Ready()) {
    GTEST_SKIP() << target.Reason();
  }
  SampleDumps::DirectoryTableImageBuilder builder;
  for (const std::string name : {"Readme.txt", "README.TXT", "readme.txt", "a:b.txt", "end.txt"}) {
    builder.AddFile(name, SampleDumps::MakeText(name));
  }
  const std::string dump = (target.Scratch() / "names.bin").string();
  SampleDumps::WriteDump(dump, builder.Build());
  const fs::path out = target.Mount() / "out";
  const std::set<std::string> expected = {
      "Readme.txt=Readme.txt", "README (2).TXT=README.TXT", "readme (3).txt=readme.txt",
      "a_b.txt=a:b.txt",       "end.txt=end.txt",
  };
  for (const char* run : {"first run", "second run"}) {
    std::ostringstream stdOut;
    std::ostringstream stdErr;
    const int status = RunMd4fw({"extract", dump, "-o", out.string(), "--quiet"}, RegisterCommands,
                                Console{stdOut, stdErr, false});
    EXPECT_EQ(status, 0) << run << ": " << stdErr.str();
    EXPECT_EQ(Contents(out), expected) << run;
  }
}

// Folders of the volume's own tree: one that differs only in case is a folder of its own, a
// folder there before the run is used, a name refused even made safe is skipped, and the files
// after it are written.
TEST(CaseFoldingTarget, FoldersNeverMergeAndARefusedNameIsSkipped) {
  const ExfatTarget target;
  if (!target.Ready()) {
    GTEST_SKIP() << target.Reason();
  }
  const fs::path out = target.Mount() / "tree";
  fs::create_directories(out / "Kept");
  {
    ExtractionFolder folder(out.string());
    const std::string docs = folder.OpenNamedFolder("", "Docs");
    const std::string upper = folder.OpenNamedFolder("", "DOCS");
    EXPECT_EQ(upper, "DOCS (2)");
    EXPECT_EQ(folder.OpenNamedFolder("", "Kept"), "Kept");
    folder.SaveNamed(docs, "a.txt", StreamOf("1"));
    folder.SaveNamed(upper, "A.TXT", StreamOf("2"));
    EXPECT_EQ(folder.SaveNamed("", "why?", StreamOf("3")).path, "why_");
    // Not UTF-8, which exfat-fuse refuses, and no character of it is one Windows refuses.
    const SavedFile refused = folder.SaveNamed("", "\xFF\xFE.txt", StreamOf("4"));
    EXPECT_NE(refused.refusedError, 0);
    EXPECT_EQ(folder.SaveNamed("", "after.txt", StreamOf("5")).path, "after.txt");
  }
  const std::set<std::string> expected = {"Docs/", "Docs/a.txt=1", "DOCS (2)/",  "DOCS (2)/A.TXT=2",
                                          "Kept/", "why_=3",       "after.txt=5"};
  EXPECT_EQ(Contents(out), expected);
}

}  // namespace
