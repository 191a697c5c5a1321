#include "ExtractionFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "IoError.h"
#include "TempFolder.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;

MemoryStream StreamOf(const std::string& text) {
  MemoryStream stream;
  stream.Write(text.data(), text.size());
  return stream;
}

struct HostileName {
  std::string entryName;   // Windows-1252, as read from a dump
  std::string fileOnDisk;  // UTF-8, relative to the chosen folder
};

TEST(ExtractionFolder, HostileNamesLandInsideTheChosenFolder) {
  const std::string longStem(300, 'a');
  const std::string accents(200, '\xE9');  // 400 bytes in UTF-8
  const HostileName cases[] = {
      {"../../etc/passwd", "___.._etc_passwd"},
      {"/etc/passwd", "_etc_passwd"},
      {"..\\..\\win.ini", "___.._win.ini"},
      {".", "_"},
      {"..", "_ (2)"},  // the same cleaned name twice in one run
      {"", "_ (3)"},
      {".profile", "_profile"},
      {"...", "___"},
      {"dir/", "dir_"},
      {"C:\\boot.ini", "C:_boot.ini"},
      {"a\nb\tc\x7F", "a_b_c_"},
      {"\x01\x1F", "__"},
      {"c1\x81\x8D\x8F\x90\x9D", "c1_____"},  // undefined in Windows-1252: C1 controls
      {"\x1B]0;title\x07", "_]0;title_"},
      {"fim ", "fim "},
      {"m\xFAsica.mid", "m\xC3\xBAsica.mid"},
      {"0025-Diret\xF3rio.bin", "0025-Diret\xC3\xB3rio.bin"},
      {longStem + ".txt", std::string(251, 'a') + ".txt"},
      {accents + ".bmp",
       [] {
         std::string name;
         for (int i = 0; i < 125; ++i)
           name += "\xC3\xA9";
         return name + ".bmp";
       }()},
  };
  TempFolder root;
  fs::create_directories(root.Path() / "chosen");
  ExtractionFolder folder(root / "chosen");
  for (const HostileName& hostile : cases) {
    SCOPED_TRACE(hostile.fileOnDisk);
    const std::string written =
        folder.Save("", hostile.entryName, StreamOf(hostile.fileOnDisk)).path;
    EXPECT_EQ(written, hostile.fileOnDisk);
    EXPECT_LE(written.size(), MaxFileNameBytes);
    EXPECT_EQ(ReadText(root.Path() / "chosen" / hostile.fileOnDisk), hostile.fileOnDisk);
  }
  // Nothing but the chosen folder appeared next to it, and nothing below it but the files.
  EXPECT_EQ(Tree(root.Path()).size(), std::size(cases) + 1);
  for (const auto& item : fs::directory_iterator(root.Path() / "chosen")) {
    EXPECT_TRUE(item.is_regular_file()) << item.path();
  }
}

// Whatever bytes a dump holds, the cleaned name is one non-empty component of valid UTF-8 that
// neither hides nor climbs and fits the file system.
void ExpectOneSafeComponent(const std::string& entryName) {
  const std::string name = CleanEntryName(entryName);
  ASSERT_FALSE(name.empty());
  EXPECT_LE(name.size(), MaxFileNameBytes);
  EXPECT_NE(name.front(), '.');
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const bool c1 =
        byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0;
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || c1) << "control in " << name;
  }
  EXPECT_EQ(Windows1252ToUtf8(Utf8ToWindows1252(name)), name) << "not clean UTF-8: " << name;
}

TEST(ExtractionFolder, EveryNameCleansToOneSafeComponent) {
  for (int byte = 0; byte < 256; ++byte) {
    ExpectOneSafeComponent(std::string(1, static_cast<char>(byte)));
    ExpectOneSafeComponent(std::string(3, static_cast<char>(byte)));
  }
  std::uint32_t state = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::string name(1 + i % 300, '\0');
    for (char& c : name) {
      state = state * 1103515245 + 12345;
      // Mostly dots, separators and high bytes, the characters that matter here.
      constexpr char kAlphabet[] =
          "../\\\x01\x7F\xE9\x81"
          "a.";
      c = static_cast<char>(state >> 24 & 1 ? kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)]
                                            : state >> 16);
    }
    ExpectOneSafeComponent(name);
  }
}

