// The main window's view of the volume's own folders: the check box that shows the tree in the
// list's place, loading and saving whole files of the tree, and extracting the tree.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "DumpMessages.h"
#include "DumpVolumeTree.h"
#include "ExtractionFolder.h"
#include "QorHex.h"
#include "TextEncoding.h"
#include "U_Dizavaz_Idu_Zored.h"
#include "VolumeExtraction.h"
#include "VolumeFolderTree.h"
#include "VolumeFolders.h"

namespace {

QString Ui(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

const char* const kFoldersTip = "Mostra as pastas e os arquivos do próprio volume";
const char* const kChooseFileText = "Escolha um arquivo nas pastas do volume e tente novamente.";

}  // namespace

void TForm1::CreateVolumeFolders() {
  Ckb_VolumeFolders = new QCheckBox(Ui("&Pastas do volume"), TabSheet2);
  Ckb_VolumeFolders->setGeometry(560, 40, 161, 17);
  Ckb_VolumeFolders->setEnabled(false);
  connect(Ckb_VolumeFolders, &QCheckBox::toggled, this,
          [this](bool ticked) { Ckb_VolumeFoldersClick(ticked); });

  TreeView1 = new VolumeFolderTree(TabSheet2);
  TreeView1->setGeometry(ListBox1->geometry());
  TreeView1->hide();
  connect(TreeView1, &VolumeFolderTree::NodeChosen, this, [this] { ChooseTreeNode(); });
  connect(TreeView1, &VolumeFolderTree::ShowDeletedToggled, this,
          [this](bool shown) { ShowDeletedEntries(shown); });
  AdaptVolumeFolders();
}

void TForm1::AdaptVolumeFolders() {
  loadedNode_ = -1;
  WindowVolumeTree read;
  try {
    read = ReadWindowVolumeTree(Dump, TreeView1->ShowsDeleted());
  } catch (const std::exception&) {
    read.unavailable = "O volume deste dump não pôde ser lido: não há pastas do volume a mostrar.";
  }
  volumeTree_ = std::move(read.tree);
  Ckb_VolumeFolders->setEnabled(volumeTree_.has_value());
  Ckb_VolumeFolders->setToolTip(volumeTree_ ? Ui(kFoldersTip) + QStringLiteral(" (Alt+P)")
                                            : Ui(read.unavailable));
  if (volumeTree_) {
    TreeView1->ShowTree(*volumeTree_, VolumeNodeWarnings(*volumeTree_));
    return;
  }
  TreeView1->Clear();
  if (Ckb_VolumeFolders->isChecked()) {
    const QSignalBlocker blocker(Ckb_VolumeFolders);
    Ckb_VolumeFolders->setChecked(false);
  }
  treeShown_ = false;
  TreeView1->hide();
  ListBox1->show();
}

// Switching views is a choice as a click on a line is: the hex view's unsaved changes are
// settled first, then the other view's match of the chosen entry is chosen and loaded. A file
// of the tree matches the list line where its chain starts; a line matches the file or folder
// whose chain holds its run.
void TForm1::Ckb_VolumeFoldersClick(bool ticked) {
  RunHandler([this, ticked] {
    if (ticked == treeShown_) {
      return;
    }
    if (!volumeTree_ || !SettleUnsavedChanges()) {
      const QSignalBlocker blocker(Ckb_VolumeFolders);
      Ckb_VolumeFolders->setChecked(treeShown_);
      return;
    }
    treeShown_ = ticked;
    ListBox1->setVisible(!ticked);
    TreeView1->setVisible(ticked);
    if (ticked) {
      const int row = SelectedRow();
      int node = -1;
      if (row >= 0) {
        PagedVolumeBytes bytes = Dump.Volume();
        node = VolumeNodeHoldingCluster(bytes, *volumeTree_,
                                        Dump.Entries()[static_cast<std::size_t>(row)].firstCluster);
      }
      TreeView1->SelectNode(node);
      TreeView1->setFocus();
      if (node >= 0 && !volumeTree_->nodes[static_cast<std::size_t>(node)].directory) {
        LoadTreeNode(node);
      }
      return;
    }
    const int node = TreeView1->SelectedNode();
    int row = -1;
    if (node >= 0) {
      const VolumeListJoin join = JoinVolumeTree(*volumeTree_, Dump.Entries(), Dump.Geometry());
      const auto& positions = join.positions[static_cast<std::size_t>(node)];
      row = positions.empty() ? -1 : positions.front() - 1;
    }
    SelectRow(row);
    ListBox1->setFocus();
    if (row >= 0) {
      LoadSelectedEntry(true);
    }
  });
}

// The tree is read again with or without the deleted entries; the chosen and the loaded file
// stay chosen and loaded.
void TForm1::ShowDeletedEntries(bool shown) {
  RunHandler([this, shown] {
    if (!volumeTree_) {
      return;
    }
    const int selected = TreeView1->SelectedNode();
    const std::string selectedPath =
        selected >= 0 ? VolumeNodePath(*volumeTree_, selected) : std::string();
    const bool selectedDeleted =
        selected >= 0 && volumeTree_->nodes[static_cast<std::size_t>(selected)].deleted;
    const std::string loadedPath =
        loadedNode_ >= 0 ? VolumeNodePath(*volumeTree_, loadedNode_) : std::string();
    const bool loadedDeleted =
        loadedNode_ >= 0 && volumeTree_->nodes[static_cast<std::size_t>(loadedNode_)].deleted;
    VolumeTree tree = ReadDumpVolumeTree(Dump, {.includeDeleted = shown});
    volumeTree_ = std::move(tree);
    TreeView1->ShowTree(*volumeTree_, VolumeNodeWarnings(*volumeTree_));
    // A deleted file that is no longer listed keeps its bytes in the view, but no node.
    loadedNode_ = loadedPath.empty() || (loadedDeleted && !shown)
                      ? -1
                      : VolumeNodeAt(*volumeTree_, loadedPath);
    TreeView1->SelectNode(selectedPath.empty() || (selectedDeleted && !shown)
                              ? -1
                              : VolumeNodeAt(*volumeTree_, selectedPath));
  });
}

// As with the list, the question about unsaved changes waits until the tree has finished with
// the key or click that chose the line.
void TForm1::ChooseTreeNode() {
  if (!QorHex1->IsModified()) {
    TreeNodeClick();
    return;
  }
  if (treeChoicePending_) {
    return;
  }
  treeChoicePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        treeChoicePending_ = false;
        TreeNodeClick();
      },
      Qt::QueuedConnection);
}

