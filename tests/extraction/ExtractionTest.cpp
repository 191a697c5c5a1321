/*
 * Drives the extraction run twice over: first with made-up entry lists and a fake loader, then
 * with dump images built by SampleDumps. Each test checks where each entry's file lands and what
 * it holds. Entries builds the list. PositionLoader stands in for the engine by writing each
 * entry's position as text into one shared stream. ExtractAll and ExtractEntries are judged by the
 * paths they return, the tree they leave in a TempFolder and the progress they report. The sample
 * suite writes its dump once per suite and removes it after the last test.
 */
#include "Extraction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "DirectoryEntryIndexes.h"
#include "DumpImage.h"
#include "IoError.h"
#include "SampleDumps.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Positions run from 1 to count and names follow them, so 0-based entry i is position i + 1 and
// file(i+1).bin; every folder check below relies on that offset of one.
std::vector<DumpEntry> Entries(int count, DumpKind kind) {
  std::vector<DumpEntry> entries(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries[i].kind = kind;
    entries[i].position = i + 1;
    entries[i].name = "file" + std::to_string(i + 1) + ".bin";
    entries[i].named = true;
  }
  return entries;
}

// A loader whose stream holds the entry's list position as text.
struct PositionLoader {
  MemoryStream stream;
  std::vector<std::size_t> loaded;
  // Each call records the 0-based index, then clears and refills the one stream, so index 47
  // writes 'entry 48'; the extent is built from the text's length.
  LoadedEntry operator()(std::size_t index) {
    loaded.push_back(index);
    stream.Clear();
    const std::string text = "entry " + std::to_string(index + 1);
    stream.Write(text.data(), text.size());
    return {stream, {stream.Size(), stream.Size(), false}};
  }
};

TEST(Extraction, FolderOfEachPositionCarriesOverToTheNextDirectoryPosition) {
  struct Case {
    int position;
    const char* folder;
  };
  // Each position takes the folder of the latest directory position at or below it: 36 comes
  // before any and stays at the top, 46 is still in Dir_37, 158 falls back to Dir_147 and 5000
  // stays in Dir_726.
  const Case cases[] = {{1, ""},        {36, ""},         {37, "Dir_37"},   {46, "Dir_37"},
                        {47, "Dir_47"}, {158, "Dir_147"}, {726, "Dir_726"}, {5000, "Dir_726"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FolderNameFor(c.position, DumpKind::AllocationTable, false), c.folder) << c.position;
    // With the structure ignored, or for a directory-table dump, no position gets a folder.
    EXPECT_EQ(FolderNameFor(c.position, DumpKind::AllocationTable, true), "");
    EXPECT_EQ(FolderNameFor(c.position, DumpKind::DirectoryTable, false), "");
  }
}

TEST(Extraction, AllEntriesRebuildTheFoldersUnlessTheStructureIsIgnored) {
  const auto entries = Entries(48, DumpKind::AllocationTable);
  {
    TempFolder out;
    PositionLoader loader;
    std::vector<std::size_t> progress;
    // std::ref makes ExtractAll call this loader rather than a copy of it, so whatever it records
    // stays visible to the test.
    const auto written =
        ExtractAll(out.Path().string(), std::nullopt, entries, DumpKind::AllocationTable, false,
                   std::ref(loader), [&](std::size_t saved, std::size_t total) {
                     EXPECT_EQ(total, 48u);
                     progress.push_back(saved);
                   });
    ASSERT_EQ(written.size(), 48u);
    // There is one more report than there are entries, and the last one is 48 of 48.
    EXPECT_EQ(progress.size(), 49u);
    EXPECT_EQ(progress.back(), 48u);
    // written is indexed by list index: index 35 is position 36, still above the first directory,
    // and index 36 is position 37, the first one in Dir_37.
    EXPECT_EQ(written[35].path, "file36.bin");
    EXPECT_EQ(written[36].path, "Dir_37/file37.bin");
    EXPECT_EQ(written[45].path, "Dir_37/file46.bin");
    EXPECT_EQ(written[46].path, "Dir_47/file47.bin");
    EXPECT_EQ(ReadText(out.Path() / "Dir_47" / "file48.bin"), "entry 48");
    // The tree holds the 48 files plus the two folders Dir_37 and Dir_47.
    EXPECT_EQ(Tree(out.Path()).size(), 48u + 2u);
  }
  for (const DumpKind kind : {DumpKind::AllocationTable, DumpKind::DirectoryTable}) {
    TempFolder out;
    PositionLoader loader;
    // Setting the flag for an allocation table, or extracting a directory-table dump, leaves all
    // 48 files flat with no folder.
    ExtractAll(out.Path().string(), std::nullopt, entries, kind, kind == DumpKind::AllocationTable,
               std::ref(loader));
    const auto tree = Tree(out.Path());
    EXPECT_EQ(tree.size(), 48u);
    EXPECT_FALSE(fs::exists(out.Path() / "Dir_37"));
  }
}

