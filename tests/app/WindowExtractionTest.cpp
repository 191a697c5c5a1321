// Extraction from the window: one file, all files, and what the user sees on the way.
#include <QCheckBox>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "DumpImage.h"
#include "TextEncoding.h"
#include "WindowFixture.h"

namespace {

std::size_t Hash(std::span<const std::uint8_t> bytes) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
  // Each file named with the bytes the dump holds of the bytes its record promises.
  DumpImage image;
  image.Open(cut.string());
  std::string named;
  for (std::size_t i = 1, shown = 0; shown < 5; ++i) {
    const EntryExtent extent = image.MeasureEntry(i);
    if (extent.Complete()) {
      continue;  // vazio.dat: nothing promised, nothing missing
    }
    ++shown;
    named += "\n" + Windows1252ToUtf8(image.Entries()[i].name) + " (" +
             std::to_string(extent.available) + " de " + std::to_string(extent.promised) +
             " bytes)";
  }
  EXPECT_EQ(prompts.messages[1].shownText,
            "10 arquivos foram extraídos incompletos: a imagem da ROM termina antes do fim "
            "deles.\n" +
                named + "\n... e mais 5.");
  EXPECT_NE(named.find("menu.bmp (" + std::to_string(fs::file_size(tree / "menu.bmp")) +
                       " de 3654 bytes)"),
            std::string::npos);
  // The bytes there are were written all the same.
  EXPECT_EQ(fs::file_size(tree / "menu.bmp"), 1078u);
  EXPECT_EQ(FileBytes(tree / "boot.bin"), SampleDumps::SampleTitanEntries()[0].content);
}

// Ctrl+S on an entry the dump holds only in part warns as "Extrair Tudo..." does; one the dump
// holds nothing of is no success at all.
TEST_F(WindowTest, ASingleExtractionOfACutEntryWarns) {
  const fs::path cut = folder / "cut-single.bin";
  fs::copy_file(titanDump, cut, fs::copy_options::overwrite_existing);
  fs::resize_file(cut, 20000);  // inside the second file's data
  Open(cut.string());
  const fs::path target = FreshFolder("cut-single");

  ClickLine(1);  // menu.bmp, 3654 bytes
  prompts.messages.clear();
  prompts.saveAnswers.push_back((target / "menu.bmp").string());
  form->Btn_ExtractSelected->click();
  const std::uintmax_t held = fs::file_size(target / "menu.bmp");
  ASSERT_LT(held, 3654u);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].text, Utf8ToWindows1252("Arquivo extraído com sucesso."));
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  EXPECT_EQ(prompts.messages[1].shownText,
            "1 arquivo foi extraído incompleto: a imagem da ROM termina antes do fim dele.\n\n"
            "menu.bmp (" +
                std::to_string(held) + " de 3654 bytes)");

  ClickLine(5);  // wholly past the end of the dump
  prompts.messages.clear();
  prompts.saveAnswers.push_back((target / "late.bin").string());
  form->Btn_ExtractSelected->click();
  EXPECT_EQ(fs::file_size(target / "late.bin"), 0u);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);
  EXPECT_NE(prompts.messages[0].shownText.find("late.bin (0 de "), std::string::npos)
      << prompts.messages[0].shownText;
}

// A dump that shrinks while the window holds it open: what it no longer holds is cut short, not
// taken as zeros, and the warning box counts those files too.
TEST_F(WindowTest, ExtractingAllOfADumpThatShrankSinceItWasOpenedWarns) {
  const fs::path shrinking = folder / "shrinking-fat.bin";
  fs::copy_file(fatDump, shrinking, fs::copy_options::overwrite_existing);
  Open(shrinking.string());
  const auto listed = static_cast<std::size_t>(form->ListBox1->count());
  const auto opened = fs::file_size(shrinking);
  fs::resize_file(shrinking, opened / 2);
  const fs::path tree = FreshFolder("shrunk");
  prompts.saveAnswers.push_back((tree / "tmp.bin").string());
  form->Btn_ExtracttAll->click();

  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].icon, MessageIcon::Warning);
  const std::string warning = Windows1252ToUtf8(prompts.messages[1].text);
  // Before the shrink only the sample's last entry was cut short; now every entry past the new
  // end is, each file holding only the bytes the dump still had.
  const int cut = std::stoi(warning);
  EXPECT_GT(cut, 1) << warning;
  EXPECT_LT(static_cast<std::size_t>(cut), listed) << warning;
  EXPECT_NE(warning.find("foram extraídos incompletos"), std::string::npos) << warning;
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

