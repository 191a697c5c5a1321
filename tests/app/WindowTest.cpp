#include "U_Dizavaz_Idu_Zored.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include "DumpMessages.h"
#include "QorHex.h"
#include "SampleDumps.h"
#include "ScriptedPrompts.h"
#include "TextEncoding.h"

namespace fs = std::filesystem;

namespace {

const std::string kMessageTitle = "Tavo -> Zuvezo Dezevovid...";

std::string Text(const QString& text) {
  return text.toStdString();
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> StreamBytes(TForm1& form) {
  const auto bytes = form.QorHex1->FStream()->Bytes();
  return {bytes.begin(), bytes.end()};
}

// The allocation-table loader delivers whole 1024-byte clusters: the content, then whatever
// fills its last cluster.
void ExpectClustersOf(const std::vector<std::uint8_t>& stream,
                      const std::vector<std::uint8_t>& content) {
  EXPECT_EQ(stream.size(), std::max<std::size_t>(1, (content.size() + 1023) / 1024) * 1024);
  ASSERT_GE(stream.size(), content.size());
  EXPECT_TRUE(std::equal(content.begin(), content.end(), stream.begin()));
}

bool PreviewIsBlank(TForm1& form) {
  const QImage picture = form.Image1->pixmap().toImage();
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != qRgb(255, 255, 255)) {
        return false;
      }
    }
  }
  return true;
}

class WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
      application = new QApplication(argc, argv);
    }
    // ctest runs each test as a process of its own, several at once: each gets its own folder.
    folder = fs::path(testing::TempDir()) / ("window-test-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fatDump = (folder / "sample-fat.bin").string();
    titanDump = (folder / "sample-titan.bin").string();
    SampleDumps::WriteDump(fatDump, SampleDumps::MakeSampleFatDump());
    SampleDumps::WriteDump(titanDump, SampleDumps::MakeSampleTitanDump());
  }

  void SetUp() override { form = std::make_unique<TForm1>(); }

  void Open(const std::string& path) {
    prompts.openAnswers.push_back(path);
    form->Btn_OpenFile->click();
  }

  // Selects a line as a user does, with a mouse click on it.
  void ClickLine(int row) {
    QListWidget* list = form->ListBox1;
    list->scrollToItem(list->item(row));
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }

  // Shows the window and makes it the active one, as a user's window is.
  void ShowAndActivate() {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  fs::path FreshFolder(const std::string& name) {
    const fs::path path = folder / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }

  static inline QApplication* application = nullptr;
  static inline fs::path folder;
  static inline std::string fatDump;
  static inline std::string titanDump;

  ScriptedPrompts prompts;
  std::unique_ptr<TForm1> form;
};

TEST_F(WindowTest, StartsEmptyWithBothTabsAndTheirCaptions) {
  EXPECT_EQ(Text(form->windowTitle()), "Tavo - Extrator de arquivos do firmware do MD4....");
  EXPECT_EQ(form->size(), QSize(754, 608));
  EXPECT_TRUE(form->PageControl1->isTabVisible(0));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
  EXPECT_EQ(Text(form->Label41->text()), "1º Cluster");
  EXPECT_EQ(Text(form->Label42->text()), "Offset");
  EXPECT_FALSE(form->Btn_ExtracttAll->isEnabled());
  EXPECT_FALSE(form->Btn_ExtractSelected->isEnabled());
  EXPECT_EQ(form->ValueBoxes.size(), 31u);
  for (const auto& [name, box] : form->ValueBoxes) {
    EXPECT_EQ(Text(box->text()), "0") << name;
  }
}

