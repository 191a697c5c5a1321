#pragma once

#include <optional>

#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "DumpImage.h"
#include "Prompts.h"
#include "VisibleProgress.h"

class ListingWindow;
class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TQorHex;
class TQorLabel;

// The main window: opens a dump, shows its boot-sector parameters and its file list, loads the
// chosen file into the hex view with a bitmap preview, and extracts one or all files. An
// ordinary top-level window of fixed size: closing it ends the program. A *.bin file dropped on
// it opens as the open button would; the dialogs start in the folder used last. Before anything
// would drop changes made in the hex view that were not saved (choosing a line, opening a dump,
// extracting all, closing) it asks whether to save them.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens a dump without the open dialog (the path given on the command line).
  void OpenDump(const std::string& path);

  // The click handlers, public so the program and the tests can drive them.
  void Btn_OpenFileClick();
  void ListBox1Click();
  void Btn_ExtractSelectedClick();
  void Btn_ExtracttAllClick();

  // Controls, by their published names.
  TQorLabel* QorLabel1;
  QTabWidget* PageControl1;
  QWidget* Tab_BPB;
  QWidget* TabSheet2;
  QLabel* Label41;
  QLabel* Label42;
  QLabel* Label43;
  QListWidget* ListBox1;
  QProgressBar* PB_ReadingCluster;
  TQorHex* QorHex1;
  QProgressBar* Pb_ExtractProgress;
  QPushButton* Btn_ExtractSelected;
  QCheckBox* Ckb_IgnoreDirStructure;
  QPushButton* Btn_ExtracttAll;
  QLabel* Image1;
  QLabel* Label38;
  QLabel* Label39;
  QLabel* Label40;
  QPushButton* Btn_OpenFile;
  // The value boxes of the parameter tab, by name (St_BytesPorSetor, ...).
  std::map<std::string, QLabel*> ValueBoxes;
  // The hex view's listing with its live position report, a window of its own (Ctrl+L).
  ListingWindow* Listing;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateParameterTab();
  void CreateFileTab();
  void CreateShortcuts();
  void SetTabOrder();
  void CreateListing();
  void ShowBootSector();
  void FillFileList();
  void ShowVolumePaths();
  void AdaptToImageKind();
  void ClearPreview();
  void ShowPreview(bool reportBadBitmap);
  EntryLoad LoadSelectedEntry(bool reportBadBitmap);
  // The size of the entry at row when it is too large for the hex view (see
  // MaxViewedEntrySize); nothing for any other row.
  std::optional<std::int64_t> TooLargeToView(int row);
  // Empties the hex view and the preview, which then show no line of the list.
  void ShowNoEntry();
  void ListBox1Pressed(int row);
  void ChooseSelectedLine();
  int SelectedRow() const;
  // Before an action that would drop the hex view's unsaved changes: asks whether to save them
  // (as Ctrl+S does), drop them or cancel. True when the action may go on: nothing to ask, the
  // changes saved or dropped.
  bool SettleUnsavedChanges();
  // Selects a line (-1: none) without loading it.
  void SelectRow(int row);
  void ShowMessage(const std::string& text, MessageIcon icon);
  void ShowWarningIfAny(const std::string& text);
  void OpenChosenDump(const std::string& path);
  // The folder the dialogs start in, kept between runs, and its update from a chosen path.
  std::string LastFolder() const;
  void RememberFolder(const std::string& chosenPath);
  // Runs a handler to its end; an error ends it and is shown in an error box.
  void RunHandler(const std::function<void()>& handler);

  DumpImage Dump;
  // The selected line when the mouse button last went down on the list.
  int rowBeforePress_ = -1;
  // The line whose bytes the hex view holds; -1 for none of this dump's.
  int loadedRow_ = -1;
  // A chosen line waits for the question about unsaved changes.
  bool choicePending_ = false;
  // The counts behind PB_ReadingCluster and Pb_ExtractProgress.
  VisibleProgress readingProgress_;
  VisibleProgress extractProgress_;
};
