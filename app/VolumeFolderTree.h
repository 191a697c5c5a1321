#pragma once

#include <QTreeWidget>

#include <map>
#include <string>

#include "VolumeTree.h"

// The volume's own folders and files as a tree: in every folder its folders, then its files, with
// their long names, sizes, modification times and first clusters. Folders open and close with
// the mouse, Right and Left, and Enter; typing a name's first letters moves to it. Entries the
// tree found something wrong with carry a warning icon and the warning as their tooltip; deleted
// entries, when shown, are greyed. The context menu's "Mostrar apagados" asks for them.
class VolumeFolderTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit VolumeFolderTree(QWidget* parent = nullptr);

  // Shows the tree; warnings by node index. Nothing is selected afterwards.
  void ShowTree(const VolumeTree& tree, const std::map<int, std::string>& warnings);
  void Clear();

  // The chosen node's index, or -1.
  int SelectedNode() const;
  // Selects a node (-1: none) without telling anyone, opening the folders above it.
  void SelectNode(int index);
  // The line of a node, or nullptr when it is not shown.
  QTreeWidgetItem* ItemOf(int index) const;

  bool ShowsDeleted() const;
  void SetShowsDeleted(bool shown);

 signals:
  // A node was chosen, by mouse or keyboard.
  void NodeChosen(int index);
  // "Mostrar apagados" was ticked or unticked.
  void ShowDeletedToggled(bool shown);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::map<int, QTreeWidgetItem*> items_;
  QAction* showDeleted_;
};
