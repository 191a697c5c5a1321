/*
 * Builds the hex view's text commands as menu actions and keeps the character column's reading in
 * step with the menu and the settings. Every change of reading goes through Apply or ShowTable,
 * which set the view's codec, chosen_ and the checks; Choose and LoadTable then call Remember,
 * which writes the choice under the dump's key. SetDumpPath computes that key and applies what it
 * holds, falling back to the default choice when a remembered table cannot be read. The
 * unknown-byte mark is stored under one key for all dumps and read back in the constructor.
 */
#include "HexTextCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <array>
#include <filesystem>

#include "IoError.h"
#include "Prompts.h"
#include "QorHex.h"
#include "RelativeSearchWindow.h"
#include "TextEncoding.h"
#include "TextWindow.h"
#include "Utf8Text.h"

namespace {

// The commands' words, in UTF-8.
constexpr const char* TableCaption = "Tabela de caracteres...";
constexpr const char* EncodingsCaption = "Codificação";
constexpr const char* LoadedTableCaption = "Tabela: %1";
constexpr const char* NoTableCaption = "Tabela (nenhuma carregada)";
constexpr const char* CharTableCaption = "Tabela padrão (Windows-1252)";
constexpr const char* UnknownMarkCaption = "Marca de byte desconhecido...";
constexpr const char* TextWindowCaption = "Texto";
constexpr const char* RelativeSearchCaption = "Busca relativa...";

constexpr const char* TableFilter = "Tabelas (*.tbl)|*.tbl|Todos os arquivos (*)|*";
constexpr const char* TableWarningsTitle = "Tabela de caracteres";
constexpr const char* TableWarningsIntro = "Linhas ignoradas em %1:";
constexpr const char* TableGoneText =
    "A tabela de caracteres lembrada para este dump não pôde ser lida:";
constexpr const char* UnknownMarkTitle = "Marca de byte desconhecido";
constexpr const char* UnknownMarkPrompt =
    "O caractere mostrado na coluna de texto para um byte que a tabela não conhece:";
constexpr const char* UnknownMarkRefusal = "Escreva um caractere só.";

// The warnings a box lists at most; the rest are counted.
constexpr std::size_t ShownWarnings = 20;

struct EncodingEntry {
  Encoding encoding;
  const char* caption;
};
constexpr std::array<EncodingEntry, 5> EncodingEntries = {{
    {Encoding::Windows1252, "Windows-1252"},
    {Encoding::Ascii, "ASCII"},
    {Encoding::ShiftJis, "Shift-JIS"},
    {Encoding::EucJp, "EUC-JP"},
    {Encoding::Utf8, "UTF-8"},
}};

// The program's settings, shared with the window; the choices sit in a group of their own, one
// key per dump, named by a digest of the dump's absolute path (a path holds the characters
// settings keys cannot).
constexpr const char* SettingsName = "md4-extrator";
constexpr const char* ChoiceGroup = "textoPorDump/";
constexpr const char* UnknownMarkKey = "texto/marcaDesconhecido";

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Message boxes here are given Windows-1252 text, converted from the UTF-8 words.
std::string Text(const std::string& utf8) {
  return Utf8ToWindows1252(utf8);
}

// SettingsName serves as both the organization and the application name, so every QSettings built
// here reads the same store.
QSettings ProgramSettings() {
  return QSettings(QString::fromLatin1(SettingsName), QString::fromLatin1(SettingsName));
}

// The path is made absolute first, so a relative and an absolute spelling of one file share a key.
// The key is the group followed by the 64 hexadecimal digits of the SHA-256 digest.
std::string DumpKeyOf(const std::string& path) {
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  return QString::fromLatin1(ChoiceGroup).toStdString() +
         QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256)
             .toHex()
             .toStdString();
}

std::string ProblemText(const TableWarning& warning) {
  switch (warning.problem) {
    case TableProblem::NotAnEntry:
      return "não é uma entrada (HEX=texto, *HEX ou /HEX)";
    case TableProblem::NotHexadecimal:
      return "os bytes não são dígitos hexadecimais";
    case TableProblem::OddDigits:
      return "os bytes têm um número ímpar de dígitos";
    case TableProblem::TooManyBytes:
      return "mais de " + std::to_string(MaxEntryBytes) + " bytes";
    case TableProblem::NoText:
      return "nenhum texto depois de '='";
    case TableProblem::NotUtf8:
      return "o texto não é UTF-8";
    case TableProblem::ControlCharacter:
      return "o texto tem um caractere de controle";
    case TableProblem::TextTooLong:
      return "o texto passa de " + std::to_string(MaxEntryTextBytes) + " bytes";
    case TableProblem::Duplicate:
      return "estes bytes já têm entrada na linha " + std::to_string(warning.other);
    case TableProblem::TooManyEntries:
      return "mais de " + std::to_string(MaxTableEntries) + " entradas; esta linha e as seguintes";
    case TableProblem::FileTooLarge:
      // Shifting by 20 gives whole MiB, rounded down.
      return "o arquivo passa de " + std::to_string(MaxTableFileBytes >> 20) +
             " MiB; só o começo foi lido";
    case TableProblem::TooManyWarnings:
      return "mais " + std::to_string(warning.other) + " linhas ignoradas";
  }
  // Reached only for a value outside the enumerators, and yields an empty line.
  return {};
}

