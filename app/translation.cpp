/*
 * Loads the tool's translation files from the resources folder.
 */
#include "app/translation.h"

#include "app/resource_paths.h"

#include <QTranslator>

namespace {

const QString baseName = QStringLiteral("azrocryptdriveqt_");

}  // namespace

QString translationDirectory() { return resourcesDirectory(); }

bool loadTranslation(QTranslator& translator, const QString& localeName, const QString& directory) {
  // QTranslator::load shortens the name at "_" and "." itself. For "de_AT" it tries
  // azrocryptdriveqt_de_AT, then azrocryptdriveqt_de, before falling back to English.
  return translator.load(baseName + localeName, directory) ||
         translator.load(baseName + QStringLiteral("en"), directory);
}
