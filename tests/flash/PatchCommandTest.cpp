/*
 * Tests the md4fw patch command end to end. Most tests run it in-process through RunMd4fw with
 * only the patch command registered, and capture its exit status and both output streams; the
 * signal test starts it as a child process instead. The fixture gives each test its own temporary
 * folder holding OLD and NEW, where NEW is OLD with 300 bytes of 0x42 inserted at offset 1000. The
 * tests check that the written BPS patch, applied to OLD, gives NEW, and that the folder listing
 * holds nothing unexpected afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "BpsApplier.h"
#include "ChildProcess.h"
#include "FlashFixtures.h"
#include "Md4fw.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome Md4fw(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunMd4fw(
      arguments, [](CLI::App& app) { RegisterPatchCommand(app); },
      Console{out, err, false, false, false});
  return {status, out.str(), err.str()};
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted so that listings compare equal whatever order the directory iteration yields.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PatchCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the folder unique to each process and test. remove_all
    // first clears anything left there by an earlier run.
    folder_ = fs::path(testing::TempDir()) /
              ("md4fw-patch-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    oldBytes_ = RandomBytes(200'000, 1);
    newBytes_ = oldBytes_;
    // The insertion shifts every byte after offset 1000 by 300, so NEW is not just OLD with some
    // bytes changed.
    newBytes_.insert(newBytes_.begin() + 1000, 300, 0x42);
    WriteFile(Old(), oldBytes_);
    WriteFile(New(), newBytes_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Old() const { return folder_ / "old.bin"; }
  fs::path New() const { return folder_ / "new.bin"; }

  fs::path folder_;
  Bytes oldBytes_;
  Bytes newBytes_;
};

TEST_F(PatchCommand, WritesAPatchThatGivesNew) {
  const fs::path patch = folder_ / "change.bps";
  const Outcome outcome = Md4fw({"patch", Old().string(), New().string(), "-o", patch.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Bytes written = ReadFile(patch);
  EXPECT_EQ(outcome.out, "patch of " + std::to_string(written.size()) + " bytes written to " +
                             patch.string() + "\n");
  // Applying the written patch checks its content independently of the command's own report of
  // success.
  EXPECT_TRUE(ApplyBps(oldBytes_, written) == newBytes_);
  // The listing shows that no temporary file is left beside the patch.
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"change.bps", "new.bin", "old.bin"}));
}

// -o naming OLD or NEW, under any name, is refused before anything is written.
TEST_F(PatchCommand, RefusesToWriteOverOldOrNew) {
  // A hard link and a symlink give output paths that differ from OLD and NEW as text but reach the
  // same files, so refusing them takes more than comparing path strings.
  fs::create_hard_link(New(), folder_ / "new-link.bin");
  fs::create_symlink("old.bin", folder_ / "old-symlink.bin");
  struct Case {
    fs::path output;
    const char* message;
  };
  const Case cases[] = {
      {Old(), "is OLD itself"},
      {folder_ / "." / "old.bin", "is OLD itself"},
      {folder_ / "old-symlink.bin", "is OLD itself"},
      {New(), "is NEW itself"},
      {folder_ / "new-link.bin", "is NEW itself"},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        Md4fw({"patch", Old().string(), New().string(), "-o", c.output.string()});
    EXPECT_EQ(outcome.status, 1) << c.output;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  // After every refused attempt, OLD and NEW keep their bytes and the folder gains neither a patch
  // nor a partial file.
  EXPECT_TRUE(ReadFile(Old()) == oldBytes_);
  EXPECT_TRUE(ReadFile(New()) == newBytes_);
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"new-link.bin", "new.bin", "old-symlink.bin", "old.bin"}));
}

TEST_F(PatchCommand, FailuresLeaveNoFileBehind) {
  const Outcome missing = Md4fw({"patch", (folder_ / "absent.bin").string(), New().string(), "-o",
                                 (folder_ / "p.bps").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("absent.bin"), std::string::npos) << missing.err;

  const Outcome noFolder = Md4fw(
      {"patch", Old().string(), New().string(), "-o", (folder_ / "absent" / "p.bps").string()});
  EXPECT_EQ(noFolder.status, 1);

  const Outcome usage = Md4fw({"patch", Old().string(), New().string()});
  // Leaving out -o is a command-line usage error, which exits with 2 rather than the 1 given by
  // the failures above.
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"new.bin", "old.bin"}));
}

// md4fw stopped while the patch is being written leaves neither the patch nor its temporary file.
TEST_F(PatchCommand, ASignalMidPatchLeavesNoFile) {
  // Two unrelated 16 MiB random inputs make the patch slow enough to be caught while it is being
  // written.
  WriteFile(Old(), RandomBytes(16 << 20, 2));
  WriteFile(New(), RandomBytes(16 << 20, 3));
  // The child's standard output and error both go to /dev/null. The parent closes its own copy
  // once the child has started.
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t child =
      StartMd4fw({"patch", Old().string(), New().string(), "-o", (folder_ / "p.bps").string()},
                 nothing, nothing);
  ::close(nothing);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  bool ended = false;
  int status = 0;
  // Every 100 µs, up to 60 s, the loop looks for a ".part" file while checking without blocking
  // whether the child has exited. If the child ends first, the test cannot show anything and fails
  // with a message.
  while (!writing && !ended && std::chrono::steady_clock::now() < deadline) {
    for (const auto& item : fs::directory_iterator(folder_)) {
      writing = writing || item.path().filename().string().ends_with(".part");
    }
    ended = ::waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(writing && !ended) << "the patch was not caught being written";
  ::kill(child, SIGINT);
  // SIGINT is 2, so the expected exit code is 130.
  EXPECT_TRUE(ExitedWith(WaitFor(child), 128 + SIGINT));
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"new.bin", "old.bin"}));
}

}  // namespace
