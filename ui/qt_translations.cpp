#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  // "qt_<language>" gathers the catalogues of Qt's modules; the locale's UI
  // languages are tried in order (pt_BR, then pt).
  if (!translator->load(QLocale::system(), QStringLiteral("qt"),
                        QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
