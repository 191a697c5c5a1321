/*
 * Builds the hex view's command actions, hangs them on the view as shortcuts and orders them into
 * a context menu, then writes a tooltip from whatever actions the view holds. Each triggered
 * action runs its command through RunHandled, with the view as the connection's context. Dialogs
 * go through CurrentPrompts. Go to and Find show their dialog again until an answer parses or is
 * cancelled. Find stores the parsed search, a byte pattern in search_ or codec text in textSearch_
 * but never both, together with the typed text, and F3 and Shift+F3 reuse it from the cursor.
 */
#include "HexViewCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <limits>

#include "HexTextCommands.h"
#include "OffsetText.h"
#include "Prompts.h"
#include "QorHex.h"
#include "QorSysLib.h"
#include "TextEncoding.h"

namespace {

// The commands' words, in UTF-8.
constexpr const char* GoToCaption = "Ir para...";
constexpr const char* FindCaption = "Localizar...";
constexpr const char* FindNextCaption = "Localizar próxima";
constexpr const char* FindPreviousCaption = "Localizar anterior";
constexpr const char* ListingCaption = "Listagem";
constexpr const char* CopyCaption = "Copiar";
constexpr const char* PasteCaption = "Colar";
constexpr const char* UndoCaption = "Desfazer";
constexpr const char* RedoCaption = "Refazer";
constexpr const char* InspectorCaption = "Inspetor";
constexpr const char* Decode68KCaption = "Decodificar como 68000";
constexpr const char* DecodeZ80Caption = "Decodificar como Z80";

constexpr const char* GoToTitle = "Ir para";
constexpr const char* GoToPrompt =
    "Offset em hexadecimal (1A2B, 0x1A2B ou $1A2B) ou em decimal (#6699):";
constexpr const char* GoToRefusal = "Isto não é um offset.";

constexpr const char* FindTitle = "Localizar";
constexpr const char* FindPrompt =
    "Bytes em hexadecimal (4E 75 ou 4e75, ?? para qualquer byte) ou texto entre aspas (\"RTS\"):";
constexpr const char* FindCaseOption = "Ignorar maiúsculas e minúsculas no texto";
constexpr const char* FindRefusal = "Escreva bytes em hexadecimal ou um texto entre aspas.";
constexpr const char* FindCodecRefusal =
    "Escreva bytes em hexadecimal ou um texto entre aspas que a tabela ou a codificação escreva.";
constexpr const char* NotFound = "Não encontrado: ";

constexpr const char* StepKeys = "Ctrl+D";
constexpr const char* StepCaption = "Avançar uma instrução";
constexpr const char* SelectKeys = "Shift+setas, Shift+PgUp/PgDn/Home/End, arrastar";
constexpr const char* SelectCaption = "Selecionar";
constexpr const char* MenuTip = "Botão direito: estes comandos e a escolha do decodificador";

// Qt widgets take these UTF-8 captions as they are.
QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The prompts take Windows-1252 text unless a dialog is marked utf8, as Find is through a codec.
std::string Text(const char* utf8) {
  return Utf8ToWindows1252(utf8);
}

}  // namespace

