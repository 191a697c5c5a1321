// The window's view of the volume's own folders, on real FAT32 volumes made by mkfs.fat and
// filled by mcopy: what the tree lists against mdir, what a chosen file loads and saves against
// mcopy's copy, extracting everything against mcopy -s -m, damage, deleted files, and the check
// box on dumps without a volume tree.
#include <zlib.h>

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <set>
#include <sstream>

#include "ScratchVolume.h"
#include "TextEncoding.h"
#include "VolumeFolderTree.h"
#include "VolumeFolders.h"
#include "WindowFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds deterministic bytes from a seed. The seed is multiplied by a fixed constant plus one, so
// seed 0 still starts from state 1, and each byte takes bits 24 to 31 of a shift-and-xor step. The
// same seed always gives the same bytes, so tests rebuild expected contents by calling it again.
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

// Saves an 8×8 picture of one colour as a BMP in memory, so the preview's centre pixel must show
// that colour.
Bytes BitmapOf(const QColor& colour) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return {data.begin(), data.end()};
}

// Compresses into a gzip stream: a window-bits value of 16 + MAX_WBITS asks zlib for the gzip
// wrapper. The buffer is deflateBound's size plus 32 spare bytes so one Z_FINISH call can
// complete, and total_out then trims it to what was written.
Bytes Gzipped(const Bytes& content) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, content.size()) + 32);
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// These names hold letters outside ASCII, and one of them is nested two folders deep, so the tree
// has to read names that no short name can hold.
const std::string kFragmented = "fragmentado em tr\u00eas.wav";
const std::string kJapanese = "\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt";
const std::string kNested = "M\u00fasicas/fase 1/faixa um.mp3";
const std::string kDeleted = "apagado por \u00faltimo.txt";

// The paths mdir lists, hidden files included: "/FOLDER/" and "/FOLDER/file".
std::set<std::string> MdirPaths(const fs::path& image) {
  // Lists the image recursively. Only lines starting with "::" are paths, and the prefix is
  // dropped.
  const ToolRun run = RunTool({"mdir", "-/", "-b", "-a", "-i", image.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> paths;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("::")) {
      paths.insert(line.substr(2));
    }
  }
  return paths;
}

std::string ItemPath(const QTreeWidgetItem* item) {
  // An item with children gets a trailing slash, matching mdir's folder form, and each ancestor's
  // name is put in front of it.
  std::string path = "/" + Text(item->text(0)) + (item->childCount() > 0 ? "/" : "");
  for (const QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
    path = "/" + Text(above->text(0)) + path;
  }
  return path;
}

// Collects in pre-order, so an item comes before everything it holds.
void CollectItems(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& items) {
  items.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) {
    CollectItems(item->child(i), items);
  }
}

std::vector<QTreeWidgetItem*> AllItems(QTreeWidget& tree) {
  std::vector<QTreeWidgetItem*> items;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    CollectItems(tree.topLevelItem(i), items);
  }
  return items;
}

