#pragma once

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <memory>
#include <optional>
#include <string>

#include "HexSearch.h"
#include "Prompts.h"
#include "TextCodecSearch.h"

class QAction;
class QKeyEvent;
class QMenu;
class HexTextCommands;
class TQorHex;

// The hex view's commands beyond its designed keys: undo (Ctrl+Z) and redo (Ctrl+Y,
// Ctrl+Shift+Z), copy (Ctrl+C) and paste (Ctrl+V), go to (Ctrl+G), find (Ctrl+F, then F3 and
// Shift+F3), the listing (Ctrl+L), the inspector (Ctrl+I), the choice of decoder and the game
// text commands (HexTextCommands). They are shortcuts of the view, taken before a key becomes a
// character, and the entries of its context menu; their dialogs go through Prompts.
class HexViewCommands {
 public:
  explicit HexViewCommands(TQorHex& view);
  ~HexViewCommands();
  HexViewCommands(const HexViewCommands&) = delete;
  HexViewCommands& operator=(const HexViewCommands&) = delete;

  // Asks for an offset and puts the cursor there. Past the end it beeps and moves nothing; a text
  // that is no offset brings the dialog back with a word on why.
  void GoTo();
  // Asks for bytes or text and finds them from the cursor on. While the character column reads
  // through a codec, quoted text is looked for as the bytes the codec writes it with.
  void Find();
  // The next match after the cursor and the last one before it, for the last search; without
  // one, they ask as Find does.
  void FindNext();
  void FindPrevious();
  // Pops the context menu up at a point of the screen; it does not wait for a choice.
  void ShowContextMenu(const QPoint& globalPosition);
  // Runs the command whose shortcut a key press that reached the view is, as the shortcut would
  // have; false for any other key. A shortcut goes unmatched while the view's window is not the
  // active one, yet its key must never become a character.
  bool RunShortcut(const QKeyEvent& event);

  HexTextCommands& TextCommands() const { return *textCommands_; }
  // The dump the view's data comes from (see HexTextCommands).
  void SetDumpPath(const std::string& path);

 private:
  QAction* AddAction(const char* caption, const QKeySequence& keys);
  QAction* AddShortcuts(QAction* action, const QList<QKeySequence>& keys);
  void CreateEditingActions();
  void CreateDecoderChoice();
  void SetToolTip();
  void ShowListing();
  void GoToMatch(const std::optional<SearchHit>& hit);
  // Reads the find dialog's answer into the search; false when it is neither bytes nor text the
  // column can write.
  bool TakeSearch(const TextInputAnswer& answer, bool throughCodec);
  // The last search's text in UTF-8 or in Windows-1252.
  std::string SearchTextAs(bool utf8) const;

  TQorHex& view_;
  QMenu* menu_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* copy_ = nullptr;
  QAction* paste_ = nullptr;
  QAction* inspector_ = nullptr;
  QAction* decode68K_ = nullptr;
  QAction* decodeZ80_ = nullptr;
  std::unique_ptr<HexTextCommands> textCommands_;
  // The last search, for bytes or for text through a codec, kept for F3, and what the find
  // dialog proposes next, in the form its dialog took it.
  std::optional<HexSearch> search_;
  std::optional<TextCodecSearch> textSearch_;
  std::string searchText_;
  bool searchTextIsUtf8_ = false;
  bool ignoreCase_ = false;
};
