#include "U_Dizavaz_Idu_Zored.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComparisonWindow.h"
#include "DumpMessages.h"
#include "DumpVolumeTree.h"
#include "Extraction.h"
#include "ExtractionFolder.h"
#include "InjectionMessages.h"
#include "ListingWindow.h"
#include "ParameterTabLayout.h"
#include "ProjectContacts.h"
#include "Prompts.h"
#include "QorCtrls.h"
#include "QorHex.h"
#include "QtText.h"
#include "TextEncoding.h"
#include "VolumeExtraction.h"
#include "WindowFonts.h"

namespace {

constexpr int kClientWidth = 754;
constexpr int kClientHeight = 608;
const char* const kWindowCaption = "Tavo - Extrator de arquivos do firmware do MD4....";

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

constexpr int kListLineHeight = 13;

// Where the window keeps what it remembers between runs (the user's settings folder).
constexpr const char* kSettingsName = "md4-extrator";
constexpr const char* kLastFolderKey = "dialogs/lastFolder";

// A normal top-level window (a taskbar entry; closing it ends the program) that can be
// minimized, but neither maximized nor resized.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

QFont BoldFont() {
  return DesignedFont(kSansSerifFaces, 11, true);
}

// List lines of one height whatever the font's own line spacing.
class FixedLineHeight final : public QStyledItemDelegate {
 public:
  FixedLineHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

// The one local *.bin file a drag carries (UTF-8), or "" for anything else.
std::string DroppedDump(const QMimeData* data) {
  if (data == nullptr || data->urls().size() != 1 || !data->urls().first().isLocalFile()) {
    return {};
  }
  const QString path = data->urls().first().toLocalFile();
  return path.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive) ? path.toStdString()
                                                                    : std::string();
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, int x, int y) {
  auto* label = new QLabel(caption, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

QProgressBar* MakeProgressBar(QWidget* parent, int x, int y, int width, int height) {
  auto* bar = new QProgressBar(parent);
  bar->setGeometry(x, y, width, height);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QPushButton* MakeButton(QWidget* parent, const char* caption, int x, int y, int width, int height) {
  auto* button = new QPushButton(Ui(caption), parent);
  button->setGeometry(x, y, width, height);
  return button;
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Ui(kWindowCaption));
  setWindowFlags(kWindowFlags);
  setFixedSize(kClientWidth, kClientHeight);
  move(214, 69);
  setFont(WindowFont());
  setAcceptDrops(true);
  CreateControls();
  CreateShortcuts();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  QorLabel1 = new TQorLabel(this);
  QorLabel1->setGeometry(12, 0, 733, 41);
  QorLabel1->SetCaption(Ui("Tavo - Extrator de arquivos VAZUZ OV4"));
  QorLabel1->setFont(BannerFont());
  QorLabel1->SetBackgroundColor(clMedGray);
  QorLabel1->SetForegroundColor(clTeal);
  QorLabel1->SetxOffset(0);
  QorLabel1->SetyOffset(0);

  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(8, 48, 737, 555);
  Tab_BPB = new QWidget;
  TabSheet2 = new QWidget;
  PageControl1->addTab(Tab_BPB, Ui("Bloco de parâmetros do BIOS"));
  PageControl1->addTab(TabSheet2, Ui("Tabela de alocação de arquivos"));
  CreateParameterTab();
  CreateFileTab();
  PageControl1->setCurrentWidget(TabSheet2);

  // Lies over the right-hand part of the page control, reachable from both tabs.
  Btn_OpenFile = MakeButton(this, "Carregar Firmware MD 4...", 572, 80, 161, 25);
  Btn_OpenFile->raise();
  connect(Btn_OpenFile, &QPushButton::clicked, this, [this] { Btn_OpenFileClick(); });
  SetTabOrder();
}

// The page control, then the file tab's controls, then the open button.
void TForm1::SetTabOrder() {
  QWidget* const order[] = {
      PageControl1,           ListBox1,    QorHex1, Btn_ExtracttAll, Btn_ExtractSelected,
      Ckb_IgnoreDirStructure, Btn_OpenFile};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(order[i], order[i + 1]);
  }
}

// Window-wide keys, resolved before the focused control sees them (the hex view never types
// them); each works as a click on its button, and only while the button is enabled.
void TForm1::CreateShortcuts() {
  struct ButtonShortcut {
    QPushButton* button;
    QKeyCombination keys;
    const char* tip;
  };
  const ButtonShortcut shortcuts[] = {
      {Btn_OpenFile, Qt::CTRL | Qt::Key_O, "Abre um dump do firmware"},
      {Btn_ExtractSelected, Qt::CTRL | Qt::Key_S, "Salva o arquivo escolhido na lista"},
      {Btn_ExtracttAll, Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Salva todos os arquivos numa pasta"},
  };
  for (const auto& [button, keys, tip] : shortcuts) {
    const QKeySequence sequence(keys);
    new QShortcut(sequence, this, button, &QPushButton::click);
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(Ui(tip), sequence.toString(QKeySequence::NativeText)));
  }
}

void TForm1::CreateParameterTab() {
  for (const auto& frame : kFramePlaces) {
    auto* rectangle = new QLabel(Tab_BPB);
    rectangle->setGeometry(frame.x, frame.y, frame.width, frame.height);
    rectangle->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
  }
  for (const auto& heading : kHeadingPlaces) {
    MakeLabel(Tab_BPB, Ui(heading.caption), heading.x, heading.y);
  }
  for (const auto& place : kValueBoxPlaces) {
    MakeLabel(Tab_BPB, Ui(place.caption), place.labelX, place.labelY);
    if (place.secondLine != nullptr) {
      MakeLabel(Tab_BPB, Ui(place.secondLine), place.labelX, place.labelY + 11);
    }
    auto* box = new QLabel(QStringLiteral("0"), Tab_BPB);
    box->setObjectName(QString::fromLatin1(place.boxName));
    box->setGeometry(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment((place.leftJustified ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    ValueBoxes[place.boxName] = box;
  }
}

void TForm1::CreateFileTab() {
  Label41 = MakeLabel(TabSheet2, Ui("1º Cluster"), 16, 2);
  Label41->setGeometry(16, 2, 72, 13);
  Label41->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label41->setFont(BoldFont());
  Label42 = MakeLabel(TabSheet2, Ui("Offset"), 96, 2);
  Label42->setGeometry(96, 2, 81, 13);
  Label42->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label42->setFont(BoldFont());
  Label43 = MakeLabel(TabSheet2, Ui("Arquivo"), 232, 2);
  Label43->setFont(BoldFont());
  Label43->adjustSize();

  ListBox1 = new QListWidget(TabSheet2);
  ListBox1->setGeometry(8, 16, 546, 193);
  ListBox1->setFont(ListFont());
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new FixedLineHeight(kListLineHeight, ListBox1));
  // Every change of the selection, by mouse or keyboard, loads the chosen entry; so does a
  // click on the line already chosen.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectedRow() >= 0) {
      ChooseSelectedLine();
    }
  });
  ListBox1->viewport()->installEventFilter(this);
  connect(ListBox1, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& index) { ListBox1Pressed(index.row()); });