// The menu and every action are children of the view, so Qt deletes them with it, and the
// connections end with it too. The editing actions must exist before the menu lists them. The
// decoder choice is added in place between separators, and HexTextCommands adds its entries after
// that. The tooltip comes last, so it reads every action the view holds by then.
HexViewCommands::HexViewCommands(TQorHex& view) : view_(view), menu_(new QMenu(&view)) {
  QAction* goTo = AddAction(GoToCaption, QKeySequence(Qt::CTRL | Qt::Key_G));
  QAction* find = AddAction(FindCaption, QKeySequence(Qt::CTRL | Qt::Key_F));
  QAction* findNext = AddAction(FindNextCaption, QKeySequence(Qt::Key_F3));
  QAction* findPrevious = AddAction(FindPreviousCaption, QKeySequence(Qt::SHIFT | Qt::Key_F3));
  QAction* listing = AddAction(ListingCaption, QKeySequence(Qt::CTRL | Qt::Key_L));
  QObject::connect(goTo, &QAction::triggered, &view_, [this] { RunHandled([this] { GoTo(); }); });
  QObject::connect(find, &QAction::triggered, &view_, [this] { RunHandled([this] { Find(); }); });
  QObject::connect(findNext, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { FindNext(); }); });
  QObject::connect(findPrevious, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { FindPrevious(); }); });
  QObject::connect(listing, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { ShowListing(); }); });
  CreateEditingActions();

  menu_->addAction(undo_);
  menu_->addAction(redo_);
  menu_->addSeparator();
  menu_->addAction(copy_);
  menu_->addAction(paste_);
  menu_->addSeparator();
  menu_->addAction(goTo);
  menu_->addSeparator();
  menu_->addAction(find);
  menu_->addAction(findNext);
  menu_->addSeparator();
  menu_->addAction(listing);
  menu_->addAction(inspector_);
  menu_->addSeparator();
  CreateDecoderChoice();
  menu_->addSeparator();
  textCommands_ = std::make_unique<HexTextCommands>(view_, *menu_);
  SetToolTip();
}

// Defined here, where HexTextCommands is complete, because unique_ptr's deleter needs the full
// type and the header only declares it.
HexViewCommands::~HexViewCommands() = default;

void HexViewCommands::SetDumpPath(const std::string& path) {
  textCommands_->SetDumpPath(path);
}

// A shortcut of the view and whatever it holds, so it is taken before the key reaches the view
// as a character.
QAction* HexViewCommands::AddAction(const char* caption, const QKeySequence& keys) {
  return AddShortcuts(new QAction(Ui(caption), &view_), {keys});
}

// Adding the action to the view is what makes its keys live. It also puts the action in
// view_.actions(), the list that SetToolTip and RunShortcut walk.
QAction* HexViewCommands::AddShortcuts(QAction* action, const QList<QKeySequence>& keys) {
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  view_.addAction(action);
  return action;
}

// Copy, paste, undo, redo and the inspector. Undo and redo follow the history: their captions
// name the step and they are disabled while there is none (their keys then do nothing).
void HexViewCommands::CreateEditingActions() {
  undo_ = AddShortcuts(view_.History().createUndoAction(&view_, Ui(UndoCaption)),
                       {QKeySequence(Qt::CTRL | Qt::Key_Z)});
  // Redo answers to either key; both show in the tooltip, joined by a comma.
  redo_ = AddShortcuts(
      view_.History().createRedoAction(&view_, Ui(RedoCaption)),
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  copy_ = AddAction(CopyCaption, QKeySequence(Qt::CTRL | Qt::Key_C));
  paste_ = AddAction(PasteCaption, QKeySequence(Qt::CTRL | Qt::Key_V));
  inspector_ = AddAction(InspectorCaption, QKeySequence(Qt::CTRL | Qt::Key_I));
  QObject::connect(copy_, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { view_.Copy(); }); });
  QObject::connect(paste_, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { view_.Paste(); }); });
  QObject::connect(inspector_, &QAction::triggered, &view_,
                   [this] { RunHandled([this] { view_.ShowInspector(); }); });
}