TEST_F(WindowTest, OpeningAdaptsTheWindowToEachKind) {
  Open(fatDump);
  ASSERT_EQ(prompts.openDialogs.size(), 1u);
  EXPECT_EQ(prompts.openDialogs[0].filter, "*.bin|*.bin");
  EXPECT_TRUE(prompts.openDialogs[0].fileMustExist);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(form->PageControl1->isTabVisible(0));
  EXPECT_FALSE(form->Ckb_IgnoreDirStructure->isHidden());
  EXPECT_EQ(Text(form->Label41->text()), "1º cluster");
  EXPECT_EQ(Text(form->Label42->text()), "Offset  ");
  EXPECT_GE(form->ListBox1->count(), 730);
  EXPECT_EQ(Text(form->ListBox1->item(0)->text()).substr(0, 21), "[ 000000 - 00143000 ]");
  EXPECT_EQ(Text(form->ValueBoxes["St_BPB_Offset"]->text()), "0x02DD00");
  EXPECT_EQ(Text(form->ValueBoxes["St_FirstDataSector"]->text()), "0x143000");
  EXPECT_EQ(Text(form->ValueBoxes["St_Reservado"]->text()), "");
  EXPECT_TRUE(form->Btn_ExtracttAll->isEnabled());
  EXPECT_TRUE(form->Btn_ExtractSelected->isEnabled());
  EXPECT_EQ(form->ListBox1->currentRow(), -1);  // opening selects nothing

  Open(titanDump);
  EXPECT_FALSE(form->PageControl1->isTabVisible(0));
  EXPECT_TRUE(form->Ckb_IgnoreDirStructure->isHidden());
  EXPECT_EQ(Text(form->Label41->text()), "  Offset");
  EXPECT_EQ(Text(form->Label42->text()), "  Tamanho");
  EXPECT_EQ(form->ListBox1->count(), static_cast<int>(SampleDumps::SampleTitanEntries().size()));

  Open(fatDump);
  EXPECT_TRUE(form->PageControl1->isTabVisible(0));
  EXPECT_FALSE(form->Ckb_IgnoreDirStructure->isHidden());
  EXPECT_EQ(Text(form->Label41->text()), "1º cluster");
}

TEST_F(WindowTest, CancellingTheOpenDialogChangesNothing) {
  Open(fatDump);
  const int lines = form->ListBox1->count();
  prompts.openAnswers.push_back(std::nullopt);
  form->Btn_OpenFile->click();
  EXPECT_EQ(form->ListBox1->count(), lines);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WindowTest, AnUnreadableDumpShowsAnErrorAndKeepsTheWindowAsItWas) {
  Open(fatDump);
  const int lines = form->ListBox1->count();
  Open((folder / "no-such-dump.bin").string());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(prompts.messages[0].text.find("no-such-dump.bin"), std::string::npos);
  EXPECT_EQ(form->ListBox1->count(), lines);
  EXPECT_TRUE(form->Btn_ExtracttAll->isEnabled());
}

TEST_F(WindowTest, AReadOnlyDumpOpensLikeAnyOther) {
  const fs::path readOnly = folder / "read-only.bin";
  fs::copy_file(titanDump, readOnly, fs::copy_options::overwrite_existing);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Open(readOnly.string());
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(form->ListBox1->count(), static_cast<int>(SampleDumps::SampleTitanEntries().size()));
}

TEST_F(WindowTest, ChoosingALineLoadsItIntoTheHexViewWithItsPreview) {
  Open(fatDump);
  const auto entries = SampleDumps::SampleFatEntries();
  const auto bitmap = std::find_if(entries.begin(), entries.end(),
                                   [](const auto& entry) { return entry.name == "hit_bar.bmp"; });
  ASSERT_NE(bitmap, entries.end());
  ClickLine(bitmap->position - 1);
  ExpectClustersOf(StreamBytes(*form), bitmap->content);
  EXPECT_EQ(form->PB_ReadingCluster->value(), 0);
  EXPECT_FALSE(PreviewIsBlank(*form));

  // The next line by keyboard: a file that is no bitmap clears the preview.
  QTest::keyClick(form->ListBox1, Qt::Key_Down);
  EXPECT_EQ(form->ListBox1->currentRow(), bitmap->position);
  const auto& next = entries[bitmap->position - 2];  // entries begin at position 3
  ASSERT_EQ(next.name.find(".bmp"), std::string::npos);
  ExpectClustersOf(StreamBytes(*form), next.content);
  EXPECT_TRUE(PreviewIsBlank(*form));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WindowTest, RefusedLoadsSayWhyInAnErrorBox) {
  const std::pair<LoadRefusal, const char*> cases[] = {
      {LoadRefusal::EmptyList, "Imagem da ROM não carregada."},
      {LoadRefusal::NoSelection, "Escolha um item na lista e tente novamente."},
      {LoadRefusal::InvalidSelection, "Item informado inválido."},
      {LoadRefusal::None, ""},
  };
  for (const auto& [refusal, text] : cases) {
    EXPECT_EQ(RefusalMessage(refusal), Utf8ToWindows1252(text));
  }

  Open(titanDump);
  form->ListBox1Click();  // nothing chosen: the directory-table load refuses
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, kMessageTitle);
  EXPECT_EQ(prompts.messages[0].text, "Escolha um item na lista e tente novamente.");
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
}