class VolumeFoldersTest : public WindowTest {
 protected:
  // Builds the volume once for the whole suite and shares it through the static members.
  static void SetUpTestSuite() {
    WindowTest::SetUpTestSuite();
    // The volume keeps local time: the window and mtools both read it in UTC here.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Without the tools nothing is built, and SetUp then skips every test.
    missing = MissingVolumeTool();
    if (!missing.empty()) {
      return;
    }
    volume = new ScratchVolume(folder / "volume");
    ScratchVolume& v = *volume;
    for (const char* name : {"um.bin", "dois.bin", "tres.bin", "quatro.bin", "cinco.bin"}) {
      // Five 3000-byte files, each from a distinct seed, are copied in this order before two of
      // them are deleted to leave holes.
      contents[name] = Pattern(3000, contents.size() + 1);
      v.HostFile(name, contents[name]);
    }
    contents["Leia-me.txt"] = Bytes{'o', 'l', 0xC3, 0xA1, '\n'};
    contents[kJapanese] = Bytes{'n', 'i', 'h', 'o', 'n', 'g', 'o', '\n'};
    contents[kNested] = Pattern(2500, 9);
    contents["Figura.BMP"] = BitmapOf(Qt::red);
    contents["tela.bmp.gz"] = Gzipped(BitmapOf(Qt::blue));
    contents[kDeleted] = Pattern(1800, 10);
    for (const char* name : {"Leia-me.txt", "Figura.BMP", "tela.bmp.gz"}) {
      v.HostFile(name, contents[name]);
    }
    v.HostFile(kJapanese, contents[kJapanese]);
    v.HostFile(kNested, contents[kNested]);
    v.Copy({"um.bin", "dois.bin", "tres.bin", "quatro.bin", "cinco.bin"});
    // Holes after um.bin and tres.bin: the next file fills both and goes on after the last one.
    v.Delete("::/dois.bin");
    v.Delete("::/quatro.bin");
    v.ForgetAllocationHint();
    // 8000 bytes is more than the two holes hold, so the file ends up in three pieces, as
    // SelectionFollowsBetweenTheListAndTheTree asserts.
    contents[kFragmented] = Pattern(8000, 11);
    v.HostFile(kFragmented, contents[kFragmented]);
    v.Copy({kFragmented});
    // The folder is copied whole, together with its nested file.
    v.Copy({"Leia-me.txt", kJapanese, "Figura.BMP", "tela.bmp.gz", "M\u00fasicas"});
    v.HostFile(kDeleted, contents[kDeleted]);
    // The file is copied last and deleted at once, so no later copy reuses its clusters and its
    // bytes stay readable for the deleted-file test.
    v.Copy({kDeleted});
    v.Delete("::/" + kDeleted);
    volumeDump = (folder / "volume.bin").string();
    // Lays the image into the dump the tests open, once for the whole suite.
    SampleDumps::LayVolumeIntoPages(v.Image(), volumeDump);
  }

  static void TearDownTestSuite() {
    delete volume;
    volume = nullptr;
  }

  void SetUp() override {
    if (!missing.empty()) {
      // Reports the test as skipped, naming the missing tool, rather than failing it.
      GTEST_SKIP() << missing << " is missing: these tests build a real FAT32 volume with "
                   << "dosfstools and mtools (scripts/setup-deps installs them)";
    }
    // The window is set up only after the check, so a skipped test builds nothing.
    WindowTest::SetUp();
  }

  VolumeFolderTree& Tree() { return *form->TreeView1; }

  // Searches every item linearly by path. A miss is a non-fatal failure that returns null, so
  // callers assert on the result.
  QTreeWidgetItem* ItemAt(const std::string& path) {
    for (QTreeWidgetItem* item : AllItems(Tree())) {
      if (ItemPath(item) == path) {
        return item;
      }
    }
    ADD_FAILURE() << "no line for " << path;
    return nullptr;
  }

  // Chooses a line of the tree as a user does, with a mouse click on it.
  void ClickNode(const std::string& path) {
    QTreeWidgetItem* item = ItemAt(path);
    ASSERT_NE(item, nullptr);
    // Ancestors are expanded and the item is scrolled into view first, because an item that is not
    // shown has no area to click.
    for (QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
      above->setExpanded(true);
    }
    Tree().scrollToItem(item);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(item).center());
    // Lets the window handle the click before the test looks at the result.
    QApplication::processEvents();
  }

  void OpenVolumeWithTree() {
    Open(volumeDump);
    ASSERT_TRUE(form->Ckb_VolumeFolders->isEnabled());
    form->Ckb_VolumeFolders->click();
    // A form that is not shown cannot show the tree, so the first half holds only while the form
    // is on screen. The list box must be hidden relative to the form either way.
    ASSERT_TRUE(Tree().isVisible() || !form->isVisible());
    ASSERT_FALSE(form->ListBox1->isVisibleTo(form.get()));
  }

  int RowOfCluster(std::uint32_t cluster) {
    // Finds the list line that starts with "[ " and the cluster in six hex digits: cluster 0x2A
    // matches a line starting "[ 00002A". Returns -1 when no line does.
    for (int row = 0; row < form->ListBox1->count(); ++row) {
      const std::string line = Text(form->ListBox1->item(row)->text());
      if (line.starts_with("[ " + std::string(HexCluster(cluster)))) {
        return row;
      }
    }
    return -1;
  }

  static std::string HexCluster(std::uint32_t cluster) {
    char text[16];
    // Writes six upper-case digits, zero-padded. The 16-byte buffer holds any 32-bit value's eight
    // digits and the terminator.
    std::snprintf(text, sizeof text, "%06X", cluster);
    return text;
  }

  fs::path McopyOf(const std::string& volumePath) {
    // Uses a fresh folder for each call. mcopy -m keeps the file's modification time, which the
    // tests compare with what the window saves.
    const fs::path copied = FreshFolder("mcopy-one") / "copy";
    const ToolRun run =
        RunTool({"mcopy", "-m", "-i", volume->Image().string(), "::/" + volumePath, copied});
    EXPECT_EQ(run.status, 0) << run.err;
    return copied;
  }

  // These are static so that the suite's setup fills them once and every test reads the same
  // volume, dump and expected contents.
  static inline std::string missing;
  static inline ScratchVolume* volume = nullptr;
  static inline std::string volumeDump;
  static inline std::map<std::string, Bytes> contents;
};

