// The tool's translations: "azrocryptdriveqt_" followed by the locale name, found in the
// "../Resources/" folder beside the program's own folder (in a build tree: <build>/Resources,
// where the build compiles them), falling back to English.
#pragma once

#include <QString>

class QTranslator;

// The folder the program reads its translations from.
QString translationDirectory();

// Loads the translation of the locale (the name shortened at "_" and "." until a file is found),
// else the English one; false when neither loads, and the texts then stay untranslated.
bool loadTranslation(QTranslator& translator, const QString& localeName, const QString& directory);
