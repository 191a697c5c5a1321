#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Makes Qt's own texts (the open and save dialogs, the buttons of the message boxes) speak
// Brazilian Portuguese like the window, from Qt's catalogue qtbase_pt_BR in folder (Debian's
// qt6-translations-l10n installs it where Qt looks by default). Where the catalogue is missing
// Qt keeps its English texts and nothing is said. Returns the installed translator, owned by the
// application, or nullptr.
QTranslator* InstallQtCatalogue(QCoreApplication& application, const QString& folder = {});