TEST(Extraction, AFolderThatCannotBeCreatedSendsItsFilesToTheChosenFolder) {
  TempFolder out;
  // A plain file named Dir_37 stands where that folder must go.
  WriteText(out.Path() / "Dir_37", "in the way");
  PositionLoader loader;
  const auto written =
      ExtractAll(out.Path().string(), std::nullopt, Entries(48, DumpKind::AllocationTable),
                 DumpKind::AllocationTable, false, std::ref(loader));
  // Positions 37 to 46 fall back to the chosen folder, while position 47 still gets Dir_47, and
  // the blocking file keeps its text.
  EXPECT_EQ(written[36].path, "file37.bin");
  EXPECT_EQ(written[45].path, "file46.bin");
  EXPECT_EQ(written[46].path, "Dir_47/file47.bin");
  EXPECT_EQ(ReadText(out.Path() / "Dir_37"), "in the way");
}

TEST(Extraction, AFailureEndsTheRunAndKeepsWhatWasSaved) {
  const auto entries = Entries(10, DumpKind::DirectoryTable);
  {
    TempFolder out;
    PositionLoader loader;
    std::size_t lastProgress = 0;
    // Index 4 is the fifth entry, so four files are saved before the throw.
    auto failingAtFive = [&](std::size_t index) -> LoadedEntry {
      if (index == 4) {
        throw IoError("Cannot read file", EIO, "dump.bin");
      }
      return loader(index);
    };
    EXPECT_THROW(
        ExtractAll(out.Path().string(), std::nullopt, entries, DumpKind::DirectoryTable, false,
                   failingAtFive, [&](std::size_t saved, std::size_t) { lastProgress = saved; }),
        IoError);
    // The last report is 4: progress was told of each saved file and of nothing after the failure.
    EXPECT_EQ(lastProgress, 4u);
    EXPECT_EQ(Tree(out.Path()),
              (std::vector<std::string>{"file1.bin", "file2.bin", "file3.bin", "file4.bin"}));
  }
  {
    TempFolder out;
    // A folder named file3.bin blocks the third save, not the third load.
    fs::create_directories(out.Path() / "file3.bin");
    PositionLoader loader;
    EXPECT_THROW(ExtractAll(out.Path().string(), std::nullopt, entries, DumpKind::DirectoryTable,
                            false, std::ref(loader)),
                 IoError);
    // Three loads happened, so the run failed while saving the loaded third entry and stopped
    // before loading the fourth.
    EXPECT_EQ(loader.loaded.size(), 3u);
    EXPECT_TRUE(fs::exists(out.Path() / "file2.bin"));
    EXPECT_FALSE(fs::exists(out.Path() / "file4.bin"));
  }
}

TEST(Extraction, ChosenEntriesGoWhereAFullRunPutsThem) {
  TempFolder out;
  PositionLoader loader;
  // Indexes are 0-based and out of order: 46 is position 47, 2 is position 3 and 40 is position
  // 41.
  const std::vector<std::size_t> chosen = {46, 2, 40};
  const auto written =
      ExtractEntries(out.Path().string(), std::nullopt, Entries(48, DumpKind::AllocationTable),
                     chosen, DumpKind::AllocationTable, false, std::ref(loader));
  // Entries are loaded in the order given, not sorted.
  EXPECT_EQ(loader.loaded, chosen);
  // Each chosen file lands in the folder a full run would give it, and only folders that hold a
  // chosen file are made.
  EXPECT_EQ(Tree(out.Path()), (std::vector<std::string>{"Dir_37", "Dir_37/file41.bin", "Dir_47",
                                                        "Dir_47/file47.bin", "file3.bin"}));
  // 48 is one past the last index of a 48-entry list.
  const std::vector<std::size_t> beyond = {48};
  EXPECT_THROW(
      ExtractEntries(out.Path().string(), std::nullopt, Entries(48, DumpKind::AllocationTable),
                     beyond, DumpKind::AllocationTable, false, std::ref(loader)),
      std::out_of_range);
}

