/*
 * Builds the non-modal relative search window and drives it. A search reads the text box, turns
 * the text into a RelativeText, feeds all of the view's bytes to a RelativeSearch and keeps the
 * hits in hits_. The list then shows hits_ row for row. Because the rows follow the order of
 * hits_, the index of the current row picks the hit that Go to, a double-click and Save table act
 * on. Every button, key and double-click action runs through RunHandled, and a saved table is
 * handed to LoadTable when that callback is set.
 */
#include "RelativeSearchWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>

#include "FileReplacement.h"
#include "Prompts.h"
#include "QorHex.h"
#include "QorSysLib.h"
#include "TextEncoding.h"
#include "Utf8Text.h"

namespace {

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

constexpr const char* SaveFilter = "Tabelas (*.tbl)|*.tbl";
constexpr const char* SavedName = "busca-relativa.tbl";

// The width of a hit's values as the list names it, by ValueWidth.
constexpr std::array<const char*, 3> WidthNames = {"8 bits", "16 bits LE", "16 bits BE"};

// Gives the status-line message for each reason RelativeText::From can return. None yields an
// empty text, and Search calls this only after From has failed.
QString ProblemText(RelativeText::Problem problem) {
  switch (problem) {
    case RelativeText::Problem::NotUtf8:
      return Ui("O texto não é válido.");
    case RelativeText::Problem::TooLong:
      // The limit in the message is filled in from MaxRelativeCharacters, so it follows that
      // constant.
      return Ui("O texto passa de %1 caracteres.").arg(MaxRelativeCharacters);
    case RelativeText::Problem::NoPair:
      return Ui("O texto precisa de duas letras de mesma caixa (maiúsculas ou minúsculas).");
    case RelativeText::Problem::None:
      break;
  }
  return {};
}

// The values of the text's characters in a hit, each character once, in the text's order:
// "H=07 e=1E l=25 o=28".
QString ValuesText(const RelativeHit& hit, const std::u32string& characters) {
  // Byte hits print each value as two hex digits and 16-bit hits as four, so the value 0x1E shows
  // as 1E or as 001E.
  const std::uint8_t digits = hit.width == ValueWidth::Byte ? 2 : 4;
  QStringList values;
  // seen holds the characters already printed, so for "Hello" the l is listed once: H, e, l, o.
  std::u32string seen;
  for (const char32_t character : characters) {
    if (seen.find(character) != std::u32string::npos) {
      continue;
    }
    seen += character;
    // The table's entries hold UTF-8 text, so each character is turned back into UTF-8 to match
    // them. A character with no entry is left out of the line.
    const std::string text = Utf8Of(std::u32string(1, character));
    const auto entry =
        std::find_if(hit.table.begin(), hit.table.end(),
                     [&text](const ProposedEntry& proposed) { return proposed.text == text; });
    if (entry != hit.table.end()) {
      values << QStringLiteral("%1=%2").arg(QString::fromStdString(text),
                                            QString::fromLatin1(HexText(entry->value, digits)));
    }
  }
  return values.join(QLatin1Char(' '));
}

}  // namespace

// view_ is held as a reference, so the view must outlive this window.
RelativeSearchWindow::RelativeSearchWindow(TQorHex& view, QWidget* owner)
    : QWidget(owner, Qt::Window), view_(view) {
  setObjectName(QStringLiteral("RelativeSearchWindow"));
  setWindowTitle(Ui("Busca relativa"));
  resize(560, 420);

  TextBox = new QLineEdit(this);
  TextBox->setToolTip(
      Ui("Um texto do jogo com ao menos duas letras de mesma caixa; acha-o pelas distâncias "
         "entre as letras, em valores de 8 e de 16 bits"));
  SearchButton = new QPushButton(Ui("Buscar"), this);
  Status = new QLabel(this);
  HitList = new QTreeWidget(this);
  HitList->setColumnCount(3);
  HitList->setHeaderLabels({Ui("Offset"), Ui("Valores"), Ui("Tabela")});
  HitList->setRootIsDecorated(false);
  // A fixed-width font keeps the offsets and hex values aligned from row to row.
  HitList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  HitList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  GoToButton = new QPushButton(Ui("Ir para"), this);
  SaveButton = new QPushButton(Ui("Salvar tabela..."), this);
  SaveButton->setToolTip(Ui("Salva a tabela que o resultado sugere e a carrega no editor"));

  auto* top = new QHBoxLayout;
  top->addWidget(TextBox, 1);
  top->addWidget(SearchButton);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(GoToButton);
  bottom->addWidget(SaveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Status);
  layout->addWidget(HitList, 1);
  layout->addLayout(bottom);

  // The Search button and Return in the text box share this handler, and the box's text goes in as
  // UTF-8, as Search expects.
  const auto search = [this] { RunHandled([this] { Search(TextBox->text().toStdString()); }); };
  connect(SearchButton, &QPushButton::clicked, this, search);
  connect(TextBox, &QLineEdit::returnPressed, this, search);
  connect(GoToButton, &QPushButton::clicked, this,
          [this] { RunHandled([this] { GoToHit(ChosenHit()); }); });
  connect(HitList, &QTreeWidget::itemDoubleClicked, this,
          [this] { RunHandled([this] { GoToHit(ChosenHit()); }); });
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { RunHandled([this] { SaveTable(ChosenHit()); }); });
}