TEST_F(VolumeFoldersTest, TheTreeListsWhatMdirListsFoldersFirstWithSizesAndClusters) {
  OpenVolumeWithTree();
  std::set<std::string> shown;
  for (QTreeWidgetItem* item : AllItems(Tree())) {
    shown.insert(ItemPath(item));
    // Drops the leading slash to match the contents keys. Folder paths end with a slash, so they
    // never match a file's key.
    const std::string path = ItemPath(item).substr(1);
    if (contents.contains(path)) {
      EXPECT_EQ(Text(item->text(1)), std::to_string(contents[path].size())) << path;
    }
  }
  // Both sets include hidden files and must hold exactly the same paths.
  EXPECT_EQ(shown, MdirPaths(volume->Image()));
  // In the root the folder comes before every file, whatever the directory's order.
  EXPECT_EQ(Text(Tree().topLevelItem(0)->text(0)), "M\u00fasicas");
  // The first cluster as the list shows it: the folder's run starts a list line.
  QTreeWidgetItem* music = Tree().topLevelItem(0);
  // Column 3 holds the first cluster as six hex digits, the same form the list lines start with.
  EXPECT_EQ(Text(music->text(3)).size(), 6u);
  EXPECT_GE(RowOfCluster(static_cast<std::uint32_t>(music->text(3).toUInt(nullptr, 16))), 0);
  // A folder's size column stays empty.
  EXPECT_EQ(Text(music->text(1)), "");
  // The deleted file is not listed until asked for.
  EXPECT_FALSE(shown.contains("/" + kDeleted));
}

TEST_F(VolumeFoldersTest, AChosenFileLoadsWholeAndSavesAsMcopyCopiesIt) {
  OpenVolumeWithTree();
  for (const std::string& path : {kFragmented, kNested, kJapanese}) {
    SCOPED_TRACE(path);
    ClickNode("/" + path);
    // The loaded stream is the file's whole content, the fragmented file included.
    EXPECT_EQ(StreamBytes(*form), contents[path]);
    const fs::path saved = FreshFolder("saved") / "saved file";
    prompts.saveAnswers.push_back(saved.string());
    form->Btn_ExtractSelected->click();
    ASSERT_FALSE(prompts.saveDialogs.empty());
    // Only the last part of the path is proposed, so kNested offers "faixa um.mp3" without its
    // folders.
    EXPECT_EQ(prompts.saveDialogs.back().fileName,
              Utf8ToWindows1252(fs::path(path).filename().string()));
    EXPECT_EQ(FileBytes(saved), contents[path]);
    // An unedited file keeps the time the volume records, the same time mcopy -m gives its copy.
    EXPECT_EQ(fs::last_write_time(saved), fs::last_write_time(McopyOf(path)));
    EXPECT_EQ(prompts.messages.back().icon, MessageIcon::Information);
  }
}