  PB_ReadingCluster = MakeProgressBar(TabSheet2, 8, 212, 546, 17);
  readingProgress_ = VisibleProgress(PB_ReadingCluster);

  QorHex1 = new TQorHex(TabSheet2);
  QorHex1->move(8, 232);
  QorHex1->SetCorColunaImpar(clNavy);
  QorHex1->SetCorOffset(clMaroon);
  QorHex1->SetDisplayMode(TDisplayMode::dmWord);
  CreateListing();
  CreateComparison();
  // The hex view's context menu is its one direct child menu; the window's command goes last.
  QMenu* hexMenu = QorHex1->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  hexMenu->addSeparator();
  connect(hexMenu->addAction(Ui("Gravar no dump...")), &QAction::triggered, this,
          [this] { GravarNoDumpClick(); });

  Pb_ExtractProgress = MakeProgressBar(TabSheet2, 8, 509, 546, 17);
  extractProgress_ = VisibleProgress(Pb_ExtractProgress);

  Btn_ExtractSelected = MakeButton(TabSheet2, "Extrarir Arquivo selecionado...", 560, 64, 161, 25);
  Btn_ExtractSelected->setEnabled(false);
  connect(Btn_ExtractSelected, &QPushButton::clicked, this, [this] { Btn_ExtractSelectedClick(); });