void HexViewCommands::CreateDecoderChoice() {
  // A QActionGroup is exclusive by default, so checking one decoder unchecks the other. These two
  // go into the menu only, not onto the view, so they have no keys and are absent from the tooltip
  // and from RunShortcut.
  auto* group = new QActionGroup(menu_);
  decode68K_ = menu_->addAction(Ui(Decode68KCaption));
  decodeZ80_ = menu_->addAction(Ui(DecodeZ80Caption));
  for (QAction* action : {decode68K_, decodeZ80_}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  QObject::connect(decode68K_, &QAction::triggered, &view_, [this] { view_.SetDebugMode(dm68K); });
  QObject::connect(decodeZ80_, &QAction::triggered, &view_, [this] { view_.SetDebugMode(dmZ80); });
}

// One line per command with its keys, as the actions hold them, then Ctrl+D, the selection and
// the menu.
void HexViewCommands::SetToolTip() {
  QStringList lines;
  // Actions come in the order they were added to the view; a line reads like "Ctrl+G: Ir para...",
  // with NativeText giving the platform's key names.
  for (const QAction* action : view_.actions()) {
    QStringList keys;
    for (const QKeySequence& sequence : action->shortcuts()) {
      keys << sequence.toString(QKeySequence::NativeText);
    }
    lines << QStringLiteral("%1: %2").arg(keys.join(QStringLiteral(", ")), action->text());
  }
  lines << QStringLiteral("%1: %2").arg(Ui(StepKeys), Ui(StepCaption))
        << QStringLiteral("%1: %2").arg(Ui(SelectKeys), Ui(SelectCaption)) << Ui(MenuTip);
  view_.setToolTip(lines.join(QLatin1Char('\n')));
}

void HexViewCommands::ShowContextMenu(const QPoint& globalPosition) {
  // The mode can change outside the menu, so the checks are taken from the view each time before
  // the menu shows.
  decode68K_->setChecked(view_.DebugMode() == dm68K);
  decodeZ80_->setChecked(view_.DebugMode() == dmZ80);
  textCommands_->UpdateChecks();
  menu_->popup(globalPosition);
}

bool HexViewCommands::RunShortcut(const QKeyEvent& event) {
  // The sequence built here has a single chord, so multi-chord shortcuts never match; the first
  // action whose list holds it wins.
  const QKeySequence keys(event.keyCombination());
  for (QAction* action : view_.actions()) {
    if (action->shortcuts().contains(keys)) {
      action->trigger();  // a disabled one (nothing to undo) does nothing, and types nothing
      return true;
    }
  }
  return false;
}

void HexViewCommands::ShowListing() {
  // OnListing is an optional callback; while it is unset, Ctrl+L does nothing.
  if (view_.OnListing) {
    view_.OnListing(&view_);
  }
}

// ---- Go to ----

void HexViewCommands::GoTo() {
  TextInputOptions options;
  options.title = Text(GoToTitle);
  options.prompt = Text(GoToPrompt);
  // The dialog starts on the cursor's offset in eight hexadecimal digits.
  options.text = HexText64(static_cast<std::uint64_t>(view_.CursorOffset()), 8);
  for (;;) {
    const auto answer = CurrentPrompts().TextInputDialog(options);
    if (!answer) {
      return;
    }
    // ParseOffsetText saturates at the int64 maximum, so a huge number reaches the size check
    // below and beeps rather than being refused as text.
    const auto offset = ParseOffsetText(answer->text);
    if (!offset) {
      // The refused text and a message go back into the dialog and the loop shows it again; only
      // cancel leaves.
      options.text = answer->text;
      options.message = Text(GoToRefusal);
      continue;
    }
    // Checked here rather than left to GotoOffset, which would keep the cursor but take the
    // target as the offset Ctrl+D steps from.
    if (*offset > view_.FStream()->Size() || *offset > std::numeric_limits<std::int32_t>::max()) {
      CurrentPrompts().Beep();
      return;
    }
    view_.GotoOffset(static_cast<std::int32_t>(*offset));
    return;
  }
}

// ---- Find ----

// Through a codec the dialog speaks UTF-8, so that text beyond Windows-1252 can be asked for,
// and case is as the table gives it.
void HexViewCommands::Find() {
  // Read at each call, so the dialog follows whatever column the view shows now.
  const bool throughCodec = view_.ShownTextCodec() != nullptr;
  TextInputOptions options;
  options.title = throughCodec ? FindTitle : Text(FindTitle);
  options.prompt = throughCodec ? FindPrompt : Text(FindPrompt);
  // The last search text is converted to the encoding this dialog uses, so it survives a change of
  // codec between searches.
  options.text = SearchTextAs(throughCodec);
  options.checkBox = throughCodec ? std::string() : Text(FindCaseOption);
  options.checked = ignoreCase_;
  options.utf8 = throughCodec;
  for (;;) {
    const auto answer = CurrentPrompts().TextInputDialog(options);
    if (!answer) {
      return;
    }
    // A refused answer keeps the typed text and the check box state, and leaves the previous
    // search in place for F3.
    if (!TakeSearch(*answer, throughCodec)) {
      options.text = answer->text;
      options.checked = answer->checked;
      options.message = throughCodec ? FindCodecRefusal : Text(FindRefusal);
      continue;
    }
    // This first search starts at the cursor itself, so a match under it is found; F3 starts one
    // byte further on.
    GoToMatch(textSearch_ ? textSearch_->Next(view_.FStream()->Bytes(), view_.CursorOffset())
                          : search_->Next(view_.FStream()->Bytes(), view_.CursorOffset()));
    return;
  }
}

bool HexViewCommands::TakeSearch(const TextInputAnswer& answer, bool throughCodec) {
  const std::string_view text = answer.text;
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  // Quoted means the first and last non-blank characters are both '"' at different places: `
  // "RTS" ` gives first 2, last 6 and the text RTS. A lone '"' has last equal to first and is not
  // quoted.
  const bool quoted =
      first != std::string_view::npos && last > first && text[first] == '"' && text[last] == '"';
  // Only quoted text through a codec is encoded by the codec. Everything else, including quoted
  // text without a codec, goes to ParseSearchText with the check box state.
  if (throughCodec && quoted) {
    auto search =
        TextCodecSearch::For(*view_.ShownTextCodec(), text.substr(first + 1, last - first - 1));
    if (!search) {
      return false;
    }
    // After success exactly one of the two searches is held, and that is how FindNext and
    // FindPrevious choose between them.
    textSearch_.emplace(std::move(*search));
    search_.reset();
  } else {
    auto pattern = ParseSearchText(text, answer.checked);
    if (!pattern) {
      return false;
    }
    search_.emplace(std::move(*pattern));
    textSearch_.reset();
    // Only the dialog that offered the case option updates the remembered choice.
    if (!throughCodec) {
      ignoreCase_ = answer.checked;
    }
  }
  // The text is stored as typed, with its encoding, for SearchTextAs.
  searchText_ = answer.text;
  searchTextIsUtf8_ = throughCodec;
  return true;
}

std::string HexViewCommands::SearchTextAs(bool utf8) const {
  // Before any search the text is empty and counted as Windows-1252.
  if (utf8 == searchTextIsUtf8_) {
    return searchText_;
  }
  return utf8 ? Windows1252ToUtf8(searchText_) : Utf8ToWindows1252(searchText_);
}

void HexViewCommands::FindNext() {
  const auto data = view_.FStream()->Bytes();
  // One past the cursor, so F3 on a match moves on: a hit at 0x100 puts the cursor there, and the
  // next search starts at 0x101.
  const std::int64_t from = view_.CursorOffset() + 1;
  if (textSearch_) {
    GoToMatch(textSearch_->Next(data, from));
  } else if (search_) {
    GoToMatch(search_->Next(data, from));
  } else {
    Find();
  }
}

void HexViewCommands::FindPrevious() {
  const auto data = view_.FStream()->Bytes();
  // Previous looks before the cursor, so going backwards also passes over the match under the
  // cursor.
  const std::int64_t before = view_.CursorOffset();
  if (textSearch_) {
    GoToMatch(textSearch_->Previous(data, before));
  } else if (search_) {
    GoToMatch(search_->Previous(data, before));
  } else {
    // With no search yet, F3 and Shift+F3 open the find dialog.
    Find();
  }
}

// A match found by wrapping around an end beeps as it moves; no match beeps and says so.
void HexViewCommands::GoToMatch(const std::optional<SearchHit>& hit) {
  if (!hit) {
    CurrentPrompts().Beep();
    // The message box takes Windows-1252, so the search text is converted to it whatever form it
    // was typed in.
    CurrentPrompts().MessageBox(Text(FindTitle), Text(NotFound) + SearchTextAs(false),
                                MessageIcon::Information);
    return;
  }
  if (hit->wrapped) {
    CurrentPrompts().Beep();
  }
  view_.GotoOffset(static_cast<std::int32_t>(hit->offset));
}
