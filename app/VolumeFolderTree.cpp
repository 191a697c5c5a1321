/*
 * Shows a volume's node list as a Qt tree whose lines carry each node's index under kNodeRole,
 * with items_ mapping each index back to its line. ShowTree rebuilds everything from a VolumeTree
 * and a map of warnings. A user's change of selection becomes NodeChosen with the node's index.
 * Clear, ShowTree and SelectNode block the widget's signals, so changes made by code are never
 * reported as choices. The "Mostrar apagados" action lives as long as the widget, keeps its
 * checked state between menus and reports changes through ShowDeletedToggled.
 */
#include "VolumeFolderTree.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>

#include <cstdio>
#include <vector>

#include "QorSysLib.h"

namespace {

// kColumnCount is the number of columns, used both to set them up and to grey every column of a
// deleted entry.
enum Column { kName, kSize, kModified, kCluster, kColumnCount };

// Where the node's index is kept on its line.
constexpr int kNodeRole = Qt::UserRole;

// An entry with no stamp gets an empty cell; otherwise day, month and year come first, then the
// time, zero-padded to 2, 2, 4, 2, 2 and 2 digits.
QString TimeText(const std::optional<FatTimestamp>& stamp) {
  if (!stamp) {
    return {};
  }
  // snprintf cuts the text short rather than writing past the 32 bytes if a field is wider than
  // expected.
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", stamp->day, stamp->month,
                stamp->year, stamp->hour, stamp->minute, stamp->second);
  return QString::fromLatin1(text);
}

// One text per column in Column order; a folder's size cell stays empty, and the first cluster
// goes through HexText64 with 6 as its second argument.
QStringList LineTexts(const VolumeNode& node) {
  return {QString::fromStdString(node.name),
          node.directory ? QString() : QString::number(node.size), TimeText(node.modified),
          QString::fromStdString(HexText64(node.firstCluster, 6))};
}

}  // namespace

VolumeFolderTree::VolumeFolderTree(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(kColumnCount);
  setHeaderLabels({QString::fromUtf8("Nome"), QString::fromUtf8("Tamanho"),
                   QString::fromUtf8("Modificado"), QString::fromUtf8("1º Cluster")});
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  for (const int column : {kSize, kModified, kCluster}) {
    header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  showDeleted_ = new QAction(QString::fromUtf8("Mostrar apagados"), this);
  showDeleted_->setCheckable(true);
  connect(showDeleted_, &QAction::toggled, this, &VolumeFolderTree::ShowDeletedToggled);
  // itemSelectionChanged also fires when the selection becomes empty; only a selected node is
  // reported.
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (SelectedNode() >= 0) {
      emit NodeChosen(SelectedNode());
    }
  });
}

void VolumeFolderTree::Clear() {
  // Without the blocker, emptying the widget could change the selection and emit NodeChosen.
  const QSignalBlocker blocker(this);
  clear();
  items_.clear();
}

void VolumeFolderTree::ShowTree(const VolumeTree& tree,
                                const std::map<int, std::string>& warnings) {
  Clear();
  // Clear's own blocker ended when it returned, so building the lines needs another one.
  const QSignalBlocker blocker(this);
  // Every folder's contents in the tree's order, folders first.
  std::vector<std::vector<int>> contents(tree.nodes.size());
  // Pass 0 collects folders and pass 1 files, so each parent's list holds its folders before its
  // files, each group in node order; node 0, the root, is never a child, and nodes with a negative
  // parent are left out.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 1; i < tree.nodes.size(); ++i) {
      const VolumeNode& node = tree.nodes[i];
      if (node.directory == (pass == 0) && node.parent >= 0) {
        contents[static_cast<std::size_t>(node.parent)].push_back(static_cast<int>(i));
      }
    }
  }
  const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  // Depth first, so that each folder's line exists before its contents'.
  std::vector<int> pending(contents[0].rbegin(), contents[0].rend());
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const VolumeNode& node = tree.nodes[static_cast<std::size_t>(index)];
    // Parent 0 is the root, which has no line, so its contents become top-level lines; any other
    // parent's line already exists, since children are pushed only after their parent's line is
    // made.
    QTreeWidgetItem* parentItem = node.parent > 0 ? items_.at(node.parent) : nullptr;
    auto* item = parentItem != nullptr ? new QTreeWidgetItem(parentItem, LineTexts(node))
                                       : new QTreeWidgetItem(this, LineTexts(node));
    item->setData(kName, kNodeRole, index);
    for (const int column : {kSize, kCluster}) {
      item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setIcon(kName, node.directory ? folderIcon : fileIcon);
    // A warning icon replaces the folder or file icon.
    if (const auto warning = warnings.find(index); warning != warnings.end()) {
      item->setIcon(kName, warningIcon);
      item->setToolTip(kName, QString::fromStdString(warning->second));
    }
    // For a deleted entry, "Apagado" replaces any warning tooltip set just above.
    if (node.deleted) {
      for (int column = 0; column < kColumnCount; ++column) {
        item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
      }
      item->setToolTip(kName, QString::fromUtf8("Apagado"));
    }
    // items_ is what ItemOf and SelectNode look lines up by.
    items_[index] = item;
    const auto& inside = contents[static_cast<std::size_t>(index)];
    // The contents are pushed on top of the siblings still waiting, so a folder's whole subtree
    // comes before its next sibling.
    pending.insert(pending.end(), inside.rbegin(), inside.rend());
  }
}

int VolumeFolderTree::SelectedNode() const {
  const auto selected = selectedItems();
  // The index is read back from kNodeRole on the name column.
  return selected.isEmpty() ? -1 : selected.first()->data(kName, kNodeRole).toInt();
}

QTreeWidgetItem* VolumeFolderTree::ItemOf(int index) const {
  const auto item = items_.find(index);
  return item == items_.end() ? nullptr : item->second;
}

void VolumeFolderTree::SelectNode(int index) {
  // Selecting by code must not emit NodeChosen.
  const QSignalBlocker blocker(this);
  QTreeWidgetItem* item = ItemOf(index);
  if (item == nullptr) {
    clearSelection();
    setCurrentItem(nullptr);
    return;
  }
  // Every folder above is opened so that the line is visible before scrolling to it.
  for (QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
    above->setExpanded(true);
  }
  setCurrentItem(item);
  scrollToItem(item);
}

bool VolumeFolderTree::ShowsDeleted() const {
  return showDeleted_->isChecked();
}

void VolumeFolderTree::SetShowsDeleted(bool shown) {
  // Setting the check by code must not emit ShowDeletedToggled.
  const QSignalBlocker blocker(showDeleted_);
  showDeleted_->setChecked(shown);
}

// Enter opens or closes the chosen folder; Right, Left and type-ahead are the tree's own.
void VolumeFolderTree::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* item = currentItem();
  // Enter on a file or an empty folder goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && item != nullptr &&
      item->childCount() > 0) {
    item->setExpanded(!item->isExpanded());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void VolumeFolderTree::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The widget's action is reused, so the menu shows its current checked state.
  menu.addAction(showDeleted_);
  menu.exec(event->globalPos());
}
