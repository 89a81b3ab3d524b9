#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lz {

bool installQtTranslations(QCoreApplication& app) {
  // Dates, day names and sizes in Qt's dialogs follow the interface language as well.
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  auto* translator = new QTranslator(&app);
  // Named explicitly: QTranslator::load(QLocale, ...) would follow the locale's UI
  // languages, which on an English machine lists English first.
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace lz