// A folder is only opened or closed; a file is loaded whole, after the question about the
// changes made to the one loaded before, asked with that one shown chosen.
void TForm1::TreeNodeClick() {
  RunHandler([this] {
    const int chosen = TreeView1->SelectedNode();
    if (chosen < 0 || !volumeTree_ ||
        volumeTree_->nodes[static_cast<std::size_t>(chosen)].directory || chosen == loadedNode_) {
      return;
    }
    if (QorHex1->IsModified()) {
      TreeView1->SelectNode(loadedNode_);
      if (!SettleUnsavedChanges()) {
        return;
      }
      TreeView1->SelectNode(chosen);
    }
    LoadTreeNode(chosen);
  });
}

void TForm1::LoadTreeNode(int index) {
  const VolumeNode& file = volumeTree_->nodes[static_cast<std::size_t>(index)];
  MemoryStream& stream = *QorHex1->FStream();
  PagedVolumeBytes bytes = Dump.Volume();
  try {
    if (file.deleted) {
      LoadDeletedVolumeFile(bytes, volumeTree_->volume, file, stream);
    } else {
      LoadVolumeFile(bytes, volumeTree_->volume, file, stream);
    }
  } catch (...) {
    // The stream holds part of another file: the changes kept for undo no longer fit it.
    QorHex1->ForgetEdits();
    loadedNode_ = -1;
    throw;
  }
  loadedNode_ = index;
  loadedRow_ = -1;
  QorHex1->ResetView();
  stream.Seek(0);
  ClearPreview();
  ShowTreePreview(file.name);
}

