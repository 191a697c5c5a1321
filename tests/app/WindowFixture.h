#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "QorHex.h"
#include "SampleDumps.h"
#include "ScriptedPrompts.h"
#include "U_Dizavaz_Idu_Zored.h"

namespace fs = std::filesystem;

inline const std::string kMessageTitle = "Tavo -> Zuvezo Dezevovid...";

inline std::string Text(const QString& text) {
  return text.toStdString();
}

inline std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::uint8_t> StreamBytes(TForm1& form) {
  const auto bytes = form.QorHex1->FStream()->Bytes();
  return {bytes.begin(), bytes.end()};
}

// The allocation-table loader delivers whole 1024-byte clusters: the content, then whatever
// fills its last cluster.
inline void ExpectClustersOf(const std::vector<std::uint8_t>& stream,
                             const std::vector<std::uint8_t>& content) {
  EXPECT_EQ(stream.size(), std::max<std::size_t>(1, (content.size() + 1023) / 1024) * 1024);
  ASSERT_GE(stream.size(), content.size());
  EXPECT_TRUE(std::equal(content.begin(), content.end(), stream.begin()));
}

inline bool PreviewIsBlank(TForm1& form) {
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

// A fresh window with scripted prompts, the sample dumps, and settings kept in a folder of the
// test's own (never the user's).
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

  void SetUp() override {
    settingsFolder = FreshFolder("settings");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(settingsFolder));
    }
    form = std::make_unique<TForm1>();
  }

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

  // Clicks a byte of the hex view's first screen, in its hexadecimal or its character column.
  void ClickHexCell(int row, int column, bool characterColumn = false) {
    const TQorHex& view = *form->QorHex1;
    const int x = characterColumn ? view.TextLeft + TQorHex::TextCellWidth * column + 4
                                  : view.HexLeft + TQorHex::HexCellWidth * column + 4;
    QTest::mouseClick(form->QorHex1, Qt::LeftButton, {}, QPoint(x, TQorHex::RowHeight * row + 4));
  }

  // Shows the window and makes it the active one, as a user's window is.
  void ShowAndActivate() {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // Writes a directory-table dump of the given files into the test's folder.
  std::string DirectoryDump(
      const std::string& name,
      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    SampleDumps::DirectoryTableImageBuilder builder;
    for (const auto& [fileName, content] : files) {
      builder.AddFile(fileName, content);
    }
    const std::string path = (folder / name).string();
    SampleDumps::WriteDump(path, builder.Build());
    return path;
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

  fs::path settingsFolder;
  ScriptedPrompts prompts;
  std::unique_ptr<TForm1> form;
};