  Ckb_IgnoreDirStructure = new QCheckBox(Ui("Ignorar estrutura de diretórios"), TabSheet2);
  Ckb_IgnoreDirStructure->setGeometry(560, 112, 161, 17);

  Btn_ExtracttAll = MakeButton(TabSheet2, "Extrair Tudo...", 560, 128, 161, 25);
  Btn_ExtracttAll->setEnabled(false);
  connect(Btn_ExtracttAll, &QPushButton::clicked, this, [this] { Btn_ExtracttAllClick(); });

  Image1 = new QLabel(TabSheet2);
  Image1->setGeometry(560, 160, 161, 225);  // the picture is stretched to this size
  ClearPreview();

  Label38 = MakeLabel(TabSheet2, Ui(kProjectWebAddress), 576, 392);
  SetTextColour(Label38, Qt::red);
  Label40 = MakeLabel(TabSheet2, Ui("Tavo -"), 560, 408);
  SetTextColour(Label40, Qt::black);
  Label39 = MakeLabel(TabSheet2, Ui(kProjectContactAddress), 592, 408);
  SetTextColour(Label39, QColor(0, 0, 128));

  CreateVolumeFolders();
}

// The hex view's position report feeds the listing window, which shows it only while open.
void TForm1::CreateListing() {
  Listing = new ListingWindow(*QorHex1, this);
  QorHex1->OnChangeOffsetPos = [this](QObject*, TQorHexParams& params) {
    Listing->ShowPositionReport(params);
  };
  QorHex1->OnListing = [this](QObject*) { Listing->ShowFromCursor(); };
  QorHex1->OnResetView = [this](QObject*) { Listing->FollowNewData(); };
}

// No button fits beside the designed ones: the comparison lives in the file tab's context menu.
// Choosing a file in its window loads the list line that holds it, as a click on the line does.
void TForm1::CreateComparison() {
  Act_CompareWith = new QAction(Ui("Comparar com..."), TabSheet2);
  Act_CompareWith->setEnabled(false);
  connect(Act_CompareWith, &QAction::triggered, this, [this] { CompareWithClick(); });
  TabSheet2->addAction(Act_CompareWith);
  TabSheet2->setContextMenuPolicy(Qt::ActionsContextMenu);
  ListBox1->addAction(Act_CompareWith);
  ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  Comparison = new ComparisonWindow(this);
  Comparison->OnChooseRow = [this](int row) {
    SelectRow(row);
    ListBox1->scrollToItem(ListBox1->item(row));
    ChooseSelectedLine();
  };
  Comparison->OnNothingToLoad = [] { CurrentPrompts().Beep(); };
}

void TForm1::CompareWithClick() {
  RunHandler([this] {
    OpenDialogOptions options;
    options.filter = "*.bin|*.bin";
    options.fileMustExist = true;
    options.folder = LastFolder();
    const auto path = CurrentPrompts().OpenDialog(options);
    if (!path) {
      return;
    }
    RememberFolder(*path);
    Comparison->Compare(Dump, *path);
  });
}

void TForm1::ClearPreview() {
  QPixmap blank(Image1->size());
  blank.fill(Qt::white);
  Image1->setPixmap(blank);
}

void TForm1::RunHandler(const std::function<void()>& handler) {
  RunHandled([&handler] {
    try {
      handler();
    } catch (const std::bad_alloc&) {
      // Said in words, never as the library's "std::bad_alloc".
      throw std::runtime_error(OutOfMemoryMessage());
    }
  });
}

std::string TForm1::LastFolder() const {
  const QSettings settings(QString::fromLatin1(kSettingsName), QString::fromLatin1(kSettingsName));
  return settings.value(QString::fromLatin1(kLastFolderKey)).toString().toStdString();
}

void TForm1::RememberFolder(const std::string& chosenPath) {
  QSettings settings(QString::fromLatin1(kSettingsName), QString::fromLatin1(kSettingsName));
  settings.setValue(QString::fromLatin1(kLastFolderKey),
                    QString::fromStdString(std::filesystem::path(chosenPath).parent_path()));
}