void RelativeSearchWindow::ShowWindow() {
  show();
  raise();
  activateWindow();
  TextBox->setFocus();
}

void RelativeSearchWindow::Search(const std::string& text) {
  // The old hits and rows are cleared first, so a text that cannot be searched for leaves an empty
  // list.
  hits_.clear();
  HitList->clear();
  RelativeText::Problem problem = RelativeText::Problem::None;
  const auto relative = RelativeText::From(text, problem);
  if (!relative) {
    Status->setText(ProblemText(problem));
    return;
  }
  // The callback keeps at most MaxHits + 1 hits. The extra hit only shows that the results went
  // past the limit, and it is dropped below.
  RelativeSearch search(*relative, [this](const RelativeHit& hit) {
    if (hits_.size() < MaxHits + 1) {
      hits_.push_back(hit);
    }
  });
  search.Feed(view_.FStream()->Bytes());
  search.Finish();
  // For example, with 1001 hits kept, cut is true, the list shows the first 1000 and the status
  // line says there were more.
  const bool cut = hits_.size() > MaxHits;
  hits_.resize(std::min(hits_.size(), MaxHits));
  // If the text yields no code points, value_or gives an empty string and the Values column stays
  // blank.
  ListHits(CodePointsOf(text).value_or(std::u32string()));
  if (hits_.empty()) {
    Status->setText(Ui("Nada encontrado."));
  } else if (cut) {
    Status->setText(Ui("Mais de %1 resultados; mostrados os primeiros.").arg(MaxHits));
  } else {
    Status->setText(Ui("%1 resultado(s).").arg(hits_.size()));
  }
}

void RelativeSearchWindow::ListHits(const std::u32string& characters) {
  for (const RelativeHit& hit : hits_) {
    auto* item = new QTreeWidgetItem(HitList);
    item->setText(0, QString::fromLatin1(HexText64(static_cast<std::uint64_t>(hit.offset), 8)));
    // WidthNames is indexed by the enum's numeric value, so its order must match ValueWidth's.
    item->setText(1, Ui(WidthNames[static_cast<std::size_t>(hit.width)]));
    item->setText(2, ValuesText(hit, characters));
  }
  if (!hits_.empty()) {
    // The first row is made current, so Go to and Save table work at once, without a click.
    HitList->setCurrentItem(HitList->topLevelItem(0));
  }
}

int RelativeSearchWindow::ChosenHit() const {
  QTreeWidgetItem* item = HitList->currentItem();
  // Returns -1 when no row is current; GoToHit and SaveTable beep on that value.
  return item != nullptr ? HitList->indexOfTopLevelItem(item) : -1;
}

void RelativeSearchWindow::GoToHit(int index) {
  if (index < 0 || index >= std::ssize(hits_)) {
    CurrentPrompts().Beep();
    return;
  }
  const std::int64_t offset = hits_[static_cast<std::size_t>(index)].offset;
  // GotoOffset takes a 32-bit offset, so a hit past 2^31 - 1 cannot be reached and only beeps.
  if (offset > std::numeric_limits<std::int32_t>::max()) {
    CurrentPrompts().Beep();
    return;
  }
  view_.GotoOffset(static_cast<std::int32_t>(offset));
}

void RelativeSearchWindow::SaveTable(int index) {
  if (index < 0 || index >= std::ssize(hits_)) {
    CurrentPrompts().Beep();
    return;
  }
  SaveDialogOptions options;
  options.fileName = SavedName;
  options.filter = SaveFilter;
  options.overwritePrompt = true;
  options.pathMustExist = true;
  const auto path = CurrentPrompts().SaveDialog(options);
  // Without a path, nothing is written or loaded.
  if (!path) {
    return;
  }
  const std::string text = TableFileText(hits_[static_cast<std::size_t>(index)]);
  // The whole table text goes to ReplaceFile as one block of raw bytes.
  ReplaceFile(*path, [&text](const BlockWriter& write) {
    write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  });
  // When LoadTable is unset, the table is only written to disk.
  if (LoadTable) {
    LoadTable(*path);
  }
}
