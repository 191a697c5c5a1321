// The window's opening, loading and extraction, driven as a user drives them.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <utility>

#include "DumpMessages.h"
#include "TextEncoding.h"
#include "WindowFixture.h"

namespace {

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
  ClickHexCell(0, 2);
  ASSERT_EQ(form->QorHex1->CursorOffset(), 2);
  QApplication::processEvents();  // the view's picture reaches the screen, as between two clicks

  ClickLine(multiCluster->position - 1);
  ExpectClustersOf(StreamBytes(*form), multiCluster->content);
  const fs::path target = FreshFolder("painted") / "entry.bin";
  prompts.saveAnswers.push_back(target.string());
  form->Btn_ExtractSelected->click();
  ExpectClustersOf(FileBytes(target), multiCluster->content);
}

// Opening a dump never leaves the entry of the dump before in the view or the preview; a file
// that is no dump is said to be none, and why.
TEST_F(WindowTest, OpeningClearsTheViewAndAFileThatIsNoDumpIsSaidToBeNone) {
  std::string plain(4096, '\0');
  plain[12] = 0x02;  // 512 bytes per sector
  plain[13] = 2;
  plain[510] = 0x55;
  plain[511] = static_cast<char>(0xAA);
  struct OddFile {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const OddFile files[] = {
      {"vazio.bin", "", "o arquivo está vazio."},
      {"figura.png", "\x89PNG\r\n\x1a\n" + std::string(4992, 'x'),
       "ele não começa com \"TITAN FILE SYSTEM\" e termina antes do setor de boot (offset "
       "0x02DD00)."},
      {"lixo.bin", std::string(300000, 'x'),
       "ele não começa com \"TITAN FILE SYSTEM\" e não tem setor de boot no offset 0x02DD00 "
       "(30840 bytes por setor, 120 setores por cluster)."},
      {"volume.img", plain,
       "é uma imagem FAT comum (setor de boot no offset 0, sem bytes de reserva).\n\nAbra-a com "
       "ferramentas de FAT, como mtools (mdir, mcopy), fsck.fat ou uma montagem loop."},
  };
  const auto entries = SampleDumps::SampleFatEntries();
  const auto bitmap = std::find_if(entries.begin(), entries.end(),
                                   [](const auto& entry) { return entry.name == "hit_bar.bmp"; });
  for (const OddFile& file : files) {
    SCOPED_TRACE(file.name);
    Open(fatDump);
    ClickLine(bitmap->position - 1);
    ASSERT_FALSE(PreviewIsBlank(*form));
    prompts.messages.clear();
    const fs::path path = folder / file.name;
    std::ofstream(path, std::ios::binary) << file.bytes;
    Open(path.string());
    EXPECT_EQ(form->QorHex1->FStream()->Size(), 0);
    EXPECT_TRUE(PreviewIsBlank(*form));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, kMessageTitle);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(prompts.messages[0].shownText,
              "O arquivo \"" + std::string(file.name) +
                  "\" não parece ser uma imagem da ROM do MD4: " + file.why);
  }
  // A real dump of the other kind: the view is cleared all the same, and nothing is said.
  Open(fatDump);
  ClickLine(bitmap->position - 1);
  prompts.messages.clear();
  Open(titanDump);
  EXPECT_EQ(form->QorHex1->FStream()->Size(), 0);
  EXPECT_TRUE(PreviewIsBlank(*form));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WindowTest, OpeningAnotherKindKeepsTheHiddenTabsValues) {
  Open(fatDump);
  std::map<std::string, std::string> shown;
  for (const auto& [name, box] : form->ValueBoxes) {
    shown[name] = Text(box->text());
  }
  EXPECT_EQ(shown["St_BytesPorSetor"], "512");
  Open(titanDump);
  ASSERT_FALSE(form->PageControl1->isTabVisible(0));
  for (const auto& [name, box] : form->ValueBoxes) {
    EXPECT_EQ(Text(box->text()), shown[name]) << name;
  }
}