// ---- Opening a dump ----

void TForm1::Btn_OpenFileClick() {
  RunHandler([this] {
    OpenDialogOptions options;
    options.filter = "*.bin|*.bin";
    options.fileMustExist = true;
    options.folder = LastFolder();
    const auto path = CurrentPrompts().OpenDialog(options);
    if (!path || !SettleUnsavedChanges()) {
      return;
    }
    RememberFolder(*path);
    OpenChosenDump(*path);
  });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedDump(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

// Opens the dropped dump once the drop is over, so that no box of the opening holds up the
// program the file came from.
void TForm1::dropEvent(QDropEvent* event) {
  const std::string path = DroppedDump(event->mimeData());
  if (path.empty()) {
    return;
  }
  event->acceptProposedAction();
  QMetaObject::invokeMethod(
      this,
      [this, path] {
        RunHandler([this, &path] {
          if (!SettleUnsavedChanges()) {
            return;
          }
          RememberFolder(path);
          OpenChosenDump(path);
        });
      },
      Qt::QueuedConnection);
}

void TForm1::OpenDump(const std::string& path) {
  RunHandler([this, &path] {
    if (SettleUnsavedChanges()) {
      OpenChosenDump(path);
    }
  });
}

void TForm1::OpenChosenDump(const std::string& path) {
  Comparison->Forget();  // its files are the list about to be replaced
  try {
    Dump.Open(path);
  } catch (...) {
    // What was recognised and listed before the failure stays on show; the buttons keep
    // their state.
    AdaptToImageKind();
    ShowBootSector();
    FillFileList();
    ClearViewAndPreview();
    AdaptVolumeFolders();
    throw;
  }
  AdaptToImageKind();
  ShowBootSector();
  FillFileList();
  ClearViewAndPreview();
  const bool listed = ListBox1->count() > 0;
  Btn_ExtracttAll->setEnabled(listed);
  Btn_ExtractSelected->setEnabled(listed);
  Act_CompareWith->setEnabled(listed);
  ShowVolumePaths();
  QorHex1->SetDumpPath(path);  // the character column as it was last read for this dump
  AdaptVolumeFolders();
  WarnIfNotADump(path);
}

// The entry shown belonged to the dump before: nothing of it stays once another is opened.
void TForm1::ClearViewAndPreview() {
  QorHex1->FStream()->Clear();
  QorHex1->ResetView();
  QorHex1->FStream()->Seek(0);
  ClearPreview();
  loadedExtent_ = {};
}

void TForm1::WarnIfNotADump(const std::string& path) {
  if (Dump.Doubt() == DumpDoubt::None) {
    return;
  }
  ShowMessage(NotADumpMessage(std::filesystem::path(path).filename().string(), Dump.Doubt(),
                              Dump.Boot(), Dump.Geometry().BootSectorOffset),
              MessageIcon::Warning);
}

void TForm1::AdaptToImageKind() {
  const bool directoryTable = Dump.IsDirectoryTable();
  PageControl1->setTabVisible(PageControl1->indexOf(Tab_BPB), !directoryTable);
  Ckb_IgnoreDirStructure->setVisible(!directoryTable);
  Label41->setText(Ui(directoryTable ? "  Offset" : "1º cluster"));
  Label42->setText(Ui(directoryTable ? "  Tamanho" : "Offset  "));
}

void TForm1::ShowBootSector() {
  for (const auto& value : Dump.BootSectorValues()) {
    const auto box = ValueBoxes.find(std::string(value.controlName));
    if (box != ValueBoxes.end()) {
      box->second->setText(TextToQString(value.text));
    }
  }
}

// The hex view keeps its bytes, but they belong to no line of the new list.
void TForm1::FillFileList() {
  loadedRow_ = -1;
  QorHex1->ForgetEdits();
  const QSignalBlocker blocker(ListBox1);
  ListBox1->clear();
  QStringList lines;
  for (const auto& line : Dump.ListLines()) {
    lines << TextToQString(line);
  }
  ListBox1->addItems(lines);
}

// A line whose run lies in a file or folder of the volume's own directory tree shows where as its
// tooltip: the path, or "parte 2 de 3 de /path (size bytes)" for one piece of a fragmented file;
// the line's text stays as it is. A volume without a readable tree shows none.
void TForm1::ShowVolumePaths() {
  listTree_ = {};
  volumePieces_.clear();
  if (Dump.IsDirectoryTable() || Dump.Doubt() != DumpDoubt::None) {
    return;
  }
  listTree_ = ReadDumpVolumeTree(Dump, {.checkFiles = false});
  volumePieces_ = FindVolumePieces(Dump, listTree_);
  for (int row = 0; row < ListBox1->count(); ++row) {
    if (const VolumePiece* piece = PieceOfRow(row)) {
      ListBox1->item(row)->setToolTip(QString::fromStdString(PieceText(*piece)));
    }
  }
}

const VolumePiece* TForm1::PieceOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(volumePieces_.size()) ||
      !volumePieces_[static_cast<std::size_t>(row)].Found()) {
    return nullptr;
  }
  return &volumePieces_[static_cast<std::size_t>(row)];
}