TEST_F(WindowTest, ExtractingTheSelectedFileSavesTheHexViewsBytes) {
  Open(titanDump);
  form->Btn_ExtractSelected->click();  // nothing chosen yet
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, kMessageTitle);
  EXPECT_EQ(prompts.messages[0].text, "Escolha um item na lista e tente novamente.");
  EXPECT_TRUE(prompts.saveDialogs.empty());

  const auto entries = SampleDumps::SampleTitanEntries();
  ClickLine(1);
  const fs::path target = FreshFolder("single") / "chosen.bin";
  prompts.saveAnswers.push_back(std::nullopt);  // cancel first: nothing written, nothing said
  form->Btn_ExtractSelected->click();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(prompts.messages.size(), 1u);

  prompts.saveAnswers.push_back(target.string());
  form->Btn_ExtractSelected->click();
  ASSERT_EQ(prompts.saveDialogs.size(), 2u);
  EXPECT_EQ(prompts.saveDialogs[1].fileName, entries[1].name);
  EXPECT_TRUE(prompts.saveDialogs[1].overwritePrompt);
  EXPECT_TRUE(prompts.saveDialogs[1].pathMustExist);
  EXPECT_EQ(FileBytes(target), entries[1].content);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, Utf8ToWindows1252("Arquivo extraído com sucesso."));
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Information);
}

TEST_F(WindowTest, ExtractingAllRebuildsTheFoldersUnlessTold) {
  Open(fatDump);
  const auto entries = SampleDumps::SampleFatEntries();
  const fs::path tree = FreshFolder("all");
  prompts.saveAnswers.push_back((tree / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  ASSERT_EQ(prompts.saveDialogs.size(), 1u);
  EXPECT_EQ(prompts.saveDialogs[0].fileName, "tmp.bin");
  EXPECT_FALSE(prompts.saveDialogs[0].overwritePrompt);
  // The success box, then the warning about the sample's last entry, whose clusters after its
  // first lie in flash the sample does not hold.
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].text, Utf8ToWindows1252("Arquivos extraídos com sucesso."));
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[1].text.find("Dir_726/02E3-Raiz.bin"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(tree / "Dir_37"));
  EXPECT_TRUE(fs::is_directory(tree / "Dir_47"));
  EXPECT_FALSE(fs::exists(tree / "tmp.bin"));
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(tree)) {
    files += item.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, static_cast<std::size_t>(form->ListBox1->count()));
  EXPECT_EQ(form->ListBox1->currentRow(), form->ListBox1->count() - 1);
  EXPECT_EQ(form->Pb_ExtractProgress->value(), 0);

  const fs::path flat = FreshFolder("flat");
  form->Ckb_IgnoreDirStructure->setChecked(true);
  prompts.saveAnswers.push_back((flat / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  for (const auto& item : fs::directory_iterator(flat)) {
    EXPECT_FALSE(item.is_directory()) << item.path();
  }

  prompts.saveAnswers.push_back(std::nullopt);
  form->Btn_ExtracttAll->click();
  EXPECT_EQ(prompts.messages.size(), 4u);
}

TEST_F(WindowTest, ExtractingAllOfACutDumpWarnsAfterTheSuccessBox) {
  const fs::path cut = folder / "cut-titan.bin";
  fs::copy_file(titanDump, cut, fs::copy_options::overwrite_existing);
  fs::resize_file(cut, 20000);  // inside the second file's data
  Open(cut.string());
  const fs::path tree = FreshFolder("cut");
  prompts.saveAnswers.push_back((tree / "tmp.bin").string());
  form->Btn_ExtracttAll->click();

  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].text, Utf8ToWindows1252("Arquivos extraídos com sucesso."));
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(prompts.messages[1].title, kMessageTitle);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_EQ(prompts.messages[1].text,
            Utf8ToWindows1252("10 arquivos foram extraídos incompletos: a imagem da ROM termina "
                              "antes do fim deles.\n\nmenu.bmp\nleiame.txt\nfonte.fnt\n"
                              "música.mid\ntema.gz\n... e mais 5."));
  // The bytes there are were written all the same.
  EXPECT_EQ(fs::file_size(tree / "menu.bmp"), 1078u);
  EXPECT_EQ(FileBytes(tree / "boot.bin"), SampleDumps::SampleTitanEntries()[0].content);
}

