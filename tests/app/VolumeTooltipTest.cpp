// The window shows the volume path of a list line as its tooltip, on a real FAT32 volume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QorHex.h"
#include "SampleDumps.h"
#include "ScratchVolume.h"
#include "ScriptedPrompts.h"
#include "TextEncoding.h"
#include "U_Dizavaz_Idu_Zored.h"

namespace {

namespace fs = std::filesystem;

// Creates one QApplication for the whole test process and keeps it in a static so it outlives each
// test; argc and argv are static because Qt requires them to stay valid for the application's
// lifetime.
void StartApplication() {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  // A later test finds the instance already there and creates nothing.
  if (QApplication::instance() == nullptr) {
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
  }
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(VolumeTooltip, ALineThatStartsAFileShowsItsPathAndKeepsItsText) {
  const std::string missing = MissingVolumeTool();
  // An empty name means every volume tool is present; any other name skips the test.
  if (!missing.empty()) {
    GTEST_SKIP() << missing << " is missing: this test builds a real FAT32 volume with "
                 << "dosfstools and mtools (scripts/setup-deps installs them)";
  }
  StartApplication();
  // The process id in the folder name keeps parallel test runs out of each other's files.
  const fs::path folder =
      fs::path(testing::TempDir()) / ("window-volume-" + std::to_string(::getpid()));
  // Clears whatever a crashed earlier run left behind before the volume is built there.
  fs::remove_all(folder);
  ScratchVolume volume(folder);
  volume.HostFile("Leia-me primeiro.txt", "ol\xC3\xA1\n");
  volume.HostFile("M\xC3\xBAsicas/faixa um.mp3", "ID3");
  volume.Copy({"Leia-me primeiro.txt", "M\xC3\xBAsicas"});
  const std::string dump = (folder / "volume.bin").string();
  SampleDumps::LayVolumeIntoPages(volume.Image(), dump);

  TForm1 form;
  form.OpenDump(dump);
  QListWidget* list = form.ListBox1;
  // Rows 0 through 5 are read below, so fewer than six lines would index past the list.
  ASSERT_GE(list->count(), 6);
  // Clusters 0 and 1 are the table's own; the root, then the files as mcopy wrote them.
  EXPECT_EQ(list->item(0)->toolTip(), "");
  EXPECT_EQ(list->item(2)->toolTip(), "/");
  EXPECT_EQ(list->item(3)->toolTip().toStdString(), "/Leia-me primeiro.txt");
  // The line keeps its cluster listing as its text; the path lives only in the tooltip.
  EXPECT_EQ(list->item(3)->text().toStdString(), "[ 000003 - 00143D00 ] - 0004-Outros.bin");
  EXPECT_EQ(list->item(4)->toolTip().toStdString(), "/M\xC3\xBAsicas/");
  EXPECT_EQ(list->item(5)->toolTip().toStdString(), "/M\xC3\xBAsicas/faixa um.mp3");
  fs::remove_all(folder);
}

// A file stored in pieces: each line says which piece it is, and Ctrl+S on one asks whether to
// save the whole file instead.
TEST(VolumeTooltip, APieceOfAFragmentedFileSaysSoAndOffersTheWholeFile) {
  const std::string missing = MissingVolumeTool();
  if (!missing.empty()) {
    GTEST_SKIP() << missing << " is missing: this test builds a real FAT32 volume with "
                 << "dosfstools and mtools (scripts/setup-deps installs them)";
  }
  StartApplication();
  const fs::path folder =
      fs::path(testing::TempDir()) / ("window-pieces-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  ScratchVolume volume(folder);
  // The bytes vary with position, so pieces joined in the wrong order would not compare equal. For
  // example, i = 1025 gives 7175 + 1 = 7176, stored as 7176 mod 256 = 8.
  std::vector<std::uint8_t> content(17684);
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<std::uint8_t>(i * 7 + i / 1024);
  }
  volume.HostFile("a.bin", std::string(3000, 'a'));
  volume.HostFile("b.bin", std::string(5000, 'b'));
  volume.HostFile("c.bin", std::string(2000, 'c'));
  volume.Copy({"a.bin", "b.bin", "c.bin"});
  // Deleting b.bin leaves a gap between a.bin and c.bin; the test expects the wav, copied after
  // this, to be found in exactly two pieces.
  volume.Delete("::/b.bin");
  volume.ForgetAllocationHint();
  volume.HostFile("m\xC3\xBAsica_fase1.wav", content);
  volume.Copy({"m\xC3\xBAsica_fase1.wav"});
  const std::string dump = (folder / "volume.bin").string();
  SampleDumps::LayVolumeIntoPages(volume.Image(), dump);

  // The prompts are created before the form and answer its questions from their queues, in order.
  ScriptedPrompts prompts;
  TForm1 form;
  form.OpenDump(dump);
  QListWidget* list = form.ListBox1;
  int first = -1;
  int second = -1;
  // Every row is scanned, because which rows hold the pieces depends on where the clusters landed.
  for (int row = 0; row < list->count(); ++row) {
    const std::string tip = list->item(row)->toolTip().toStdString();
    if (tip == "parte 1 de 2 de /m\xC3\xBAsica_fase1.wav (17684 bytes)") {
      first = row;
    } else if (tip == "parte 2 de 2 de /m\xC3\xBAsica_fase1.wav (17684 bytes)") {
      second = row;
    }
  }
  ASSERT_GE(first, 0);
  ASSERT_GT(second, first);
  // The prefix "[ 000003 - 00143D00 ] - " is 24 characters long, so what remains is the entry
  // name.
  const std::string entryName = list->item(first)->text().toStdString().substr(
      24);  // the list's name of the piece  // the list's name of the piece

  // Não: the run is saved, as the list has it.
  list->setCurrentRow(first);
  // The hex view's bytes for the chosen piece are captured before extracting, for comparison with
  // the saved file.
  const std::vector<std::uint8_t> run = [&] {
    const auto bytes = form.QorHex1->FStream()->Bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }();
  // Answering no to the whole-file question saves only the piece, under the save path queued next.
  prompts.yesNoAnswers.push_back(false);
  prompts.saveAnswers.push_back((folder / "piece.bin").string());
  form.Btn_ExtractSelectedClick();
  ASSERT_EQ(prompts.yesNoQuestions.size(), 1u);
  EXPECT_EQ(Windows1252ToUtf8(prompts.yesNoQuestions[0]),
            "\"" + entryName +
                "\" é a parte 1 de 2 de /música_fase1.wav (17684 bytes): o arquivo está gravado "
                "em partes separadas.\n\nDeseja salvar o arquivo inteiro em vez desta parte?");
  EXPECT_EQ(prompts.saveDialogs.back().fileName, Utf8ToWindows1252(entryName));
  EXPECT_EQ(FileBytes(folder / "piece.bin"), run);

  // Sim: the whole file, under its long name, read along its chain.
  prompts.yesNoAnswers.push_back(true);
  prompts.saveAnswers.push_back((folder / "whole.wav").string());
  form.Btn_ExtractSelectedClick();
  EXPECT_EQ(prompts.yesNoQuestions.size(), 2u);
  EXPECT_EQ(prompts.saveDialogs.back().fileName, Utf8ToWindows1252("música_fase1.wav"));
  EXPECT_EQ(FileBytes(folder / "whole.wav"), content);
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().text, Utf8ToWindows1252("Arquivo extraído com sucesso."));
  EXPECT_EQ(prompts.messages.back().icon, MessageIcon::Information);
  // The view still holds the run chosen.
  EXPECT_EQ(form.QorHex1->FStream()->Size(), static_cast<std::int64_t>(run.size()));
  fs::remove_all(folder);
}

}  // namespace
