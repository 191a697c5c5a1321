#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "DumpComparison.h"
#include "DumpImage.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

// "Comparar com...": a small window of its own, not modal, that lists how the open dump's files
// differ from those of a second dump (changed, new, removed) and sums up the pages that differ.
// Choosing a changed or removed file (a click, or Enter) asks the main window to load, from the
// open dump, the list line that holds it.
class ComparisonWindow : public QWidget {
 public:
  explicit ComparisonWindow(QWidget* owner);
  ~ComparisonWindow() override;

  // Compares openDump (which must stay open and unchanged while the window shows the result)
  // with the dump at otherPath, shows the result and brings the window to the front. Throws
  // IoError; the window then shows nothing.
  void Compare(DumpImage& openDump, const std::string& otherPath);
  // Drops the result (the open dump changed) and hides the window.
  void Forget();

  // The result shown; empty before a comparison.
  const DumpComparison& Result() const { return comparison_; }
  // Chooses the file of a line (from 0), as a click on it does.
  void ChooseLine(int line);

  // Called with the zero-based list row to load.
  std::function<void(int row)> OnChooseRow;
  // Called when a chosen file has no line of the open dump's list to load (an added file).
  std::function<void()> OnNothingToLoad;

  QLabel* Summary;
  QListWidget* Files;

 private:
  void Show(const std::string& otherPath);

  DumpImage other_;
  std::unique_ptr<ComparedFiles> compared_;
  DumpComparison comparison_;
};
