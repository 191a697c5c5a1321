#include "FileReplacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "IoError.h"

namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("md4-replace-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder_)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
};

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const std::uint8_t> Block(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The streamed file replaces what stood at its name only once the last block is written.
TEST_F(FileReplacementTest, AStreamedFileTakesItsNameWhenComplete) {
  const fs::path path = folder_ / "image.img";
  std::ofstream(path) << "an older and longer content";
  ReplaceFile(path.string(), [&](const BlockWriter& write) {
    write(Block("first "));
    EXPECT_EQ(Text(path), "an older and longer content");
    write(Block("second"));
  });
  EXPECT_EQ(Text(path), "first second");
  EXPECT_EQ(Names(), std::vector<std::string>{"image.img"});
}

// A failure while the blocks come leaves nothing behind, under any name.
TEST_F(FileReplacementTest, AFailedStreamLeavesNoFile) {
  const fs::path path = folder_ / "image.img";
  EXPECT_THROW(ReplaceFile(path.string(),
                           [](const BlockWriter& write) {
                             write(Block("part of it"));
                             throw std::runtime_error("the source failed");
                           }),
               std::runtime_error);
  EXPECT_TRUE(Names().empty());
}

// Where no file can take the name, nothing is written at all.
TEST_F(FileReplacementTest, AFolderInTheWayFailsBeforeAnyBlock) {
  fs::create_directories(folder_ / "taken");
  for (const fs::path& path : {folder_ / "taken", folder_ / "taken/", folder_ / "missing/x.img"}) {
    bool filled = false;
    try {
      ReplaceFile(path.string(), [&filled](const BlockWriter&) { filled = true; });
      ADD_FAILURE() << path << ": no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Path(), path.string());
    }
    EXPECT_FALSE(filled) << path;
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

}  // namespace