TEST_F(WindowTest, ASingleExtractionSavesTheHexViewsEdits) {
  Open(titanDump);
  const auto entries = SampleDumps::SampleTitanEntries();
  ClickLine(1);
  ClickHexCell(0, 1);
  QTest::keyClicks(form->QorHex1, "5A");
  const fs::path target = FreshFolder("edited") / "edited.bin";
  prompts.saveAnswers.push_back(target.string());
  form->Btn_ExtractSelected->click();
  auto expected = entries[1].content;
  expected[1] = 0x5A;
  EXPECT_EQ(FileBytes(target), expected);
}

TEST_F(WindowTest, ADumpWithAnEmptyListLeavesBothExtractionButtonsDisabled) {
  Open(fatDump);
  ASSERT_TRUE(form->Btn_ExtracttAll->isEnabled());
  Open(DirectoryDump("empty.bin", {}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(form->ListBox1->count(), 0);
  EXPECT_FALSE(form->Btn_ExtracttAll->isEnabled());
  EXPECT_FALSE(form->Btn_ExtractSelected->isEnabled());
}

TEST_F(WindowTest, ExtractingAllFromADirectoryTableCreatesNoFolder) {
  Open(titanDump);
  const fs::path out = FreshFolder("titan-all");
  prompts.saveAnswers.push_back((out / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  std::size_t files = 0;
  for (const auto& item : fs::directory_iterator(out)) {
    EXPECT_TRUE(item.is_regular_file()) << item.path();
    ++files;
  }
  EXPECT_EQ(files, SampleDumps::SampleTitanEntries().size());
}

// A file that cannot be written ends the run there: the error box and no success box, the
// progress bar where it stopped, the files written before it on disk.
TEST_F(WindowTest, AFailureInTheMiddleOfExtractingAllStopsThere) {
  const std::vector<std::uint8_t> first = {'u', 'm'};
  const std::vector<std::uint8_t> second = {'d', 'o', 'i', 's'};
  Open(DirectoryDump("three.bin", {{"um.txt", first}, {"dois.txt", second}, {"tres.txt", first}}));
  const fs::path out = FreshFolder("stopped");
  fs::create_directory(out / "dois.txt");  // a folder in the way of the second file
  prompts.saveAnswers.push_back((out / "tmp.bin").string());
  form->Btn_ExtracttAll->click();

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(prompts.messages[0].text.find("dois.txt"), std::string::npos);
  EXPECT_EQ(form->Pb_ExtractProgress->maximum(), 3);
  EXPECT_EQ(form->Pb_ExtractProgress->value(), 1);
  EXPECT_EQ(FileBytes(out / "um.txt"), first);
  EXPECT_TRUE(fs::is_directory(out / "dois.txt"));
  EXPECT_FALSE(fs::exists(out / "tres.txt"));
}

// Records, at each paint of the hex view and of the preview, which line was chosen and what
// the view's stream held.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(TForm1& form) : form_(form) {
    form.QorHex1->installEventFilter(this);
    form.Image1->installEventFilter(this);
  }

  std::set<std::pair<int, std::size_t>> viewPaints;  // (line, hash of the stream)
  std::set<int> previewPaints;                       // line

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const int row = form_.ListBox1->currentRow();
      if (watched == form_.QorHex1) {
        viewPaints.insert({row, Hash(form_.QorHex1->FStream()->Bytes())});
      } else {
        previewPaints.insert(row);
      }
    }
    return false;
  }

 private:
  TForm1& form_;
};

TEST_F(WindowTest, ExtractingAllShowsEachEntryInTheViewAndThePreviewAsItIsLoaded) {
  ShowAndActivate();
  Open(fatDump);
  DumpImage image;
  image.Open(fatDump);
  MemoryStream stream;
  std::vector<std::size_t> loaded;
  std::vector<bool> previewed;
  for (std::size_t i = 0; i < image.Entries().size(); ++i) {
    previewed.push_back(image.LoadEntry(static_cast<int>(i), stream).preview);
    loaded.push_back(Hash(stream.Bytes()));
  }
  ASSERT_GT(loaded.size(), 600u);  // more entries than the progress bar has pixels

  PaintRecorder recorder(*form);
  prompts.saveAnswers.push_back((FreshFolder("shown") / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_TRUE(recorder.viewPaints.count({row, loaded[i]}) == 1) << "line " << i;
    if (previewed[i]) {
      EXPECT_TRUE(recorder.previewPaints.count(row) == 1) << "line " << i;
    }
  }
}

}  // namespace