// The window holds the dump open and never replaces it, though an entry's name, or the name the
// user picks, be the dump's own.
TEST_F(WindowTest, TheDumpIsNeverReplacedByAnExtraction) {
  const fs::path home = FreshFolder("dump-home");
  const fs::path dump = home / "leiame.txt";
  fs::copy_file(titanDump, dump);
  const auto dumpBytes = FileBytes(dump);
  const auto entries = SampleDumps::SampleTitanEntries();
  Open(dump.string());

  prompts.saveAnswers.push_back((home / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  EXPECT_EQ(FileBytes(dump), dumpBytes);
  EXPECT_EQ(FileBytes(home / "leiame (2).txt"), entries[2].content);
  for (std::size_t i = 3; i < entries.size(); ++i) {
    EXPECT_EQ(FileBytes(home / Windows1252ToUtf8(entries[i].name)), entries[i].content);
  }
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[1].text.find("\"leiame (2).txt\""), std::string::npos);

  // Saving the chosen file over the dump, though the user agreed to replace it.
  ClickLine(0);
  prompts.saveAnswers.push_back(dump.string());
  form->Btn_ExtractSelected->click();
  EXPECT_EQ(FileBytes(dump), dumpBytes);
  EXPECT_EQ(FileBytes(home / "leiame (3).txt"), entries[0].content);  // (2) is taken
  ASSERT_EQ(prompts.messages.size(), 4u);
  EXPECT_EQ(prompts.messages[2].text, Utf8ToWindows1252("Arquivo extraído com sucesso."));
  EXPECT_EQ(prompts.messages[3].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[3].text.find("\"leiame (3).txt\""), std::string::npos);
}

// A paint of the hex view during a load (its focus-out repaint runs when a progress bar
// repaints) moves the stream's position; the loaded bytes must not follow it.
TEST_F(WindowTest, APaintDuringALoadLeavesTheLoadedBytesAlone) {
  ShowAndActivate();
  Open(fatDump);
  const auto entries = SampleDumps::SampleFatEntries();
  const auto multiCluster = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
    return entry.content.size() >= 2048 && entry.name.find(".bmp") == std::string::npos;
  });
  ASSERT_NE(multiCluster, entries.end());
  ClickLine(0);
  QTest::mouseClick(form->QorHex1, Qt::LeftButton, {}, QPoint(78 + 18 * 2 + 4, 4));  // byte 2
  ASSERT_EQ(form->QorHex1->CursorOffset(), 2);
  QApplication::processEvents();  // the view's picture reaches the screen, as between two clicks

  ClickLine(multiCluster->position - 1);
  ExpectClustersOf(StreamBytes(*form), multiCluster->content);
  const fs::path target = FreshFolder("painted") / "entry.bin";
  prompts.saveAnswers.push_back(target.string());
  form->Btn_ExtractSelected->click();
  ExpectClustersOf(FileBytes(target), multiCluster->content);
}

// The preview is only a preview: a picture that cannot be decoded is reported when chosen, but
// does not stop the extraction of all files.
TEST_F(WindowTest, ABrokenBitmapIsReportedWhenChosenButExtractedWithTheRest) {
  SampleDumps::DirectoryTableImageBuilder builder;
  const std::vector<std::uint8_t> broken = {'B', 'M', 1, 2, 3};
  const std::vector<std::uint8_t> text = {'o', 'k'};
  builder.AddFile("broken.bmp", broken);
  builder.AddFile("after.txt", text);
  const std::string dump = (folder / "broken-bitmap.bin").string();
  SampleDumps::WriteDump(dump, builder.Build());
  Open(dump);

  ClickLine(0);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(StreamBytes(*form), broken);

  const fs::path tree = FreshFolder("broken");
  prompts.saveAnswers.push_back((tree / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Information);
  EXPECT_EQ(FileBytes(tree / "broken.bmp"), broken);
  EXPECT_EQ(FileBytes(tree / "after.txt"), text);
}

}  // namespace