std::string WarningsText(const std::string& path, const std::vector<TableWarning>& warnings) {
  std::string text = QString::fromUtf8(TableWarningsIntro)
                         .arg(QFileInfo(QString::fromStdString(path)).fileName())
                         .toStdString();
  for (std::size_t i = 0; i < warnings.size() && i < ShownWarnings; ++i) {
    const TableWarning& warning = warnings[i];
    text += "\n";
    text += warning.line != 0 ? "linha " + std::to_string(warning.line) + ": " : std::string();
    text += ProblemText(warning);
  }
  if (warnings.size() > ShownWarnings) {
    text += "\n... e mais " + std::to_string(warnings.size() - ShownWarnings);
  }
  return text;
}

}  // namespace

HexTextCommands::HexTextCommands(TQorHex& view, QMenu& menu)
    : view_(view), relativeSearch_(new RelativeSearchWindow(view, &view)) {
  // The relative search's LoadTable hook is routed here, so a table it loads also becomes the
  // choice and is remembered for the dump.
  relativeSearch_->LoadTable = [this](const std::string& path) { LoadTable(path); };
  CreateChoiceEntries(menu);

  // The action belongs to the view with WidgetWithChildrenShortcut, so Ctrl+T works while the view
  // or one of its children has focus; the same action is also added to the menu below.
  auto* textWindow = new QAction(Ui(TextWindowCaption), &view_);
  textWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  textWindow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  view_.addAction(textWindow);
  QObject::connect(textWindow, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { view_.ShowTextWindow(); }); });
  QAction* relative = menu.addAction(Ui(RelativeSearchCaption));
  QObject::connect(relative, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { relativeSearch_->ShowWindow(); }); });
  menu.addAction(textWindow);

  // A stored mark is used only when it is exactly one character; otherwise the view keeps its own
  // mark.
  const QString mark = ProgramSettings().value(QString::fromLatin1(UnknownMarkKey)).toString();
  if (!mark.isEmpty() && CharacterCount(mark.toStdString()) == 1) {
    CellMarks marks = view_.TextMarks();
    marks.unknown = mark.toStdString();
    view_.SetTextMarks(marks);
  }
}

HexTextCommands::~HexTextCommands() = default;

void HexTextCommands::CreateChoiceEntries(QMenu& menu) {
  QAction* table = menu.addAction(Ui(TableCaption));
  QObject::connect(table, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { AskForTable(); }); });

  QMenu* encodings = menu.addMenu(Ui(EncodingsCaption));
  // One exclusive group holds the encodings, the table entry and the CharTable entry, even though
  // the last sits in the main menu, so checking one unchecks the others.
  auto* group = new QActionGroup(encodings);
  for (const EncodingEntry& entry : EncodingEntries) {
    QAction* action = encodings->addAction(Ui(entry.caption));
    action->setCheckable(true);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &view_, [this, encoding = entry.encoding] {
      RunHandled([this, encoding] { Choose(TextChoice::OfEncoding(encoding)); });
    });
    encodingActions_.emplace_back(entry.encoding, action);
  }
  encodings->addSeparator();
  tableAction_ = encodings->addAction(Ui(NoTableCaption));
  tableAction_->setCheckable(true);
  group->addAction(tableAction_);
  // This entry reapplies the table read last, and Apply reuses it because tablePath_ matches.
  QObject::connect(tableAction_, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { Choose(TextChoice::OfTable(tablePath_)); }); });

  charTableAction_ = menu.addAction(Ui(CharTableCaption));
  charTableAction_->setCheckable(true);
  group->addAction(charTableAction_);
  QObject::connect(charTableAction_, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { Choose({}); }); });
  QAction* unknownMark = menu.addAction(Ui(UnknownMarkCaption));
  QObject::connect(unknownMark, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { AskForUnknownMark(); }); });
  // tableAction_ and charTableAction_ must exist by now, as UpdateChecks uses both.
  UpdateChecks();
}

void HexTextCommands::UpdateChecks() {
  for (const auto& [encoding, action] : encodingActions_) {
    action->setChecked(chosen_.kind == TextChoice::Kind::Encoding && chosen_.encoding == encoding);
  }
  // The table entry stays disabled until a table is read, and then shows that file's name.
  tableAction_->setEnabled(table_ != nullptr);
  tableAction_->setText(
      table_ == nullptr
          ? Ui(NoTableCaption)
          : Ui(LoadedTableCaption).arg(QFileInfo(QString::fromStdString(tablePath_)).fileName()));
  tableAction_->setChecked(chosen_.kind == TextChoice::Kind::Table);
  charTableAction_->setChecked(chosen_.kind == TextChoice::Kind::CharTable);
}