TEST_F(VolumeFoldersTest, AnEditedFileSavesItsEditsWithTheTimeOfSaving) {
  OpenVolumeWithTree();
  ClickNode("/Leia-me.txt");
  // Clicks the first byte's cell, then types two hex digits that together replace that byte with
  // 0x41.
  ClickHexCell(0, 0);
  QTest::keyClicks(form->QorHex1, "41");
  ASSERT_TRUE(form->QorHex1->IsModified());
  // Choosing another file asks first; cancelling keeps the edited one chosen and loaded.
  ClickNode("/" + kNested);
  // Exactly one question is asked, and it names the edited file.
  ASSERT_EQ(prompts.saveChangesQuestions.size(), 1u);
  EXPECT_NE(prompts.saveChangesQuestions[0].find("Leia-me.txt"), std::string::npos);
  EXPECT_EQ(Text(Tree().currentItem()->text(0)), "Leia-me.txt");
  EXPECT_EQ(StreamBytes(*form)[0], 0x41);

  const fs::path saved = FreshFolder("edited") / "Leia-me.txt";
  prompts.saveAnswers.push_back(saved.string());
  form->Btn_ExtractSelected->click();
  Bytes expected = contents["Leia-me.txt"];
  expected[0] = 0x41;
  EXPECT_EQ(FileBytes(saved), expected);
  // Saved edits carry the time of saving rather than the volume's stored time, so the time differs
  // from mcopy's copy.
  EXPECT_NE(fs::last_write_time(saved), fs::last_write_time(McopyOf("Leia-me.txt")));
  // Saving clears the modified mark.
  EXPECT_FALSE(form->QorHex1->IsModified());
}

TEST_F(VolumeFoldersTest, BitmapsPreviewByTheirRealNameInAnyCaseAlsoGzipped) {
  OpenVolumeWithTree();
  const std::pair<std::string, QRgb> cases[] = {{"Figura.BMP", qRgb(255, 0, 0)},
                                                {"tela.bmp.gz", qRgb(0, 0, 255)}};
  for (const auto& [path, colour] : cases) {
    SCOPED_TRACE(path);
    ClickNode("/" + path);
    EXPECT_EQ(StreamBytes(*form), contents[path]);
    // The preview's centre pixel must be the picture's colour, and for the gzipped file that means
    // after unpacking.
    const QImage shown = form->Image1->pixmap().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), colour);
  }
  ClickNode("/Leia-me.txt");
  // A text file leaves the preview blank.
  EXPECT_TRUE(PreviewIsBlank(*form));
}