TEST(ExtractionFolder, DuplicatesOfOneRunGetNumberedAndEarlierRunsAreReplaced) {
  TempFolder root;
  WriteText(root.Path() / "song.mid.gz", "left by an earlier run");
  {
    ExtractionFolder folder(root.Path().string());
    ASSERT_TRUE(folder.OpenSubfolder("Dir_159"));
    EXPECT_EQ(folder.Save("", "song.mid.gz", StreamOf("1")).path, "song.mid.gz");
    EXPECT_EQ(folder.Save("", "song.mid.gz", StreamOf("2")).path, "song.mid (2).gz");
    EXPECT_EQ(folder.Save("", "song.mid (2).gz", StreamOf("3")).path, "song.mid (2) (2).gz");
    EXPECT_EQ(folder.Save("", "song.mid.gz", StreamOf("4")).path, "song.mid (3).gz");
    EXPECT_EQ(folder.Save("", "README", StreamOf("5")).path, "README");
    EXPECT_EQ(folder.Save("", "README", StreamOf("6")).path, "README (2)");
    // The same name in another folder is no duplicate; names that clean alike are.
    EXPECT_EQ(folder.Save("Dir_159", "song.mid.gz", StreamOf("7")).path, "Dir_159/song.mid.gz");
    EXPECT_EQ(folder.Save("", "a/b", StreamOf("8")).path, "a_b");
    EXPECT_EQ(folder.Save("", "a\\b", StreamOf("9")).path, "a_b (2)");
  }
  EXPECT_EQ(ReadText(root.Path() / "song.mid.gz"), "1");
  EXPECT_EQ(ReadText(root.Path() / "song.mid (3).gz"), "4");
  // A second run replaces the files of the first one instead of numbering its own.
  ExtractionFolder again(root.Path().string());
  EXPECT_EQ(again.Save("", "song.mid.gz", StreamOf("new")).path, "song.mid.gz");
  EXPECT_EQ(ReadText(root.Path() / "song.mid.gz"), "new");
  EXPECT_FALSE(fs::exists(root.Path() / "song.mid (4).gz"));
}

TEST(ExtractionFolder, NumberedLongNamesStillFit) {
  const std::string clean = CleanEntryName(std::string(400, 'x') + ".wav");
  ASSERT_EQ(clean.size(), MaxFileNameBytes);
  const std::string second = NumberedName(clean, 2);
  EXPECT_EQ(second.size(), MaxFileNameBytes);
  EXPECT_EQ(second.substr(second.size() - 9), "x (2).wav");
}

// The second try for a name the target refuses: what Windows refuses in a name becomes '_'.
TEST(ExtractionFolder, WindowsSafeNamesLoseWhatWindowsRefuses) {
  const std::pair<std::string, std::string> cases[] = {
      {"a:b.txt", "a_b.txt"},
      {"<>:\"/\\|?*", "_________"},
      {"notes. .", "notes___"},
      {"song (2).mid", "song (2).mid"},
      {"caf\xC3\xA9 ok", "caf\xC3\xA9 ok"},
  };
  for (const auto& [name, safe] : cases) {
    EXPECT_EQ(WindowsSafeName(name), safe) << name;
  }
}