void HexTextCommands::AskForTable() {
  OpenDialogOptions options;
  options.filter = TableFilter;
  options.fileMustExist = true;
  // The dialog opens in the folder of the table read last.
  if (!tablePath_.empty()) {
    options.folder = std::filesystem::path(tablePath_).parent_path().string();
  }
  if (const auto path = CurrentPrompts().OpenDialog(options)) {
    LoadTable(*path);
  }
}

void HexTextCommands::LoadTable(const std::string& path) {
  const TableFile file = ReadTableFile(path);
  // The warnings are shown first, and the table's good entries are used regardless.
  if (!file.warnings.empty()) {
    CurrentPrompts().MessageBox(Text(TableWarningsTitle), Text(WarningsText(path, file.warnings)),
                                MessageIcon::Warning);
  }
  // Remember comes after ShowTable, so the table just read is what gets stored. When ReadTableFile
  // throws, neither runs and the choice stays.
  ShowTable(std::make_shared<const TranslationTable>(file.entries), path);
  Remember();
}

void HexTextCommands::Choose(const TextChoice& choice) {
  // If Apply throws, Remember is skipped and the stored choice stays too.
  Apply(choice);
  Remember();
}

void HexTextCommands::Apply(const TextChoice& choice) {
  switch (choice.kind) {
    case TextChoice::Kind::CharTable:
      view_.SetTextCodec(nullptr);
      break;
    case TextChoice::Kind::Encoding:
      view_.SetTextCodec(std::make_shared<const EncodingCodec>(choice.encoding));
      break;
    case TextChoice::Kind::Table:
      // A different file, or no table read yet, is read anew. ShowTable then sets the codec,
      // chosen_ and the checks itself, hence the return. If reading throws, nothing has changed
      // yet. Warnings from this read are not shown.
      if (table_ == nullptr || choice.tablePath != tablePath_) {
        ShowTable(std::make_shared<const TranslationTable>(ReadTableFile(choice.tablePath).entries),
                  choice.tablePath);
        return;
      }
      view_.SetTextCodec(table_);
      break;
  }
  chosen_ = choice;
  UpdateChecks();
}

void HexTextCommands::ShowTable(std::shared_ptr<const TranslationTable> table,
                                const std::string& path) {
  table_ = std::move(table);
  tablePath_ = path;
  chosen_ = TextChoice::OfTable(path);
  view_.SetTextCodec(table_);
  UpdateChecks();
}

void HexTextCommands::Remember() const {
  if (dumpKey_.empty()) {
    return;
  }
  QSettings settings = ProgramSettings();
  const QString key = QString::fromStdString(dumpKey_);
  // CharTable is stored as no key at all, which keeps the group to the dumps that have another
  // choice.
  if (chosen_.kind == TextChoice::Kind::CharTable) {
    settings.remove(key);
  } else {
    settings.setValue(key, QString::fromStdString(SettingTextOf(chosen_)));
  }
}

void HexTextCommands::SetDumpPath(const std::string& path) {
  dumpKey_ = path.empty() ? std::string() : DumpKeyOf(path);
  // With no dump, the default TextChoice is applied.
  const TextChoice remembered =
      dumpKey_.empty()
          ? TextChoice{}
          : ChoiceOfSetting(
                ProgramSettings().value(QString::fromStdString(dumpKey_)).toString().toStdString());
  try {
    Apply(remembered);
  } catch (const IoError& error) {
    // The fallback is applied without Remember, so the unreadable table stays stored and this box
    // returns each time the dump is opened.
    Apply({});
    CurrentPrompts().MessageBox(Text(TableWarningsTitle),
                                Text(std::string(TableGoneText) + "\n" + error.what()),
                                MessageIcon::Warning);
  }
}

void HexTextCommands::AskForUnknownMark() {
  TextInputOptions options;
  options.title = UnknownMarkTitle;
  options.prompt = UnknownMarkPrompt;
  options.text = view_.TextMarks().unknown;
  options.utf8 = true;
  // Asks again, showing the rejected text and a refusal, until the answer is one UTF-8 character
  // with no control character or the dialog is cancelled; "ab" is refused.
  for (;;) {
    const auto answer = CurrentPrompts().TextInputDialog(options);
    if (!answer) {
      return;
    }
    if (!IsUtf8(answer->text) || CharacterCount(answer->text) != 1 ||
        HoldsControlCharacter(answer->text)) {
      options.text = answer->text;
      options.message = UnknownMarkRefusal;
      continue;
    }
    CellMarks marks = view_.TextMarks();
    marks.unknown = answer->text;
    view_.SetTextMarks(marks);
    // The mark is stored under one key for every dump and read back by the constructor.
    ProgramSettings().setValue(QString::fromLatin1(UnknownMarkKey),
                               QString::fromStdString(answer->text));
    return;
  }
}
