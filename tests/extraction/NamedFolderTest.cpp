// ExtractionFolder with the names of a volume's own directory: UTF-8 names at any depth.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "ExtractionFolder.h"
#include "IoError.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Returns a stream filled with text, for the SaveNamed calls below.
MemoryStream StreamOf(const std::string& text) {
  MemoryStream stream;
  stream.Write(text.data(), text.size());
  return stream;
}

TEST(NamedFolder, VolumeNamesAreCleanedOneComponentEach) {
  struct Case {
    std::string name;
    std::string clean;
  };
  // Slashes, backslashes and control characters, C1 ones included, each become an underscore, and
  // a leading dot is replaced. '.', '..' and the empty name become '_', and other UTF-8 is kept. A
  // 304-byte name is cut to 255 bytes with its '.txt' kept.
  const Case cases[] = {
      {"../../etc/passwd", "___.._etc_passwd"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {".config", "_config"},
      {"a\\b", "a_b"},
      {"sino\a e\x7F", "sino_ e_"},
      {"nova\xC2\x85linha", "nova_linha"},  // U+0085, a C1 control
      {"M\xC3\xBAsica \xE2\x80\x94 faixa", "M\xC3\xBAsica \xE2\x80\x94 faixa"},
      {std::string(300, 'x') + ".txt", std::string(251, 'x') + ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CleanVolumeName(c.name), c.clean);
  }
}

TEST(NamedFolder, NestedFoldersAndFilesKeepEveryCollision) {
  TempFolder root;
  ExtractionFolder folder(root.Path().string());
  // Names are cleaned before use, so 'a/b' opens a_b, and a second 'a_b' becomes 'a_b (2)'.
  const std::string first = folder.OpenNamedFolder("", "a/b");
  EXPECT_EQ(first, "a_b");
  EXPECT_EQ(folder.OpenNamedFolder("", "a_b"), "a_b (2)");
  const std::string inner = folder.OpenNamedFolder(first, "..");
  EXPECT_EQ(inner, "a_b/_");
  EXPECT_EQ(folder.SaveNamed(inner, "x.txt", StreamOf("1")).path, "a_b/_/x.txt");
  // A file collision puts the number on the stem, before the extension.
  EXPECT_EQ(folder.SaveNamed(inner, "x.txt", StreamOf("2")).path, "a_b/_/x (2).txt");
  // Folders and files share one count per parent, so a file named a_b, after a_b and a_b (2),
  // becomes a_b (3).
  EXPECT_EQ(folder.SaveNamed("", "a_b", StreamOf("3")).path, "a_b (3)");
  folder.CloseFolder(inner);
  EXPECT_EQ(ReadText(root.Path() / "a_b" / "_" / "x (2).txt"), "2");
  EXPECT_EQ(Tree(root.Path()), (std::vector<std::string>{"a_b", "a_b (2)", "a_b (3)", "a_b/_",
                                                         "a_b/_/x (2).txt", "a_b/_/x.txt"}));
}

TEST(NamedFolder, ALinkWhereAFolderGoesIsNeverEntered) {
  TempFolder root;
  fs::create_directories(root.Path() / "chosen");
  fs::create_directories(root.Path() / "outside");
  fs::create_directory_symlink(root.Path() / "outside", root.Path() / "chosen" / "pasta");
  ExtractionFolder folder(root / "chosen");
  // A symbolic link standing where the folder would go raises IoError, and nothing is written
  // through it.
  EXPECT_THROW(folder.OpenNamedFolder("", "pasta"), IoError);
  EXPECT_TRUE(fs::is_empty(root.Path() / "outside"));
}

TEST(NamedFolder, ModificationTimesAreSetOnFilesAndFolders) {
  TempFolder root;
  ExtractionFolder folder(root.Path().string());
  const std::string sub = folder.OpenNamedFolder("", "pasta");
  const std::string file = folder.SaveNamed(sub, "foto.jpg", StreamOf("jpeg")).path;
  folder.SetModificationTime(file, 1700000000);
  // The folder's time is set only after its file is written and the folder closed, since adding an
  // entry to a directory changes that directory's modification time.
  folder.CloseFolder(sub);
  folder.SetModificationTime(sub, 1600000000);
  struct stat status {};
  ASSERT_EQ(::stat((root.Path() / "pasta" / "foto.jpg").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1700000000);
  ASSERT_EQ(::stat((root.Path() / "pasta").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1600000000);
  // A time the target refuses is the caller's to warn about, not a failure that ends the run.
  const std::string gone = folder.SaveNamed("", "gone.txt", StreamOf("x")).path;
  fs::remove(root.Path() / gone);
  // A time that cannot be set comes back as an errno value, here ENOENT for a removed file,
  // instead of being thrown.
  EXPECT_EQ(folder.SetModificationTime(gone, 1600000000), ENOENT);
}

}  // namespace
