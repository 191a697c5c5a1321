#include "U_Dizavaz_Idu_Zored.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "DumpMessages.h"
#include "Extraction.h"
#include "ExtractionFolder.h"
#include "ListingWindow.h"
#include "ParameterTabLayout.h"
#include "ProjectContacts.h"
#include "Prompts.h"
#include "QorCtrls.h"
#include "QorHex.h"
#include "QtText.h"
#include "TextEncoding.h"

namespace {

constexpr int kClientWidth = 754;
constexpr int kClientHeight = 608;
const char* const kWindowCaption = "Tavo - Extrator de arquivos do firmware do MD4....";

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The window's fonts: the named face where it is installed, else a system sans at 8 points (its
// condensed face where there is one, as the named face is narrow), and
// the system fixed-pitch font for the list, so its columns line up under the headers.
QFont WindowFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamilies(
      {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), font.family()});
  font.setStretch(QFont::SemiCondensed);
  font.setPointSize(8);
  return font;
}

QFont ListFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(11);
  return font;
}

QFont BoldFont() {
  QFont font = WindowFont();
  font.setBold(true);
  return font;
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
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  move(214, 69);
  setFont(WindowFont());
  CreateControls();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  QorLabel1 = new TQorLabel(this);
  QorLabel1->setGeometry(12, 0, 733, 41);
  QorLabel1->SetCaption(Ui("Tavo - Extrator de arquivos VAZUZ OV4"));
  QFont bannerFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  bannerFont.setPixelSize(27);
  bannerFont.setBold(true);
  QorLabel1->setFont(bannerFont);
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

  setTabOrder(PageControl1, Btn_OpenFile);
  setTabOrder(ListBox1, Btn_ExtracttAll);
  setTabOrder(Btn_ExtracttAll, Btn_ExtractSelected);
  setTabOrder(Btn_ExtractSelected, Ckb_IgnoreDirStructure);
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
  // Every change of the selection, by mouse or keyboard, loads the chosen entry.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectedRow() >= 0) {
      ListBox1Click();
    }
  });

  PB_ReadingCluster = MakeProgressBar(TabSheet2, 8, 212, 546, 17);

  QorHex1 = new TQorHex(TabSheet2);
  QorHex1->move(8, 232);
  QorHex1->SetCorColunaImpar(clNavy);
  QorHex1->SetCorOffset(clMaroon);
  QorHex1->SetDisplayMode(TDisplayMode::dmWord);
  CreateListing();

  Pb_ExtractProgress = MakeProgressBar(TabSheet2, 8, 509, 546, 17);

  Btn_ExtractSelected = MakeButton(TabSheet2, "Extrarir Arquivo selecionado...", 560, 64, 161, 25);
  Btn_ExtractSelected->setEnabled(false);
  connect(Btn_ExtractSelected, &QPushButton::clicked, this, [this] { Btn_ExtractSelectedClick(); });

  Ckb_IgnoreDirStructure = new QCheckBox(Ui("Ignorar estrutura de diretórios"), TabSheet2);
  Ckb_IgnoreDirStructure->setGeometry(560, 112, 161, 17);

  Btn_ExtracttAll = MakeButton(TabSheet2, "Extrair Tudo...", 560, 128, 161, 25);
  Btn_ExtracttAll->setEnabled(false);
  connect(Btn_ExtracttAll, &QPushButton::clicked, this, [this] { Btn_ExtracttAllClick(); });

  Image1 = new QLabel(TabSheet2);
  Image1->setGeometry(560, 160, 161, 225);
  Image1->setScaledContents(true);
  ClearPreview();

  Label38 = MakeLabel(TabSheet2, Ui(kProjectWebAddress), 576, 392);
  SetTextColour(Label38, Qt::red);
  Label40 = MakeLabel(TabSheet2, Ui("Tavo -"), 560, 408);
  SetTextColour(Label40, Qt::black);
  Label39 = MakeLabel(TabSheet2, Ui(kProjectContactAddress), 592, 408);
  SetTextColour(Label39, QColor(0, 0, 128));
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

void TForm1::ClearPreview() {
  QPixmap blank(Image1->size());
  blank.fill(Qt::white);
  Image1->setPixmap(blank);
}

void TForm1::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    CurrentPrompts().MessageBox(ApplicationTitle, Utf8ToWindows1252(error.what()),
                                MessageIcon::Error);
  }
}

// ---- Opening a dump ----

void TForm1::Btn_OpenFileClick() {
  RunHandler([this] {
    OpenDialogOptions options;
    options.filter = "*.bin|*.bin";
    options.fileMustExist = true;
    const auto path = CurrentPrompts().OpenDialog(options);
    if (!path) {
      return;
    }
    OpenChosenDump(*path);
  });
}

void TForm1::OpenDump(const std::string& path) {
  RunHandler([this, &path] { OpenChosenDump(path); });
}

