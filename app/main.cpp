#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "Prompts.h"
#include "QtCatalogue.h"
#include "QtPrompts.h"
#include "U_Dizavaz_Idu_Zored.h"

// md4-extrator [DUMP]: shows the window, opening DUMP at start when given.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
  InstallQtCatalogue(application);

  TForm1 Form1;
  QtPrompts prompts(&Form1);
  InstallPrompts(&prompts);
  Form1.show();

  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const std::string path = arguments.at(1).toStdString();
    QTimer::singleShot(0, &Form1, [&Form1, path] { Form1.OpenDump(path); });
  }
  const int status = QApplication::exec();
  InstallPrompts(nullptr);
  return status;
}