TEST_F(VolumeFoldersTest, ExtractAllWithTheTreeWritesWhatMcopyCopies) {
  OpenVolumeWithTree();
  const fs::path chosen = FreshFolder("all");
  // The answer names a file inside the chosen folder. The extracted tree is then compared with
  // mcopy's recursive copy of the root.
  prompts.saveAnswers.push_back((chosen / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  // When every file extracts whole, exactly one message appears, an information box.
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.messages.back().shownText;
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  const fs::path copied = FreshFolder("mcopy-all");
  const ToolRun run =
      RunTool({"mcopy", "-s", "-m", "-i", volume->Image().string(), "::/", copied.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FirstDifference(chosen, copied), "");
}

TEST_F(VolumeFoldersTest, SelectionFollowsBetweenTheListAndTheTree) {
  Open(volumeDump);
  // The fragmented file's chain, from its first cluster on, as the allocation table holds it.
  const std::uint32_t first =
      volume->FirstClusterAt(volume->FindShortEntry(volume->RootCluster(), "FRAGME~1WAV"));
  // Walks the chain and records each cluster reached by a jump rather than by +1: chain 10, 11,
  // 20, 21, 30 gives pieces 10, 20 and 30. The walk stops at the first entry of 0x0FFFFFF8 or
  // more.
  std::vector<std::uint32_t> pieces = {first};
  for (std::uint32_t cluster = first, next = volume->TableEntry(cluster); next < 0x0FFFFFF8;
       cluster = next, next = volume->TableEntry(next)) {
    if (next != cluster + 1) {
      pieces.push_back(next);
    }
  }
  // Two holes plus the run after cinco.bin give three pieces.
  ASSERT_EQ(pieces.size(), 3u);
  // The list line of any piece, then the box: the file is chosen and loaded whole. Back to
  // the list: the line where the chain starts.
  for (const std::uint32_t piece : pieces) {
    SCOPED_TRACE(piece);
    const int row = RowOfCluster(piece);
    ASSERT_GE(row, 0);
    // Choosing any piece's line and then switching to the tree selects the file. Switching back
    // selects the line of its first cluster.
    ClickLine(row);
    form->Ckb_VolumeFolders->click();
    ASSERT_NE(Tree().currentItem(), nullptr);
    EXPECT_EQ(ItemPath(Tree().currentItem()), "/" + kFragmented);
    EXPECT_EQ(StreamBytes(*form), contents[kFragmented]);
    form->Ckb_VolumeFolders->click();
    EXPECT_TRUE(form->ListBox1->isVisibleTo(form.get()));
    EXPECT_EQ(form->ListBox1->currentRow(), RowOfCluster(first));
  }
}

TEST_F(VolumeFoldersTest, AltPTogglesTheTreeAndEnterOpensAFolder) {
  Open(volumeDump);
  ShowAndActivate();
  // A mnemonic clicks its check box a moment later, as the box shows itself pressed.
  QTest::keyClick(form->QorHex1, Qt::Key_P, Qt::AltModifier);
  // QTRY_VERIFY polls, because the mnemonic's click arrives a moment after the key.
  QTRY_VERIFY(Tree().isVisible());
  Tree().setFocus();
  // Home picks the first item, which is the folder, since folders come first.
  QTest::keyClick(&Tree(), Qt::Key_Home);
  QTreeWidgetItem* music = Tree().topLevelItem(0);
  ASSERT_EQ(Tree().currentItem(), music);
  EXPECT_FALSE(music->isExpanded());
  // Return toggles the folder: the first press opens it and the second closes it.
  QTest::keyClick(&Tree(), Qt::Key_Return);
  EXPECT_TRUE(music->isExpanded());
  QTest::keyClick(&Tree(), Qt::Key_Return);
  EXPECT_FALSE(music->isExpanded());
  // Typing a name's first letters moves to it.
  QTest::keyClicks(&Tree(), "tel");
  EXPECT_EQ(Text(Tree().currentItem()->text(0)), "tela.bmp.gz");
  // Alt+P pressed in the tree switches back to the list.
  QTest::keyClick(&Tree(), Qt::Key_P, Qt::AltModifier);
  QTRY_VERIFY(form->ListBox1->isVisible());
  EXPECT_FALSE(Tree().isVisible());
}

TEST_F(VolumeFoldersTest, DeletedFilesShowGreyedAndSaveAsAGuess) {
  OpenVolumeWithTree();
  ASSERT_FALSE(Tree().ShowsDeleted());
  // The context menu's item.
  auto* showDeleted = Tree().findChild<QAction*>();
  ASSERT_NE(showDeleted, nullptr);
  EXPECT_EQ(Text(showDeleted->text()), "Mostrar apagados");
  showDeleted->trigger();
  ASSERT_TRUE(Tree().ShowsDeleted());
  QTreeWidgetItem* item = ItemAt("/" + kDeleted);
  ASSERT_NE(item, nullptr);
  // Greyed means the item's foreground differs from the palette's normal text colour.
  EXPECT_NE(item->foreground(0).color(), Tree().palette().color(QPalette::Active, QPalette::Text));
  ClickNode("/" + kDeleted);
  // The guess reads the old clusters back as the full content, which works because no later copy
  // reused them.
  EXPECT_EQ(StreamBytes(*form), contents[kDeleted]);
  const fs::path saved = FreshFolder("deleted") / "guess.txt";
  prompts.saveAnswers.push_back(saved.string());
  form->Btn_ExtractSelected->click();
  EXPECT_EQ(FileBytes(saved), contents[kDeleted]);
  // The second message is a warning whose text contains "palpite".
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[1].shownText.find("palpite"), std::string::npos);
}

TEST_F(VolumeFoldersTest, TheBoxIsDisabledWithoutAVolumeTreeAndSaysWhy) {
  const struct {
    std::string dump;
    const char* reason;
  } cases[] = {{titanDump, "tabela de diret"}, {fatDump, "cluster raiz"}, {"", "Abra um dump"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    // Each case gets a fresh window, so no earlier dump's state carries over.
    form = std::make_unique<TForm1>();
    if (!c.dump.empty()) {
      Open(c.dump);
    }
    EXPECT_FALSE(form->Ckb_VolumeFolders->isEnabled());
    EXPECT_NE(Text(form->Ckb_VolumeFolders->toolTip()).find(c.reason), std::string::npos)
        << Text(form->Ckb_VolumeFolders->toolTip());
  }
  // Ticked on a volume, the box goes off with the next dump that has no tree.
  Open(volumeDump);
  form->Ckb_VolumeFolders->click();
  // Opening a dump that has no tree unticks the box and brings the list back.
  Open(titanDump);
  EXPECT_FALSE(form->Ckb_VolumeFolders->isChecked());
  EXPECT_TRUE(form->ListBox1->isVisibleTo(form.get()));
}

// A file whose chain runs into a free entry: a warning icon, the warning as its tooltip, and
// saving it says how much is missing.
TEST_F(VolumeFoldersTest, ADamagedFileCarriesItsWarningAndSavingSaysWhatIsMissing) {
  ScratchVolume damaged(folder / "damaged");
  damaged.HostFile("curto.bin", Pattern(5000, 12));
  damaged.Copy({"curto.bin"});
  const std::uint32_t first =
      damaged.FirstClusterAt(damaged.FindShortEntry(damaged.RootCluster(), "CURTO   BIN"));
  // Frees the table entry of cluster first + 1, so the chain runs into a free entry. The checks
  // expect 2048 of the 5000 bytes to be read, which leaves 5000 − 2048 = 2952 missing.
  damaged.SetTableEntry(first + 1, 0);
  const std::string dump = (folder / "damaged.bin").string();
  SampleDumps::LayVolumeIntoPages(damaged.Image(), dump);

  Open(dump);
  form->Ckb_VolumeFolders->click();
  QTreeWidgetItem* item = ItemAt("/curto.bin");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->icon(0).isNull());
  EXPECT_NE(Text(item->toolTip(0)).find("2048 de 5000 bytes"), std::string::npos)
      << Text(item->toolTip(0));
  ClickNode("/curto.bin");
  const Bytes whole = Pattern(5000, 12);
  // The loaded stream holds only the 2048 bytes that the chain reaches.
  EXPECT_EQ(StreamBytes(*form), Bytes(whole.begin(), whole.begin() + 2048));
  prompts.saveAnswers.push_back((FreshFolder("short") / "curto.bin").string());
  form->Btn_ExtractSelected->click();
  // Two messages appear, and the second is a warning giving the missing byte count.
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[1].shownText.find("faltam 2952 de 5000 bytes"), std::string::npos)
      << prompts.messages[1].shownText;
}

TEST_F(VolumeFoldersTest, ExtractingAllOfACutDumpWarnsAfterTheSuccessBox) {
  ScratchVolume cut(folder / "cut");
  cut.HostFile("um.bin", Pattern(100 * 1024, 14));
  cut.HostFile("dois.bin", Pattern(100 * 1024, 15));
  cut.Copy({"um.bin", "dois.bin"});
  const std::string dump = (folder / "cut.bin").string();
  SampleDumps::LayVolumeIntoPages(cut.Image(), dump);
  // Truncates the dump to 1500000 bytes. The checks below show that this cuts dois.bin while
  // um.bin survives whole.
  fs::resize_file(dump, 1500000);

  Open(dump);
  form->Ckb_VolumeFolders->click();
  const fs::path chosen = FreshFolder("cut-all");
  prompts.saveAnswers.push_back((chosen / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  // Three messages appear in order: the success box, a warning naming the cut file, then one with
  // "/dois.bin: incompleto".
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  EXPECT_NE(prompts.messages[1].shownText.find("1 arquivo foi extra\u00eddo incompleto"),
            std::string::npos)
      << prompts.messages[1].shownText;
  EXPECT_NE(prompts.messages[1].shownText.find("dois.bin"), std::string::npos);
  EXPECT_NE(prompts.messages[2].shownText.find("/dois.bin: incompleto"), std::string::npos)
      << prompts.messages[2].shownText;
  EXPECT_EQ(FileBytes(chosen / "um.bin"), Pattern(100 * 1024, 14));
  // dois.bin is written shorter than its 100 KiB.
  EXPECT_LT(fs::file_size(chosen / "dois.bin"), 100u * 1024);
}

// ---- the widget-free parts ----

// A deleted entry whose recorded size is far larger than the volume: the guess stops at the end
// of what the dump holds instead of asking for the size it records.
TEST_F(VolumeFoldersTest, ADeletedFileIsGuessedNoFurtherThanTheDumpHolds) {
  ScratchVolume v(folder / "huge");
  v.HostFile("apagado.txt", Pattern(3000, 16));
  v.Copy({"apagado.txt"});
  v.Delete("::/apagado.txt");
  // The deleted entry's short name, with its first byte replaced by 0xE5, the mark FAT gives a
  // deleted entry.
  const std::int64_t entry = v.FindShortEntry(v.RootCluster(), "\xE5PAGADO TXT");
  ASSERT_GE(entry, 0);
  // Bytes 28 to 31 of a directory entry hold the file size. 0xFFFFFFFF records about 4 GiB, far
  // beyond this volume.
  v.PatchWord(entry + 28, 0xFFFFFFFF, 4);
  const std::string dump = (folder / "huge.bin").string();
  SampleDumps::LayVolumeIntoPages(v.Image(), dump);

  DumpImage image;
  image.Open(dump);
  // The tree is read with true, and it then holds the deleted node searched for below.
  const WindowVolumeTree read = ReadWindowVolumeTree(image, true);
  ASSERT_TRUE(read.tree.has_value()) << read.unavailable;
  const auto file = std::find_if(read.tree->nodes.begin(), read.tree->nodes.end(),
                                 [](const VolumeNode& node) { return node.deleted; });
  ASSERT_NE(file, read.tree->nodes.end());
  PagedVolumeBytes bytes = image.Volume();
  MemoryStream stream;
  LoadDeletedVolumeFile(bytes, read.tree->volume, *file, stream);
  const std::int64_t start = read.tree->volume.ClusterOffset(file->firstCluster);
  const FatVolume& layout = read.tree->volume;
  // The expected length runs from the file's first cluster to the lower of two ends: the dump's
  // end, or the offset of cluster clusterCount + 2. That cluster is the first number past the last
  // data cluster, because data clusters are numbered from 2.
  EXPECT_EQ(stream.Size(),
            std::min(bytes.Size(), layout.ClusterOffset(layout.clusterCount + 2)) - start);
  const Bytes content = Pattern(3000, 16);
  const auto held = stream.Bytes();
  ASSERT_GE(held.size(), content.size());
  // The original 3000 bytes lead the guess, and after them comes whatever the following clusters
  // hold.
  EXPECT_TRUE(std::equal(content.begin(), content.end(), held.begin()));
}

// Only a final .bmp, or a final .bmp.gz pair, decides the preview, in any letter case. A bare
// "bmp", or a .bmp that is not last, gives None.
TEST(VolumePreview, TheNameDecidesInAnyCase) {
  const std::pair<const char*, VolumePreview> cases[] = {
      {"a.bmp", VolumePreview::Bitmap},
      {"A.BMP", VolumePreview::Bitmap},
      {"x.Bmp.GZ", VolumePreview::GzipBitmap},
      {"a.gz", VolumePreview::None},
      {"bmp", VolumePreview::None},
      {"a.bmp.txt", VolumePreview::None},
  };
  for (const auto& [name, preview] : cases) {
    EXPECT_EQ(VolumePreviewOf(name), preview) << name;
  }
}

TEST(VolumePreview, GunzipIsBoundedAndRefusesWhatIsNotWholeGzip) {
  const Bytes content = Pattern(100000, 13);
  const Bytes packed = Gzipped(content);
  // A limit equal to the unpacked size is enough, while one byte less gives nullopt.
  EXPECT_EQ(GunzipBounded(packed, content.size()), content);
  EXPECT_EQ(GunzipBounded(packed, content.size() - 1), std::nullopt);
  // A stream cut in half, bytes that are not gzip, and empty input each give nullopt.
  EXPECT_EQ(GunzipBounded(std::span(packed).first(packed.size() / 2), 1 << 20), std::nullopt);
  EXPECT_EQ(GunzipBounded(content, 1 << 20), std::nullopt);
  EXPECT_EQ(GunzipBounded({}, 1 << 20), std::nullopt);
}

}  // namespace