std::string TForm1::PieceText(const VolumePiece& piece) const {
  const VolumeNode& node = listTree_.nodes[static_cast<std::size_t>(piece.node)];
  return VolumePieceText(PathOf(listTree_, static_cast<std::size_t>(piece.node)), piece.piece,
                         piece.pieces, node.directory ? std::nullopt : std::optional(node.size));
}

// ---- Loading the chosen entry ----

int TForm1::SelectedRow() const {
  const auto selected = ListBox1->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

// The question about unsaved changes is asked with the line shown selected, so that saving
// saves it as Ctrl+S would and cancelling leaves the list as it was.
void TForm1::ListBox1Click() {
  RunHandler([this] {
    const int chosen = SelectedRow();
    if (QorHex1->IsModified()) {
      SelectRow(loadedRow_);
      if (!SettleUnsavedChanges()) {
        return;
      }
      SelectRow(chosen);
    }
    if (const auto size = TooLargeToView(chosen)) {
      ShowNoEntry();
      ShowMessage(TooLargeToViewMessage(*size), MessageIcon::Warning);
      return;
    }
    LoadSelectedEntry(true);
  });
}

std::optional<std::int64_t> TForm1::TooLargeToView(int row) {
  if (row < 0 || row >= static_cast<int>(Dump.Entries().size())) {
    return std::nullopt;
  }
  const std::int64_t size = Dump.MeasureEntry(static_cast<std::size_t>(row)).promised;
  return size > MaxViewedEntrySize ? std::optional(size) : std::nullopt;
}

void TForm1::ShowNoEntry() {
  QorHex1->FStream()->Clear();
  QorHex1->ForgetEdits();
  QorHex1->ResetView();
  ClearPreview();
  loadedRow_ = -1;
}

void TForm1::SelectRow(int row) {
  const QSignalBlocker blocker(ListBox1);
  if (row >= 0) {
    ListBox1->setCurrentRow(row);
  } else {
    ListBox1->clearSelection();
    ListBox1->setCurrentIndex(QModelIndex());
  }
}

bool TForm1::SettleUnsavedChanges() {
  if (!QorHex1->IsModified()) {
    return true;
  }
  std::string text = "As alterações feitas no editor hexadecimal não foram salvas.";
  if (const std::string name = LoadedName(); !name.empty()) {
    text = "As alterações feitas em \"" + name + "\" não foram salvas.";
  }
  text += "\n\nDeseja salvá-las antes de continuar?";
  switch (
      CurrentPrompts().AskToSaveChanges(std::string(DumpMessageTitle), Utf8ToWindows1252(text))) {
    case SaveChangesAnswer::Save:
      Btn_ExtractSelectedClick();  // refused, cancelled or failed, the changes stay unsaved
      return !QorHex1->IsModified();
    case SaveChangesAnswer::Discard:
      QorHex1->DiscardEdits();
      return true;
    case SaveChangesAnswer::Cancel:
      break;
  }
  return false;
}

// Closing drops the changes as any other action would: the question comes first, and any answer
// but a save or a discard keeps the window open.
void TForm1::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  RunHandler([this, &mayClose] { mayClose = SettleUnsavedChanges(); });
  if (mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
    rowBeforePress_ = SelectedRow();
  }
  return QWidget::eventFilter(watched, event);
}