TEST_F(WindowTest, ErrorBoxesNamePathsAsTheFileSystemSpellsThem) {
  // Ω has no Windows-1252 form; ç has one. Neither may turn into a question mark.
  const std::string missing = (folder / "dump-\u03A9-\u00E7.bin").string();
  Open(missing);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(prompts.messages[0].text.find(missing), std::string::npos) << prompts.messages[0].text;
}

TEST_F(WindowTest, ClickingTheChosenLineAgainLoadsItAgain) {
  Open(titanDump);
  const auto entries = SampleDumps::SampleTitanEntries();
  ClickLine(1);
  ClickHexCell(0, 0);
  QTest::keyClicks(form->QorHex1, "AB");
  ASSERT_EQ(StreamBytes(*form)[0], 0xAB);
  prompts.saveChangesAnswers.push_back(SaveChangesAnswer::Discard);  // the edit goes
  ClickLine(1);
  QApplication::processEvents();  // the question waits for the list to finish the click
  EXPECT_EQ(prompts.saveChangesQuestions.size(), 1u);
  EXPECT_EQ(StreamBytes(*form), entries[1].content);
  EXPECT_TRUE(prompts.messages.empty());
}

// A small bitmap stretched to the preview's size shows its pixels, each as a block of its own
// colour, rather than a blur of them.
TEST_F(WindowTest, ThePreviewStretchesABitmapByRepeatingItsPixels) {
  const auto bitmap = SampleDumps::MakeBitmap(3, 3, 7);
  Open(DirectoryDump("small-bitmap.bin", {{"ponto.bmp", bitmap}}));
  ClickLine(0);
  const QImage source = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()), "BMP");
  ASSERT_EQ(source.size(), QSize(3, 3));
  const QImage shown = form->Image1->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(161, 225));
  std::vector<QRgb> colours;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      colours.push_back(source.pixel(x, y));
    }
  }
  int blended = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      blended += std::count(colours.begin(), colours.end(), shown.pixel(x, y)) == 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(blended, 0);
  EXPECT_EQ(shown.pixel(0, 0), source.pixel(0, 0));
  EXPECT_EQ(shown.pixel(80, 112), source.pixel(1, 1));
  EXPECT_EQ(shown.pixel(160, 224), source.pixel(2, 2));
}

// The picture of the offset label of a row of the hex view.
QImage OffsetLabel(const TQorHex& view, int row) {
  return view.BackBuffer.copy(0, TQorHex::RowHeight * row, view.HexLeft - 3, TQorHex::RowHeight);
}

// Each row is labelled with its own offset: one row down, every label moves up a row with its
// row, and the new last row gets a label of its own.
TEST_F(WindowTest, TheOffsetLabelsFollowTheirRowsWhenTheViewScrolls) {
  std::vector<std::uint8_t> counting(1024);
  for (std::size_t i = 0; i < counting.size(); ++i) {
    counting[i] = static_cast<std::uint8_t>(i);
  }
  Open(DirectoryDump("counting.bin", {{"contagem.bin", counting}}));
  ClickLine(0);
  std::vector<QImage> top;  // 00000000 to 000000F0
  for (int row = 0; row < 16; ++row) {
    top.push_back(OffsetLabel(*form->QorHex1, row));
    for (int other = 0; other < row; ++other) {
      EXPECT_NE(top[row], top[other]) << row << " " << other;
    }
  }
  for (int i = 0; i < 16; ++i) {
    QTest::keyClick(form->QorHex1, Qt::Key_Down);  // the last one scrolls by a row
  }
  ASSERT_EQ(form->QorHex1->TopRow, 1);
  for (int row = 0; row < 15; ++row) {
    EXPECT_EQ(OffsetLabel(*form->QorHex1, row), top[row + 1]) << row;
  }
  const QImage newLabel = OffsetLabel(*form->QorHex1, 15);  // 00000100
  EXPECT_EQ(std::count(top.begin(), top.end(), newLabel), 0);
}

}  // namespace
