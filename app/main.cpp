#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "Prompts.h"
#include "QtCatalogue.h"
#include "QtPrompts.h"
#include "U_Dizavaz_Idu_Zored.h"
#include "Version.h"

namespace {

// md4-extrator [--help] [--version] [DUMP]: returns DUMP, or an empty text when none is given.
// It reads the command line with a core application only, so --help and --version print and
// end the process before any window exists, without needing a display.
QString DumpToOpen(int& argc, char** argv) {
  QCoreApplication reader(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("md4-extrator"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramVersion));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Opens raw flash dumps (*.bin) of the MD4 console firmware, lists the files stored in them,\n"
      "shows any of them in a hex view that decodes 68000 and Z80 instructions, previews\n"
      "bitmaps and extracts one or all files. The window speaks Brazilian Portuguese; md4fw is\n"
      "its command-line twin."));
  // Our own help option: the parser's would also offer --help-all for Qt's options, which this
  // command line does not take.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays this help and exits."));
  parser.addOption(help);
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("DUMP"),
                               QStringLiteral("The dump to open at start (optional)."),
                               QStringLiteral("[DUMP]"));
  parser.process(reader);  // prints and exits for --version and usage errors
  if (parser.isSet(help)) {
    parser.showHelp(EXIT_SUCCESS);
  }
  const QStringList dumps = parser.positionalArguments();
  if (dumps.size() > 1) {
    std::fputs("md4-extrator: give at most one DUMP\n", stderr);
    std::exit(EXIT_FAILURE);  // as the parser ends on its own usage errors
  }
  return dumps.isEmpty() ? QString() : dumps.first();
}

}  // namespace

int main(int argc, char** argv) {
  const QString dump = DumpToOpen(argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
  InstallQtCatalogue(application);

  TForm1 Form1;
  QtPrompts prompts(&Form1);
  InstallPrompts(&prompts);
  Form1.show();

  if (!dump.isEmpty()) {
    const std::string path = dump.toStdString();
    QTimer::singleShot(0, &Form1, [&Form1, path] { Form1.OpenDump(path); });
  }
  const int status = QApplication::exec();
  InstallPrompts(nullptr);
  return status;
}
