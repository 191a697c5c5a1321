/*
 * Builds a grid with an offset header and, for each inspector row, a name label and an editable
 * field. It refreshes the fields from the view's cursor through FormatInspectorValue. A confirmed
 * field is written back through ParseInspectorValue and the view's WriteAtCursor. A field's
 * modified flag marks it as being edited: ShowValues skips a focused modified field, and writing
 * or Escape clears the flag before refreshing, so the read-back value replaces the typed one.
 */
#include "InspetorWindow.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "Prompts.h"
#include "QorHex.h"
#include "QorSysLib.h"

namespace {

QString Ui(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// One-byte numeric rows explain the accepted formats, since byte order does not matter there;
// wider rows name their byte order.
QString RowTip(const InspectorRow& row) {
  switch (row.kind) {
    case InspectorKind::Signed:
    case InspectorKind::Unsigned:
    case InspectorKind::Float:
      if (row.size == 1) {
        return Ui("Decimal, ou hexadecimal depois de 0x ou $");
      }
      return row.bigEndian ? Ui("Big-endian: o byte mais significativo primeiro, como no 68000")
                           : Ui("Little-endian: o byte menos significativo primeiro, como no Z80");
    case InspectorKind::Binary:
      return Ui("Os oito bits do byte no cursor");
    case InspectorKind::Address:
      return Ui("O longword big-endian no cursor como endereço do 68000");
    case InspectorKind::Character:
      return Ui("O caractere do byte no cursor pela tabela de caracteres do editor");
  }
  return {};
}

}  // namespace

// Qt::Window makes it a top-level window that is still owned, and deleted, by owner.
InspetorWindow::InspetorWindow(TQorHex& view, QWidget* owner)
    : QWidget(owner, Qt::Window), view_(view) {
  setObjectName(QStringLiteral("InspetorWindow"));
  setWindowTitle(Ui("Inspetor"));

  const QFont fixedPitch = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Header = new QLabel(this);
  Header->setFont(fixedPitch);
  auto* layout = new QGridLayout(this);
  layout->addWidget(Header, 0, 0, 1, 2);
  for (std::size_t i = 0; i < InspectorRows.size(); ++i) {
    const InspectorRow& row = InspectorRows[i];
    auto* name = new QLabel(Ui(row.name), this);
    name->setToolTip(RowTip(row));
    auto* value = new QLineEdit(this);
    value->setFont(fixedPitch);
    value->setToolTip(Ui("Digite um valor e tecle Enter para escrevê-lo no cursor"));
    // The filter lets eventFilter catch Escape in each field.
    value->installEventFilter(this);
    connect(value, &QLineEdit::returnPressed, this,
            [this, i] { RunHandled([this, i] { WriteRow(i, Values[i]->text()); }); });
    const int line = static_cast<int>(i) + 1;
    layout->addWidget(name, line, 0);
    layout->addWidget(value, line, 1);
    Values[i] = value;
  }
  layout->setColumnStretch(1, 1);
  // The width is fixed at 320 pixels; the height is whatever the rows need.
  resize(320, sizeHint().height());
}

void InspetorWindow::ShowFromCursor() {
  show();
  raise();
  activateWindow();
  ShowValues();
}

void InspetorWindow::Follow() {
  if (isVisible()) {
    ShowValues();
  }
}

void InspetorWindow::ShowValues() {
  const std::int64_t offset = view_.CursorOffset();
  const auto stream = view_.FStream()->Bytes();
  // Clamping keeps start within the data, so a cursor at or past the end gives an empty span and
  // every row blank. With 10 bytes and the cursor at 8, two bytes remain: the 1- and 2-byte rows
  // show and the 4-byte rows are empty.
  const auto start =
      static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, std::ssize(stream)));
  const auto bytes = stream.subspan(start, std::min<std::size_t>(stream.size() - start, 4));
  const QString header =
      QStringLiteral("Offset: %1")
          .arg(QString::fromLatin1(HexText64(static_cast<std::uint64_t>(offset), 8)));
  // Texts are set only when they change, which spares a redraw on each cursor move.
  if (Header->text() != header) {
    Header->setText(header);
  }
  for (std::size_t i = 0; i < InspectorRows.size(); ++i) {
    QLineEdit* value = Values[i];
    if (value->hasFocus() && value->isModified()) {
      continue;  // being edited
    }
    const auto text = FormatInspectorValue(InspectorRows[i], bytes, view_.Codec());
    const QString shown = text ? QString::fromStdString(*text) : QString();
    if (value->text() != shown) {
      value->setText(shown);
    }
    // Cleared so that a refreshed field counts as unedited until it is typed into again.
    value->setModified(false);
  }
}

bool InspetorWindow::WriteRow(std::size_t row, const QString& text) {
  // toStdString gives UTF-8, the encoding InspetorValues expects.
  auto bytes = ParseInspectorValue(InspectorRows[row], text.toStdString(), view_.Codec());
  if (!bytes || !view_.WriteAtCursor(std::move(*bytes))) {
    CurrentPrompts().Beep();
    return false;
  }
  // Cleared before ShowValues, which would otherwise skip this focused field and leave the typed
  // text in place of the value read back.
  Values[row]->setModified(false);
  ShowValues();
  return true;
}

bool InspetorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (auto* value = qobject_cast<QLineEdit*>(watched)) {
      // Clearing the flag lets ShowValues overwrite the field, and returning true keeps Escape
      // from reaching the window.
      value->setModified(false);
      ShowValues();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
