/*
 * Implements the QtPrompts dialogs with Qt widgets, each parented to parent_ and run modally with
 * exec(). Titles and texts go through TextToQString, except where a text is marked as UTF-8, which
 * goes through fromStdString. Chosen paths come back as UTF-8 strings, and cancelling gives
 * nullopt. File filters arrive as "description|pattern" pairs and are rewritten into QFileDialog's
 * form.
 */
#include "QtPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "QtText.h"

namespace {

// "description|pattern|description|pattern" into Qt's "description (pattern);;..." form.
QString QtFilter(const std::string& filter) {
  // Parts are taken in pairs; an odd trailing part is dropped. Semicolons become spaces because Qt
  // separates the patterns of one filter with spaces: "Imagens|*.bin;*.img" becomes "Imagens
  // (*.bin *.img)". An empty filter splits into a single empty part and gives an empty string.
  const QStringList parts = TextToQString(filter).split('|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  }
  return entries.join(QStringLiteral(";;"));
}

QMessageBox::Icon QtIcon(MessageIcon icon) {
  // Any value outside the three icons gets NoIcon.
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
  }
  return QMessageBox::NoIcon;
}

void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

// Starts the dialog in folder, when one is given.
void StartIn(QFileDialog& dialog, const std::string& folder) {
  if (!folder.empty()) {
    dialog.setDirectory(QString::fromStdString(folder));
  }
}

std::optional<std::string> ChosenPath(const QString& path) {
  // A cancelled dialog gives an empty path, which becomes nullopt. QString::toStdString produces
  // UTF-8.
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return path.toStdString();  // file-system names are UTF-8
}

}  // namespace

void QtPrompts::MessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
  ShowBox(QtIcon(icon), TextToQString(title), TextToQString(text), parent_);
}

void QtPrompts::ErrorBox(const std::string& title, const std::string& utf8Text) {
  // Only the title is converted by TextToQString; the text is read as UTF-8.
  ShowBox(QMessageBox::Critical, TextToQString(title), QString::fromStdString(utf8Text), parent_);
}

std::optional<std::string> QtPrompts::OpenDialog(const OpenDialogOptions& options) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile lets the user choose only a file that exists; AnyFile also accepts a new name.
  dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(QtFilter(options.filter));
  StartIn(dialog, options.folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return ChosenPath(dialog.selectedFiles().first());
}

std::optional<std::string> QtPrompts::SaveDialog(const SaveDialogOptions& options) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The option is the inverse of overwritePrompt, so Qt asks before overwriting only when a prompt
  // is wanted.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
  // With no filter given, Qt's default of showing all files is kept.
  if (!options.filter.empty()) {
    dialog.setNameFilter(QtFilter(options.filter));
  }
  StartIn(dialog, options.folder);
  // Pre-fills the proposed file name in the dialog.
  dialog.selectFile(TextToQString(options.fileName));
  // The Qt dialog only returns paths inside folders that exist, which is what
  // pathMustExist asks for.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return ChosenPath(dialog.selectedFiles().first());
}

void QtPrompts::Beep() {
  QApplication::beep();
}

// A small dialog: the word on the last answer (in red), the hint, the box, the check box and the
// two buttons, its size fixed by what it holds.
std::optional<TextInputAnswer> QtPrompts::TextInputDialog(const TextInputOptions& options) {
  // The same choice of encoding is applied in reverse when the answer is read back.
  const auto shown = [&options](const std::string& text) {
    return options.utf8 ? QString::fromStdString(text) : TextToQString(text);
  };
  QDialog dialog(parent_);
  dialog.setWindowTitle(shown(options.title));
  auto* layout = new QVBoxLayout(&dialog);
  // SetFixedSize makes the dialog take the size its contents need and keeps it from being resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (!options.message.empty()) {
    auto* message = new QLabel(shown(options.message), &dialog);
    message->setStyleSheet(QStringLiteral("color: #C00000;"));
    layout->addWidget(message);
  }
  layout->addWidget(new QLabel(shown(options.prompt), &dialog));
  auto* edit = new QLineEdit(shown(options.text), &dialog);
  edit->setMinimumWidth(320);
  // Selecting the whole proposed text means typing replaces it.
  edit->selectAll();
  layout->addWidget(edit);
  // When no check-box label is given, checkBox stays null and the answer reports it as unchecked.
  QCheckBox* checkBox = nullptr;
  if (!options.checkBox.empty()) {
    checkBox = new QCheckBox(shown(options.checkBox), &dialog);
    checkBox->setChecked(options.checked);
    layout->addWidget(checkBox);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // Only Cancel is renamed here; Ok keeps Qt's own text.
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // The widgets belong to dialog, which still exists while this answer is built.
  return TextInputAnswer{options.utf8 ? edit->text().toStdString() : QStringToText(edit->text()),
                         checkBox != nullptr && checkBox->isChecked()};
}

// Qt's own Save, Discard and Cancel buttons, in the platform's order, with their Portuguese
// words set here so that they read the same where Qt's catalogue is missing.
SaveChangesAnswer QtPrompts::AskToSaveChanges(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, TextToQString(title), TextToQString(text),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.button(QMessageBox::Save)->setText(QStringLiteral("Salvar"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("Descartar"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
  // Enter chooses Save; Escape or closing the box chooses Cancel, which the default case below
  // also catches.
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
      return SaveChangesAnswer::Discard;
    default:
      return SaveChangesAnswer::Cancel;
  }
}

bool QtPrompts::AskYesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, TextToQString(title), TextToQString(text),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
  // Enter answers yes; Escape or closing the box answers no.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
