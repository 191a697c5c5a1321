#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CharacterEncoding.h"
#include "TextChoice.h"
#include "TranslationTable.h"

class QAction;
class QMenu;
class RelativeSearchWindow;
class TQorHex;

// The hex view's commands for game text, entries of its context menu: what the character column
// reads through ("Tabela de caracteres..." for a table file, the "Codificação" submenu of the
// encodings and of the table loaded, "Tabela padrão (Windows-1252)" for CharTable), the mark an
// unknown byte shows, the text window ("Texto", Ctrl+T) and the relative search ("Busca
// relativa..."). The choice is remembered for each dump in the program's settings, keyed by the
// dump's path, and restored when the dump is opened again.
class HexTextCommands {
 public:
  HexTextCommands(TQorHex& view, QMenu& menu);
  HexTextCommands(const HexTextCommands&) = delete;
  HexTextCommands& operator=(const HexTextCommands&) = delete;
  ~HexTextCommands();

  // Asks for a table file and reads the column through it.
  void AskForTable();
  // Reads the table file at path and shows the column through it; lines that do not parse are
  // listed in a warning box. Throws IoError when the file cannot be read, leaving the choice.
  void LoadTable(const std::string& path);
  // Shows the column through the choice and remembers it for the dump. Throws IoError when the
  // choice's table cannot be read, leaving the choice as it was.
  void Choose(const TextChoice& choice);
  const TextChoice& Chosen() const { return chosen_; }

  // Asks for the mark of a byte the table or the encoding does not know.
  void AskForUnknownMark();

  // The dump the view's data comes from: the choice remembered for it is shown (CharTable when
  // there is none). A remembered table that cannot be read any more is said in a warning box
  // and the column shows CharTable.
  void SetDumpPath(const std::string& path);

  RelativeSearchWindow& RelativeSearch() const { return *relativeSearch_; }
  // The menu's checks follow the choice.
  void UpdateChecks();

 private:
  void CreateChoiceEntries(QMenu& menu);
  // Shows the column through the choice, reading a table file for it.
  void Apply(const TextChoice& choice);
  void ShowTable(std::shared_ptr<const TranslationTable> table, const std::string& path);
  void Remember() const;

  TQorHex& view_;
  std::vector<std::pair<Encoding, QAction*>> encodingActions_;
  QAction* tableAction_ = nullptr;
  QAction* charTableAction_ = nullptr;
  TextChoice chosen_;
  // The table read last, and the file it came from.
  std::shared_ptr<const TranslationTable> table_;
  std::string tablePath_;
  // Where the choice is remembered; empty while the data comes from no dump.
  std::string dumpKey_;
  RelativeSearchWindow* relativeSearch_ = nullptr;
};
