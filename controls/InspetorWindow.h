#pragma once

#include <QWidget>
#include <array>
#include <cstddef>

#include "InspetorValues.h"

class QLabel;
class QLineEdit;
class QString;
class TQorHex;

// The data inspector, "Inspetor": a window of its own, not modal, that shows the bytes at the
// hex view's cursor as numbers of each width and byte order, in binary, as a 68000 address and
// as a character, and follows the cursor. A value typed into a row and confirmed with Enter is
// written at the cursor as one change that can be undone; a value the row cannot hold beeps and
// writes nothing, and Escape or leaving the row gives the shown value back.
class InspetorWindow : public QWidget {
 public:
  InspetorWindow(TQorHex& view, QWidget* owner);

  // Shows the window with the values at the cursor and brings it to the front.
  void ShowFromCursor();
  // Shows the values at the view's cursor; a row being edited keeps what was typed. While the
  // window is closed it does nothing at all.
  void Follow();
  // Writes the value typed into a row (from 0) at the cursor, as Enter in the row does. False,
  // with a beep, when the row cannot hold it.
  bool WriteRow(std::size_t row, const QString& text);

  QLabel* Header;
  std::array<QLineEdit*, InspectorRows.size()> Values{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowValues();

  TQorHex& view_;
};