// The preview is the window's business: a bitmap that no decoder could read is loaded and saved
// like any other file, and the run goes on.
TEST(Extraction, ABitmapThatCannotBeDecodedDoesNotEndTheRun) {
  SampleDumps::AllocationTableImageBuilder builder;
  // These bytes begin with BM but are not a readable bitmap.
  const SampleDumps::Bytes broken = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  builder.AddFile(broken);
  builder.AddFile(SampleDumps::MakeText("after the broken bitmap"));
  TempFolder out;
  const std::string dumpPath = out / "broken.bin";
  SampleDumps::WriteDump(dumpPath, builder.Build());
  DumpImage image;
  image.Open(dumpPath);
  // The broken bitmap must be the third entry, index 2, which is where the preview and saved-file
  // checks look.
  ASSERT_GE(image.Entries().size(), 4u);
  ASSERT_EQ(image.Entries()[2].name, "0003-Arquivo.bmp");
  MemoryStream stream;
  fs::create_directories(out.Path() / "files");
  std::vector<bool> previews;
  const auto written =
      ExtractAll((out.Path() / "files").string(), image.DumpIdentity(), image.Entries(),
                 image.Kind(), false, [&](std::size_t index) -> LoadedEntry {
                   const EntryLoad load = image.LoadEntry(static_cast<int>(index), stream);
                   previews.push_back(load.preview);
                   return {stream, load.extent};
                 });
  EXPECT_EQ(written.size(), image.Entries().size());
  // The load still reports a preview for index 2, though no picture can be made of it.
  EXPECT_TRUE(previews[2]);
  const std::string saved = ReadText(out.Path() / "files" / "0003-Arquivo.bmp");
  // The saved file is 1024 bytes, longer than the nine written bytes, and it begins with them
  // unchanged.
  ASSERT_EQ(saved.size(), 1024u);
  EXPECT_EQ(saved.substr(0, broken.size()), std::string(broken.begin(), broken.end()));
  // The entry after the bitmap is saved too, so the run went on.
  EXPECT_EQ(ReadText(out.Path() / "files" / "0004-Outros.bin").substr(0, 5), "after");
}

// The whole road on the sample dump: the engine loads each entry and the run saves it. Bitmaps
// are saved byte for byte, whether or not a picture could be made of them.
class SampleExtraction : public testing::Test {
 protected:
  // The path is static and heap-held so that one dump file serves every test of the suite; the
  // process id keeps separate runs of the test binary from sharing it.
  static void SetUpTestSuite() {
    dumpPath_ = new std::string(testing::TempDir() + "/md4-extraction-sample-fat-" +
                                std::to_string(::getpid()) + ".bin");
    SampleDumps::WriteDump(*dumpPath_, SampleDumps::MakeSampleFatDump());
  }
  // Removes the dump and frees the path after the suite's last test.
  static void TearDownTestSuite() {
    fs::remove(*dumpPath_);
    delete dumpPath_;
  }
  static std::string* dumpPath_;
};
std::string* SampleExtraction::dumpPath_ = nullptr;

TEST_F(SampleExtraction, ExtractsEveryEntryIntoTheVolumeFolders) {
  DumpImage image;
  image.Open(*dumpPath_);
  ASSERT_GE(image.Entries().size(), 730u);
  TempFolder out;
  MemoryStream stream;
  const auto written =
      ExtractAll(out.Path().string(), image.DumpIdentity(), image.Entries(), image.Kind(), false,
                 [&](std::size_t index) -> LoadedEntry {
                   return {stream, image.LoadEntry(static_cast<int>(index), stream).extent};
                 });
  ASSERT_EQ(written.size(), image.Entries().size());

  EXPECT_TRUE(fs::is_regular_file(out.Path() / "System.ini"));
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "Dir_37" / "0025-Diret\xC3\xB3rio.bin"));
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "Dir_37" / "can\xC3\xA7\xC3\xA3o.mid.gz"));
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "Dir_159" / "tema.mid.gz"));
  // Two entries with the same name keep both files, the second with ' (2)' put before its last
  // extension.
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "Dir_159" / "tema.mid (2).gz"));
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "Dir_170" / "hit_area0.bmp"));
  // A bitmap is saved whole, in a size that is a multiple of 1024 bytes.
  EXPECT_EQ(fs::file_size(out.Path() / "Dir_627" / "Selected_Music.bmp") % 1024, 0u);

  // domino.bms.gz comes out corrected: the valid gzip file, padded to whole clusters.
  const auto domino = SampleDumps::DominoGzip();
  const std::string saved = ReadText(out.Path() / "Dir_147" / "domino.bms.gz");
  // The saved file may be longer than the gzip bytes, so only its start is compared.
  ASSERT_GE(saved.size(), domino.size());
  EXPECT_TRUE(std::equal(domino.begin(), domino.end(), saved.begin(),
                         [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));

  // Only folders at the top of the output are counted, and there must be as many as there are
  // directory entry indexes.
  std::size_t folders = 0;
  for (const auto& item : fs::directory_iterator(out.Path())) {
    folders += item.is_directory() ? 1 : 0;
  }
  EXPECT_EQ(folders, DirectoryEntryIndexes.size());
}

}  // namespace
