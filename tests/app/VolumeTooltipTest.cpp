// The window shows the volume path of a list line as its tooltip, on a real FAT32 volume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>

#include <filesystem>
#include <string>

#include "SampleDumps.h"
#include "ScratchVolume.h"
#include "U_Dizavaz_Idu_Zored.h"

namespace {

namespace fs = std::filesystem;

TEST(VolumeTooltip, ALineThatStartsAFileShowsItsPathAndKeepsItsText) {
  const std::string missing = MissingVolumeTool();
  if (!missing.empty()) {
    GTEST_SKIP() << missing << " is missing: this test builds a real FAT32 volume with "
                 << "dosfstools and mtools (scripts/setup-deps installs them)";
  }
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) {
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
  }
  const fs::path folder =
      fs::path(testing::TempDir()) / ("window-volume-" + std::to_string(::getpid()));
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
  ASSERT_GE(list->count(), 6);
  // Clusters 0 and 1 are the table's own; the root, then the files as mcopy wrote them.
  EXPECT_EQ(list->item(0)->toolTip(), "");
  EXPECT_EQ(list->item(2)->toolTip(), "/");
  EXPECT_EQ(list->item(3)->toolTip().toStdString(), "/Leia-me primeiro.txt");
  EXPECT_EQ(list->item(3)->text().toStdString(), "[ 000003 - 00143D00 ] - 0004-Outros.bin");
  EXPECT_EQ(list->item(4)->toolTip().toStdString(), "/M\xC3\xBAsicas/");
  EXPECT_EQ(list->item(5)->toolTip().toStdString(), "/M\xC3\xBAsicas/faixa um.mp3");
  fs::remove_all(folder);
}

}  // namespace