void TForm1::OpenChosenDump(const std::string& path) {
  try {
    Dump.Open(path);
  } catch (...) {
    // What was recognised and listed before the failure stays on show; the buttons keep
    // their state.
    AdaptToImageKind();
    ShowBootSector();
    FillFileList();
    throw;
  }
  AdaptToImageKind();
  ShowBootSector();
  FillFileList();
  const bool listed = ListBox1->count() > 0;
  Btn_ExtracttAll->setEnabled(listed);
  Btn_ExtractSelected->setEnabled(listed);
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

void TForm1::FillFileList() {
  const QSignalBlocker blocker(ListBox1);
  ListBox1->clear();
  QStringList lines;
  for (const auto& line : Dump.ListLines()) {
    lines << TextToQString(line);
  }
  ListBox1->addItems(lines);
}

// ---- Loading the chosen entry ----

int TForm1::SelectedRow() const {
  const auto selected = ListBox1->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TForm1::ListBox1Click() {
  RunHandler([this] { LoadSelectedEntry(true); });
}

void TForm1::LoadSelectedEntry(bool reportBadBitmap) {
  MemoryStream& stream = *QorHex1->FStream();
  LoadProgress progress;
  progress.start = [this](std::size_t clusters) {
    PB_ReadingCluster->setRange(0, static_cast<int>(std::min<std::size_t>(clusters, INT_MAX)));
    PB_ReadingCluster->setValue(0);
  };
  progress.step = [this] { AdvanceVisibly(PB_ReadingCluster); };
  progress.finish = [this] { PB_ReadingCluster->setValue(0); };

  const EntryLoad load = Dump.LoadEntry(SelectedRow(), stream, progress);
  if (load.refusal != LoadRefusal::None) {
    ShowMessage(RefusalMessage(load.refusal), MessageIcon::Error);
  }
  if (!load.loaded) {
    return;
  }
  QorHex1->ResetView();
  stream.Seek(0);
  ClearPreview();
  if (load.preview) {
    ShowPreview(reportBadBitmap);
  }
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
  Image1->setPixmap(QPixmap::fromImage(picture));
}

// Advances a progress bar by one and repaints it whenever the filled part grows by a pixel,
// so long loads show their progress without repainting for every cluster.
void TForm1::AdvanceVisibly(QProgressBar* bar) {
  const int span = std::max(1, bar->maximum() - bar->minimum());
  const auto pixels = [bar, span](int value) {
    return static_cast<long long>(value - bar->minimum()) * bar->width() / span;
  };
  const int before = bar->value();
  bar->setValue(before + 1);
  if (pixels(bar->value()) != pixels(before)) {
    bar->repaint();
  }
}

// ---- Extraction ----

void TForm1::Btn_ExtractSelectedClick() {
  RunHandler([this] {
    const int row = SelectedRow();
    const LoadRefusal refusal = DirectoryLoadRefusal(row, Dump.Entries().size());
    if (refusal != LoadRefusal::None) {
      ShowMessage(RefusalMessage(refusal), MessageIcon::Error);
      return;
    }
    SaveDialogOptions options;
    options.fileName = Utf8ToWindows1252(CleanEntryName(ExtractionEntryName(Dump.Entries()[row])));
    options.overwritePrompt = true;
    options.pathMustExist = true;
    const auto path = CurrentPrompts().SaveDialog(options);
    if (!path) {
      return;
    }
    QorHex1->FStream()->SaveToFile(*path);
    ShowMessage(Utf8ToWindows1252("Arquivo extraído com sucesso."), MessageIcon::Information);
    Pb_ExtractProgress->setValue(0);
  });
}

void TForm1::Btn_ExtracttAllClick() {
  RunHandler([this] {
    SaveDialogOptions options;
    options.fileName = "tmp.bin";
    options.pathMustExist = true;
    const auto path = CurrentPrompts().SaveDialog(options);
    if (!path) {
      return;
    }
    const std::string folder = std::filesystem::path(*path).parent_path().string();
    const auto& entries = Dump.Entries();
    Pb_ExtractProgress->setRange(0, static_cast<int>(entries.size()));
    Pb_ExtractProgress->setValue(0);

    const EntryLoader loadEntry = [this](std::size_t index) -> const MemoryStream& {
      {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->setCurrentRow(static_cast<int>(index));
      }
      ListBox1->repaint();
      LoadSelectedEntry(false);
      return *QorHex1->FStream();
    };
    const ExtractionProgress progress = [this](std::size_t saved, std::size_t) {
      if (saved > 0) {
        AdvanceVisibly(Pb_ExtractProgress);
      }
    };
    ExtractAll(folder.empty() ? "." : folder, entries, Dump.Kind(),
               Ckb_IgnoreDirStructure->isChecked(), loadEntry, progress);
    ShowMessage(Utf8ToWindows1252("Arquivos extraídos com sucesso."), MessageIcon::Information);
    Pb_ExtractProgress->setValue(0);
  });
}

void TForm1::ShowMessage(const std::string& text, MessageIcon icon) {
  CurrentPrompts().MessageBox(std::string(DumpMessageTitle), text, icon);
}