// A picture that cannot be shown is just not previewed: the name promised it, the bytes decide.
void TForm1::ShowTreePreview(const std::string& name) {
  const auto bytes = QorHex1->FStream()->Bytes();
  switch (VolumePreviewOf(name)) {
    case VolumePreview::Bitmap:
      ShowPicture(QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
      break;
    case VolumePreview::GzipBitmap:
      if (const auto bitmap = GunzipBounded(bytes, MaxPreviewBytes)) {
        ShowPicture(QImage::fromData(bitmap->data(), static_cast<int>(bitmap->size()), "BMP"));
      }
      break;
    case VolumePreview::None:
      break;
  }
}

void TForm1::ShowPicture(const QImage& picture) {
  if (picture.isNull()) {
    return;
  }
  // Stretched by repeating pixels, as the list's preview is.
  Image1->setPixmap(QPixmap::fromImage(
      picture.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

std::string TForm1::LoadedName() const {
  if (loadedNode_ >= 0 && volumeTree_) {
    return volumeTree_->nodes[static_cast<std::size_t>(loadedNode_)].name;
  }
  if (loadedRow_ >= 0) {
    return CleanEntryName(
        ExtractionEntryName(Dump.Entries()[static_cast<std::size_t>(loadedRow_)]));
  }
  return {};
}

// Saves the file the hex view holds, with its edits, under the name the user chooses (its long
// name proposed). Unedited, it takes the time its entry records. What it lacks, or that it is a
// guess, is said after the success box.
void TForm1::SaveTreeFile() {
  if (loadedNode_ < 0 || !volumeTree_) {
    ShowMessage(Utf8ToWindows1252(kChooseFileText), MessageIcon::Error);
    return;
  }
  const VolumeNode file = volumeTree_->nodes[static_cast<std::size_t>(loadedNode_)];
  SaveDialogOptions options;
  options.fileName = Utf8ToWindows1252(CleanVolumeName(file.name));
  options.folder = LastFolder();
  options.overwritePrompt = true;
  options.pathMustExist = true;
  const auto path = CurrentPrompts().SaveDialog(options);
  if (!path) {
    return;
  }
  RememberFolder(*path);
  const bool edited = QorHex1->History().index() > 0;
  // Saved through the extraction folder, so the dump being read is never replaced.
  const std::filesystem::path chosen(*path);
  ExtractionFolder folder(chosen.has_parent_path() ? chosen.parent_path().string() : ".",
                          Dump.DumpIdentity());
  const MemoryStream& stream = *QorHex1->FStream();
  const SavedFile saved = folder.SaveAs(chosen.filename().string(), stream);
  if (const auto seconds = file.modified && !edited ? LocalTimeOf(*file.modified) : std::nullopt) {
    folder.SetModificationTime(saved.path, *seconds);
  }
  QorHex1->MarkSaved();
  ShowMessage(Utf8ToWindows1252("Arquivo extraído com sucesso."), MessageIcon::Information);
  extractProgress_.Reset();
  ShowWarningIfAny(Utf8ToWindows1252(
      file.deleted ? DeletedGuessMessage(file, stream.Size())
                   : MissingBytesMessage(*volumeTree_, loadedNode_, file.readable)));
  if (saved.sidesteppedDump) {
    ShowWarningIfAny(KeptDumpMessage({saved.path}));
  }
}

// "Extrair Tudo..." with the tree shown: the volume's folders and files under their own names,
// as md4fw extract --tree writes them; then what was cut short and what the tree found wrong.
void TForm1::ExtractVolumeFolders() {
  const auto folder = AskExtractionFolder();
  if (!folder) {
    return;
  }
  const ExtractionProgress progress = [this](std::size_t saved, std::size_t total) {
    if (saved == 0) {
      extractProgress_.Start(static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
    } else {
      extractProgress_.Advance();
    }
  };
  PagedVolumeBytes bytes = Dump.Volume();
  VolumeExtraction written;
  try {
    written = ExtractVolumeTree(folder->empty() ? "." : *folder, *volumeTree_, bytes, progress,
                                Dump.DumpIdentity());
  } catch (...) {
    extractProgress_.Show();  // where the extraction stopped
    throw;
  }
  extractProgress_.Show();
  ShowMessage(Utf8ToWindows1252("Arquivos extraídos com sucesso."), MessageIcon::Information);
  extractProgress_.Reset();

  std::vector<CutFile> cutByDumpEnd;
  std::vector<std::string> keptDump;
  for (const ExtractedFile& file : written.files) {
    const auto problem = std::find_if(
        volumeTree_->problems.begin(), volumeTree_->problems.end(), [&](const VolumeProblem& p) {
          return (p.kind == VolumeProblemKind::FileBeyondDump ||
                  p.kind == VolumeProblemKind::FileCutByDump) &&
                 PathOf(*volumeTree_, p) ==
                     VolumeNodePath(*volumeTree_, static_cast<int>(file.index));
        });
    const bool shrank =
        std::any_of(written.problems.begin(), written.problems.end(), [&](const VolumeProblem& p) {
          return PathOf(*volumeTree_, p) ==
                 VolumeNodePath(*volumeTree_, static_cast<int>(file.index));
        });
    if (!file.extent.Complete() && (problem != volumeTree_->problems.end() || shrank)) {
      cutByDumpEnd.push_back({file.path, file.extent});
    }
    if (file.sidesteppedDump) {
      keptDump.push_back(file.path);
    }
  }
  ShowWarningIfAny(CutShortMessage(cutByDumpEnd));
  ShowWarningIfAny(Utf8ToWindows1252(VolumeProblemsMessage(*volumeTree_)));
  ShowWarningIfAny(KeptDumpMessage(keptDump));
}