// A press that changed the line has loaded it through the selection change; one on the line
// already chosen loads it again.
void TForm1::ListBox1Pressed(int row) {
  if (row == rowBeforePress_ && row == SelectedRow()) {
    ChooseSelectedLine();
  }
}

// With unsaved changes in the hex view the question waits until the list has finished with the
// key or click that chose the line (one key can move the selection twice), and comes once.
void TForm1::ChooseSelectedLine() {
  if (!QorHex1->IsModified()) {
    ListBox1Click();
    return;
  }
  if (choicePending_) {
    return;
  }
  choicePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        choicePending_ = false;
        ListBox1Click();
      },
      Qt::QueuedConnection);
}

EntryLoad TForm1::LoadSelectedEntry(bool reportBadBitmap) {
  MemoryStream& stream = *QorHex1->FStream();
  LoadProgress progress;
  progress.start = [this](std::size_t clusters) {
    readingProgress_.Start(static_cast<int>(std::min<std::size_t>(clusters, INT_MAX)));
  };
  progress.step = [this] { readingProgress_.Advance(); };
  progress.finish = [this] { readingProgress_.Reset(); };

  EntryLoad load;
  try {
    load = Dump.LoadEntry(SelectedRow(), stream, progress);
  } catch (const std::bad_alloc&) {
    readingProgress_.Reset();
    ShowNoEntry();
    // Said in words: which entry was too large for the memory there is.
    throw std::runtime_error(
        OutOfMemoryMessage(Dump.MeasureEntry(static_cast<std::size_t>(SelectedRow())).promised));
  } catch (...) {
    readingProgress_.Show();  // where the load stopped
    // The stream holds part of another entry: the changes kept for undo no longer fit it.
    QorHex1->ForgetEdits();
    throw;
  }
  if (load.refusal != LoadRefusal::None) {
    ShowMessage(RefusalMessage(load.refusal), MessageIcon::Error);
  }
  if (!load.loaded) {
    return load;
  }
  loadedRow_ = SelectedRow();
  loadedNode_ = -1;
  loadedExtent_ = load.extent;
  QorHex1->ResetView();
  stream.Seek(0);
  ClearPreview();
  if (load.preview) {
    ShowPreview(reportBadBitmap);
  }
  return load;
}

