#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "RelativeSearch.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TQorHex;

// The relative search, "Busca relativa": a window of its own, not modal, that looks for a text
// in the hex view's data by the distances between its letters, whatever values the game gives
// them, and lists each hit with its offset, the width of its values and the values of the
// text's characters. A hit's implied table can be saved as a table file, which the view then
// reads its character column through at once; a double-click on a hit puts the view's cursor
// there.
class RelativeSearchWindow : public QWidget {
 public:
  // The hits a search keeps at most; a text found more often is too short to tell.
  static constexpr std::size_t MaxHits = 1000;

  RelativeSearchWindow(TQorHex& view, QWidget* owner);

  void ShowWindow();
  // Searches the view's data for the text (UTF-8) and lists the hits; a text that cannot be
  // searched for says why in the status line and lists nothing.
  void Search(const std::string& text);
  const std::vector<RelativeHit>& Hits() const { return hits_; }
  // Puts the view's cursor on a hit (from 0).
  void GoToHit(int index);
  // Asks where to save the hit's table (from 0), writes it and has it loaded through LoadTable.
  void SaveTable(int index);

  // Reads the table file at a path into the view's character column; set by the view's commands.
  std::function<void(const std::string& path)> LoadTable;

  QLineEdit* TextBox;
  QPushButton* SearchButton;
  QLabel* Status;
  QTreeWidget* HitList;
  QPushButton* GoToButton;
  QPushButton* SaveButton;

 private:
  void ListHits(const std::u32string& characters);
  int ChosenHit() const;

  TQorHex& view_;
  std::vector<RelativeHit> hits_;
};
