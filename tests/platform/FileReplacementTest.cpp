#include "FileReplacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "IoError.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Block(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The streamed file replaces what stood at its name only once the last block is written.
TEST(FileReplacementTest, AStreamedFileTakesItsNameWhenComplete) {
  const TempFolder folder;
  const fs::path path = folder.Path() / "image.img";
  WriteText(path, "an older and longer content");
  ReplaceFile(path.string(), [&](const BlockWriter& write) {
    write(Block("first "));
    EXPECT_EQ(ReadText(path), "an older and longer content");
    write(Block("second"));
  });
  EXPECT_EQ(ReadText(path), "first second");
  EXPECT_EQ(Tree(folder.Path()), std::vector<std::string>{"image.img"});
}

// A failure while the blocks come leaves nothing behind, under any name.
TEST(FileReplacementTest, AFailedStreamLeavesNoFile) {
  const TempFolder folder;
  EXPECT_THROW(ReplaceFile(folder / "image.img",
                           [](const BlockWriter& write) {
                             write(Block("part of it"));
                             throw std::runtime_error("the source failed");
                           }),
               std::runtime_error);
  EXPECT_TRUE(Tree(folder.Path()).empty());
}

// Where no file can take the name, nothing is written at all.
TEST(FileReplacementTest, AFolderInTheWayFailsBeforeAnyBlock) {
  const TempFolder folder;
  fs::create_directories(folder.Path() / "taken");
  for (const std::string& path : {folder / "taken", folder / "taken/", folder / "missing/x.img"}) {
    bool filled = false;
    try {
      ReplaceFile(path, [&filled](const BlockWriter&) { filled = true; });
      ADD_FAILURE() << path << ": no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Path(), path);
    }
    EXPECT_FALSE(filled) << path;
  }
  EXPECT_EQ(Tree(folder.Path()), std::vector<std::string>{"taken"});
}

}  // namespace