void TForm1::ShowPreview(bool reportBadBitmap) {
  const auto bytes = QorHex1->FStream()->Bytes();
  const QImage picture = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
  if (picture.isNull()) {
    if (reportBadBitmap) {
      throw std::runtime_error("Bitmap image is not valid");
    }
    return;  // while extracting, a picture that cannot be shown is just not previewed
  }
  // Stretched by repeating pixels, so a small picture shows its pixels rather than a blur.
  Image1->setPixmap(QPixmap::fromImage(
      picture.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// ---- Extraction ----

void TForm1::Btn_ExtractSelectedClick() {
  RunHandler([this] {
    if (treeShown_) {
      SaveTreeFile();
      return;
    }
    const int row = SelectedRow();
    const LoadRefusal refusal = DirectoryLoadRefusal(row, Dump.Entries().size());
    if (refusal != LoadRefusal::None) {
      ShowMessage(RefusalMessage(refusal), MessageIcon::Error);
      return;
    }
    if (SaveWholeVolumeFile(row)) {
      return;
    }
    const std::string entryName = CleanEntryName(ExtractionEntryName(Dump.Entries()[row]));
    const auto path = AskSavePath(entryName);
    if (!path) {
      return;
    }
    if (TooLargeToView(row)) {
      // Never loaded into the hex view: streamed from the dump to the file instead, through the
      // extraction folder, so the dump being read is never replaced.
      const std::filesystem::path chosen(*path);
      ExtractionFolder folder(chosen.has_parent_path() ? chosen.parent_path().string() : ".",
                              Dump.DumpIdentity());
      EntryExtent extent;
      const SavedFile saved =
          folder.SaveAs(chosen.filename().string(), [&](const BlockWriter& write) {
            extent = Dump.WriteEntry(static_cast<std::size_t>(row), write);
          });
      ReportSingleSave(saved, chosen.filename().string(), extent);
      return;
    }
    const SavedFile saved = SaveStream(*path, *QorHex1->FStream());
    QorHex1->MarkSaved();
    // The view holds the bytes of the line loaded last; what the dump holds of its entry decides
    // whether the file is whole.
    const EntryExtent extent = loadedRow_ >= 0 ? loadedExtent_ : EntryExtent{};
    ReportSingleSave(saved, std::filesystem::path(*path).filename().string(), extent);
  });
}

std::optional<std::string> TForm1::AskSavePath(const std::string& proposedName) {
  SaveDialogOptions options;
  options.fileName = Utf8ToWindows1252(proposedName);
  options.folder = LastFolder();
  options.overwritePrompt = true;
  options.pathMustExist = true;
  const auto path = CurrentPrompts().SaveDialog(options);
  if (path) {
    RememberFolder(*path);
  }
  return path;
}

// Saved through the extraction folder, so the dump being read is never replaced.
SavedFile TForm1::SaveStream(const std::string& path, const MemoryStream& stream) {
  const std::filesystem::path chosen(path);
  ExtractionFolder folder(chosen.has_parent_path() ? chosen.parent_path().string() : ".",
                          Dump.DumpIdentity());
  return folder.SaveAs(chosen.filename().string(), stream);
}

// A file the dump holds in full gets the success box; one it holds only in part gets the warning
// "Extrair Tudo..." gives, after the success box, or alone when not one byte of it was there.
void TForm1::ReportSingleSave(const SavedFile& saved, const std::string& fileName,
                              const EntryExtent& extent) {
  const bool whole = extent.Complete();
  if (whole || extent.available > 0) {
    ShowMessage(Utf8ToWindows1252("Arquivo extraído com sucesso."), MessageIcon::Information);
  }
  extractProgress_.Reset();
  if (!whole) {
    ShowWarningIfAny(CutShortMessage({{fileName, extent}}));
  }
  if (saved.sidesteppedDump) {
    ShowWarningIfAny(KeptDumpMessage({saved.path}));
  }
}

// Only a line loaded unchanged is offered the whole file: changes made in the view belong to the
// piece, and saving them saves the piece.
bool TForm1::SaveWholeVolumeFile(int row) {
  const VolumePiece* piece = PieceOfRow(row);
  if (piece == nullptr || piece->pieces < 2 || QorHex1->IsModified()) {
    return false;
  }
  const VolumeNode& node = listTree_.nodes[static_cast<std::size_t>(piece->node)];
  if (node.directory) {
    return false;
  }
  const std::string entryName = CleanEntryName(ExtractionEntryName(Dump.Entries()[row]));
  if (!CurrentPrompts().AskYesNo(std::string(DumpMessageTitle),
                                 WholeFileQuestion(entryName, PieceText(*piece)))) {
    return false;
  }
  const auto path = AskSavePath(CleanVolumeName(node.name));
  if (!path) {
    return true;
  }
  // Read along its chain as extract --tree reads it; the tree is read again with every file's
  // chain followed, to learn how much of this one the dump holds.
  const VolumeTree checked = ReadDumpVolumeTree(Dump, {});
  const VolumeNode& file = checked.nodes.at(static_cast<std::size_t>(piece->node));
  MemoryStream whole;
  PagedVolumeBytes bytes = Dump.Volume();
  LoadVolumeFile(bytes, checked.volume, file, whole);
  const SavedFile saved = SaveStream(*path, whole);
  ReportSingleSave(saved, std::filesystem::path(*path).filename().string(),
                   {.promised = file.size, .available = whole.Size(), .promiseOpen = false});
  return true;
}

// The folder "Extrair Tudo..." writes into, chosen as the folder of a file name, once the
// question about unsaved changes is settled; none when either is cancelled.
std::optional<std::string> TForm1::AskExtractionFolder() {
  SaveDialogOptions options;
  options.fileName = "tmp.bin";
  options.folder = LastFolder();
  options.pathMustExist = true;
  const auto path = CurrentPrompts().SaveDialog(options);
  if (!path || !SettleUnsavedChanges()) {
    return std::nullopt;
  }
  RememberFolder(*path);
  repaint();  // nothing of the closed dialog stays on the screen while the files are written
  return std::filesystem::path(*path).parent_path().string();
}

void TForm1::Btn_ExtracttAllClick() {
  RunHandler([this] {
    if (treeShown_) {
      ExtractVolumeFolders();
      return;
    }
    const auto folder = AskExtractionFolder();
    if (!folder) {
      return;
    }
    const auto& entries = Dump.Entries();
    extractProgress_.Start(static_cast<int>(entries.size()));

    const EntryWriter writeEntry = [this](std::size_t index,
                                          const BlockWriter& write) -> EntryExtent {
      {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->setCurrentRow(static_cast<int>(index));
      }
      ListBox1->repaint();
      if (TooLargeToView(static_cast<int>(index))) {
        // Too large for the hex view: streamed from the dump to its file, not shown.
        ShowNoEntry();
        QorHex1->repaint();
        Image1->repaint();
        return Dump.WriteEntry(index, write);
      }
      const EntryLoad load = LoadSelectedEntry(false);
      // The view and the preview show each entry as it is loaded, not only the last one.
      QorHex1->repaint();
      Image1->repaint();
      write(QorHex1->FStream()->Bytes());
      return load.extent;
    };
    const ExtractionProgress progress = [this](std::size_t saved, std::size_t) {
      if (saved > 0) {
        extractProgress_.Advance();
      }
    };
    std::vector<ExtractedFile> written;
    try {
      written = ExtractAll(folder->empty() ? "." : *folder, Dump.DumpIdentity(), entries,
                           Dump.Kind(), Ckb_IgnoreDirStructure->isChecked(), writeEntry, progress);
    } catch (...) {
      extractProgress_.Show();  // where the extraction stopped
      throw;
    }
    extractProgress_.Show();
    ShowMessage(Utf8ToWindows1252("Arquivos extraídos com sucesso."), MessageIcon::Information);
    extractProgress_.Reset();

    std::vector<CutFile> cutFiles;
    std::vector<std::string> keptDump;
    std::vector<std::string> skipped;
    for (const ExtractedFile& file : written) {
      if (file.refusedError != 0) {
        skipped.push_back(file.path);
        continue;
      }
      if (!file.extent.Complete()) {
        cutFiles.push_back({file.path, file.extent});
      }
      if (file.sidesteppedDump) {
        keptDump.push_back(file.path);
      }
    }
    ShowWarningIfAny(CutShortMessage(cutFiles));
    ShowWarningIfAny(RefusedNamesMessage(skipped));
    ShowWarningIfAny(KeptDumpMessage(keptDump));
  });
}

// The entry goes back as a list entry: a run of the allocation table keeps its place and length,
// a directory-table record takes the new size. The open dump is only read.
void TForm1::GravarNoDumpClick() {
  RunHandler([this] {
    if (loadedRow_ < 0) {
      ShowMessage(RefusalMessage(Dump.Entries().empty() ? LoadRefusal::EmptyList
                                                        : LoadRefusal::NoSelection),
                  MessageIcon::Error);
      return;
    }
    SaveDialogOptions options;
    options.fileName =
        Utf8ToWindows1252(std::filesystem::path(Dump.DumpPath()).stem().string() + "-novo.bin");
    options.folder = LastFolder();
    options.filter = "*.bin|*.bin";
    options.overwritePrompt = true;
    options.pathMustExist = true;
    const auto path = CurrentPrompts().SaveDialog(options);
    if (!path) {
      return;
    }
    RememberFolder(*path);
    InjectionRequest request;
    request.target.entry = loadedRow_ + 1;
    request.content = QorHex1->FStream()->Bytes();
    try {
      const InjectionReport report = InjectFile(Dump, request, *path);
      ShowMessage(InjectionDoneMessage(report, *path), MessageIcon::Information);
    } catch (const InjectionError& error) {
      ShowMessage(InjectionRefusalMessage(error), MessageIcon::Warning);
    }
  });
}

void TForm1::ShowMessage(const std::string& text, MessageIcon icon) {
  CurrentPrompts().MessageBox(std::string(DumpMessageTitle), text, icon);
}

void TForm1::ShowWarningIfAny(const std::string& text) {
  if (!text.empty()) {
    ShowMessage(text, MessageIcon::Warning);
  }
}
