#pragma once

#include <optional>

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "DumpImage.h"
#include "ExtractionFolder.h"
#include "Prompts.h"
#include "VisibleProgress.h"
#include "VolumePieces.h"
#include "VolumeTree.h"

class ComparisonWindow;
class ListingWindow;
class QAction;
class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QImage;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TQorHex;
class TQorLabel;
class VolumeFolderTree;

// The main window: opens a dump, shows its boot-sector parameters and its file list, loads the
// chosen file into the hex view with a bitmap preview, and extracts one or all files. An
// ordinary top-level window of fixed size: closing it ends the program. A *.bin file dropped on
// it opens as the open button would; the dialogs start in the folder used last. Before anything
// would drop changes made in the hex view that were not saved (choosing a line, opening a dump,
// extracting all, closing) it asks whether to save them. "Pastas do volume" shows the volume's
// own folders in the list's place, whose files load and save whole (WindowVolumeFolders.cpp).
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
  // "Comparar com..." of the file tab's context menu: asks for a second dump and shows how its
  // files differ from the open dump's.
  void CompareWithClick();
  // "Gravar no dump..." of the hex view's context menu: a new dump with the bytes the view
  // holds, edits included, in place of the loaded entry's; asks for the new dump's name.
  void GravarNoDumpClick();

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
  // The volume's own folders, shown in ListBox1's place while the box is ticked (Alt+P).
  QCheckBox* Ckb_VolumeFolders;
  VolumeFolderTree* TreeView1;
  // The context menu of the file tab (a right click on the tab page or the list).
  QAction* Act_CompareWith;
  // The window that lists the files that differ from those of a second dump.
  ComparisonWindow* Comparison;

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
  void CreateComparison();
  void ShowBootSector();
  void FillFileList();
  void ShowVolumePaths();
  // After an opening: the view and the preview hold nothing of the dump before, and a file that
  // does not look like a dump is said to be none.
  void ClearViewAndPreview();
  void WarnIfNotADump(const std::string& path);
  // The piece of a volume file the row's run lies in, and its tooltip text.
  const VolumePiece* PieceOfRow(int row) const;
  std::string PieceText(const VolumePiece& piece) const;
  // Ctrl+S on one piece of a fragmented volume file: asks whether to save the whole file instead
  // and, if so, saves it. True when the question was answered with Sim (saved or cancelled).
  bool SaveWholeVolumeFile(int row);
  // The save dialog of a single extraction, proposing proposedName (UTF-8); remembers the folder.
  std::optional<std::string> AskSavePath(const std::string& proposedName);
  SavedFile SaveStream(const std::string& path, const MemoryStream& stream);
  void ReportSingleSave(const SavedFile& saved, const std::string& fileName,
                        const EntryExtent& extent);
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

  // ---- The volume's own folders (WindowVolumeFolders.cpp) ----
  void CreateVolumeFolders();
  // After a dump was opened: reads its tree, or disables the box and says why.
  void AdaptVolumeFolders();
  void Ckb_VolumeFoldersClick(bool ticked);
  void ShowDeletedEntries(bool shown);
  void ChooseTreeNode();
  void TreeNodeClick();
  void LoadTreeNode(int index);
  void ShowTreePreview(const std::string& name);
  void ShowPicture(const QImage& picture);
  void SaveTreeFile();
  void ExtractVolumeFolders();
  std::optional<std::string> AskExtractionFolder();
  // The name of the file whose bytes the hex view holds, for the question about its changes.
  std::string LoadedName() const;

  DumpImage Dump;
  // The tree of the open dump; none when it has none to show.
  std::optional<VolumeTree> volumeTree_;
  // The tree is shown in the list's place.
  bool treeShown_ = false;
  // The node of the tree whose bytes the hex view holds; -1 for none.
  int loadedNode_ = -1;
  // A chosen file of the tree waits for the question about unsaved changes.
  bool treeChoicePending_ = false;
  // The selected line when the mouse button last went down on the list.
  int rowBeforePress_ = -1;
  // The line whose bytes the hex view holds; -1 for none of this dump's.
  int loadedRow_ = -1;
  // What the dump holds of that line's entry.
  EntryExtent loadedExtent_;
  // The volume's own tree as the list joins it (files unchecked), and where each line's run lies.
  VolumeTree listTree_;
  std::vector<VolumePiece> volumePieces_;
  // A chosen line waits for the question about unsaved changes.
  bool choicePending_ = false;
  // The counts behind PB_ReadingCluster and Pb_ExtractProgress.
  VisibleProgress readingProgress_;
  VisibleProgress extractProgress_;
};
