/*
 * Fills the comparison window from a DumpComparison and turns a chosen list row back into a row of
 * the open dump's list. Compare clears any earlier result, opens the second dump in other_, builds
 * ComparedFiles from both dumps, compares them, and then Show fills the label and the list. List
 * rows are added in the order of comparison_.changes, so a row number indexes that vector
 * directly. compared_ lives on the heap until Forget, because ChooseLine looks up old files in it.
 * Forget empties the widgets, drops the result, closes the second dump and hides the window.
 */
#include "ComparisonWindow.h"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <array>
#include <filesystem>

namespace {

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QString Utf8(const std::string& text) {
  return QString::fromStdString(text);
}

// The word of each kind of change, as the list shows it.
constexpr std::array<const char*, 3> ChangeWords = {"novo", "removido", "alterado"};

// A size that is not known is shown as "-".
QString SizeText(const std::optional<std::int64_t>& size) {
  return size ? QString::number(*size) : QStringLiteral("-");
}

// ChangeWords is indexed by the kind's underlying value, so its order must follow the order of
// FileChange::Kind. The word is padded to 9 characters to line up the labels: for a Changed entry
// going from 100 to 120 bytes, "alterado" (8 characters) gets one padding space, then two spaces,
// the label, and "(100 → 120 bytes)".
QString LineText(const FileChange& change) {
  const QString word = Ui(ChangeWords[static_cast<std::size_t>(change.kind)]);
  QString sizes;
  switch (change.kind) {
    case FileChange::Kind::Added:
      sizes = Ui("%1 bytes").arg(SizeText(change.newSize));
      break;
    case FileChange::Kind::Removed:
      sizes = Ui("%1 bytes").arg(SizeText(change.oldSize));
      break;
    case FileChange::Kind::Changed:
      sizes = Ui("%1 → %2 bytes").arg(SizeText(change.oldSize), SizeText(change.newSize));
      break;
  }
  return QStringLiteral("%1  %2  (%3)").arg(word.leftJustified(9), Utf8(change.label), sizes);
}

// Counts each kind with the same enum-as-index rule as LineText, starting from zero. Only the file
// name of otherPath is shown, not its folder.
QString SummaryText(const DumpComparison& comparison, const std::string& otherPath) {
  std::array<int, 3> counts{};
  for (const FileChange& change : comparison.changes) {
    ++counts[static_cast<std::size_t>(change.kind)];
  }
  const RawDifference& raw = comparison.raw;
  return Ui("Comparado com %1\n%2 alterado(s), %3 novo(s), %4 removido(s), %5 igual(is)\n"
            "Páginas diferentes: %6 (%7 bytes de dados, %8 bytes de spare)")
      .arg(Utf8(std::filesystem::path(otherPath).filename().string()))
      .arg(counts[static_cast<std::size_t>(FileChange::Kind::Changed)])
      .arg(counts[static_cast<std::size_t>(FileChange::Kind::Added)])
      .arg(counts[static_cast<std::size_t>(FileChange::Kind::Removed)])
      .arg(comparison.unchanged)
      .arg(raw.pages)
      .arg(raw.dataBytes)
      .arg(raw.spareBytes);
}

}  // namespace

ComparisonWindow::ComparisonWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(Ui("Comparar com..."));
  resize(520, 320);
  auto* layout = new QVBoxLayout(this);
  Summary = new QLabel(this);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Summary);
  Files = new QListWidget(this);
  Files->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(Files);
  // Both activation (for example Enter) and a click lead to ChooseLine with the item's row.
  connect(Files, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ChooseLine(Files->row(item)); });
  connect(Files, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ChooseLine(Files->row(item)); });
}

ComparisonWindow::~ComparisonWindow() = default;

void ComparisonWindow::Compare(DumpImage& openDump, const std::string& otherPath) {
  // Clearing first means that if Open or the comparison throws, the window is left empty and
  // hidden rather than showing an older result.
  Forget();
  other_.Open(otherPath);
  compared_ = std::make_unique<ComparedFiles>(FilesToCompare(openDump, other_));
  comparison_ = CompareFiles(*compared_);
  Show(otherPath);
}

void ComparisonWindow::Show(const std::string& otherPath) {
  Summary->setText(SummaryText(comparison_, otherPath));
  for (const FileChange& change : comparison_.changes) {
    Files->addItem(LineText(change));
  }
  show();
  raise();
  activateWindow();
}

void ComparisonWindow::Forget() {
  Files->clear();
  Summary->clear();
  compared_.reset();
  // Resetting to an empty DumpComparison makes Result() empty again.
  comparison_ = {};
  other_.Close();
  hide();
}

void ComparisonWindow::ChooseLine(int line) {
  // Does nothing before a comparison or after Forget, when compared_ is null. It also does nothing
  // for a negative row (row() gives -1 for an item not in the list) or a row past the changes.
  if (!compared_ || line < 0 || static_cast<std::size_t>(line) >= comparison_.changes.size()) {
    return;
  }
  const FileChange& change = comparison_.changes[static_cast<std::size_t>(line)];
  // An added file has no old file, so there is no row to load. ListIndexOf can also find no row,
  // and both cases go to OnNothingToLoad.
  const std::optional<std::size_t> row = change.kind == FileChange::Kind::Added
                                             ? std::nullopt
                                             : compared_->oldFiles.ListIndexOf(change.oldFile);
  if (!row) {
    // Either callback may be left empty, so each one is checked before it is called.
    if (OnNothingToLoad) {
      OnNothingToLoad();
    }
    return;
  }
  if (OnChooseRow) {
    OnChooseRow(static_cast<int>(*row));
  }
}
