/*
 * Loads Qt's qtbase catalogue for Brazilian Portuguese, from folder or from Qt's translations
 * path, into a translator owned by the application; if loading or installing fails, the translator
 * is deleted and nullptr is returned.
 */
#include "QtCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtCatalogue(QCoreApplication& application, const QString& folder) {
  const QString where =
      folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), where) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}