TEST(ExtractionFolder, SymbolicLinksAreNeverWrittenThrough) {
  TempFolder root;
  fs::create_directories(root.Path() / "chosen");
  fs::create_directories(root.Path() / "elsewhere");
  WriteText(root.Path() / "elsewhere" / "victim.txt", "precious");
  fs::create_symlink(root.Path() / "elsewhere" / "victim.txt", root.Path() / "chosen" / "a.txt");
  fs::create_symlink(root.Path() / "elsewhere", root.Path() / "chosen" / "Dir_37");
  fs::create_symlink(root.Path() / "elsewhere" / "new.txt", root.Path() / "chosen" / "b.txt");

  ExtractionFolder folder(root / "chosen");
  EXPECT_FALSE(folder.OpenSubfolder("Dir_37"));
  folder.Save("", "a.txt", StreamOf("extracted"));
  folder.Save("", "b.txt", StreamOf("extracted"));

  EXPECT_EQ(ReadText(root.Path() / "elsewhere" / "victim.txt"), "precious");
  EXPECT_FALSE(fs::exists(root.Path() / "elsewhere" / "new.txt"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root.Path() / "chosen" / "a.txt")));
  EXPECT_EQ(ReadText(root.Path() / "chosen" / "a.txt"), "extracted");
  EXPECT_EQ(ReadText(root.Path() / "chosen" / "b.txt"), "extracted");
}

// The dump being read may lie in the chosen folder, under an entry's name or linked there under
// another: it is recognised by its device and inode and never replaced.
TEST(ExtractionFolder, TheDumpBeingReadIsNeverReplaced) {
  TempFolder root;
  WriteText(root.Path() / "fw.bin", "the dump");
  fs::create_hard_link(root.Path() / "fw.bin", root.Path() / "also.bin");
  fs::create_symlink(root.Path() / "fw.bin", root.Path() / "link.bin");
  const int dump = ::open((root.Path() / "fw.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ExtractionFolder folder(root.Path().string(), IdentityOf(dump, "fw.bin"));
  ::close(dump);

  const SavedFile first = folder.Save("", "fw.bin", StreamOf("1"));
  EXPECT_EQ(first.path, "fw (2).bin");
  EXPECT_TRUE(first.sidesteppedDump);
  const SavedFile second = folder.Save("", "fw.bin", StreamOf("2"));
  EXPECT_EQ(second.path, "fw (3).bin");  // a duplicate of the run, no longer the dump's name
  EXPECT_FALSE(second.sidesteppedDump);
  EXPECT_EQ(folder.Save("", "also.bin", StreamOf("3")).path, "also (2).bin");
  EXPECT_EQ(folder.Save("", "link.bin", StreamOf("4")).path, "link.bin");  // only a link
  // A name the user chose: the first free numbered name.
  const SavedFile chosen = folder.SaveAs("fw.bin", StreamOf("5"));
  EXPECT_EQ(chosen.path, "fw (4).bin");
  EXPECT_TRUE(chosen.sidesteppedDump);
  EXPECT_EQ(folder.SaveAs("other.bin", StreamOf("6")).path, "other.bin");

  EXPECT_EQ(ReadText(root.Path() / "fw.bin"), "the dump");
  EXPECT_EQ(ReadText(root.Path() / "also.bin"), "the dump");
  EXPECT_EQ(ReadText(root.Path() / "link.bin"), "4");
  EXPECT_EQ(ReadText(root.Path() / "fw (4).bin"), "5");
  EXPECT_EQ(Tree(root.Path()),
            (std::vector<std::string>{"also (2).bin", "also.bin", "fw (2).bin", "fw (3).bin",
                                      "fw (4).bin", "fw.bin", "link.bin", "other.bin"}));
}

TEST(ExtractionFolder, AFolderInTheWayFailsAndLeavesNoPartialFile) {
  TempFolder root;
  fs::create_directories(root.Path() / "x.bin");
  WriteText(root.Path() / "Dir_47", "a file, not a folder");
  ExtractionFolder folder(root.Path().string());
  EXPECT_FALSE(folder.OpenSubfolder("Dir_47"));
  EXPECT_THROW(folder.Save("", "x.bin", StreamOf("data")), IoError);
  EXPECT_EQ(Tree(root.Path()), (std::vector<std::string>{"Dir_47", "x.bin"}));
  EXPECT_THROW(ExtractionFolder(root / "missing"), IoError);
}

}  // namespace
