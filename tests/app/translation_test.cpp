// Translations are found as "azrocryptdriveqt_" + locale, shortened at "_", else English.
#include "app/translation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void buildCompilesTheEnglishTranslation();
  void localeFile_data();
  void localeFile();
  void nothingToLoad();
  void programFolderIsBesideResources();
};

// Asks for fr_FR in the build's own translations folder and expects the English file, so the test
// holds only when the build has compiled the English translation there and the fallback reaches
// it.
void TranslationTest::buildCompilesTheEnglishTranslation() {
  QTranslator translator;
  QVERIFY(loadTranslation(translator, QStringLiteral("fr_FR"), QStringLiteral(AZRO_TRANSLATIONS_DIR)));
  QCOMPARE(QFileInfo(translator.filePath()).fileName(), QStringLiteral("azrocryptdriveqt_en.qm"));
}

// Traced against the folder localeFile builds: de_DE has no file of its own and is cut at "_" to
// de; de_CH.UTF-8 drops what follows "." and then matches exactly; ja_JP matches neither ja_JP nor
// ja and ends at English.
void TranslationTest::localeFile_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("loaded");
  QTest::newRow("exact") << "de_CH"
                         << "azrocryptdriveqt_de_CH.qm";
  QTest::newRow("shortened at _") << "de_DE"
                                  << "azrocryptdriveqt_de.qm";
  QTest::newRow("shortened at .") << "de_CH.UTF-8"
                                  << "azrocryptdriveqt_de_CH.qm";
  QTest::newRow("English fallback") << "ja_JP"
                                    << "azrocryptdriveqt_en.qm";
}

void TranslationTest::localeFile() {
  QFETCH(QString, locale);
  QFETCH(QString, loaded);

  // A folder with English, German and Swiss German, each a copy of the compiled English file.
  QTemporaryDir dir;
  // Every copy has the English contents, so only the file name the translator reports tells which
  // one the lookup chose.
  const QString english = QDir(QStringLiteral(AZRO_TRANSLATIONS_DIR)).filePath("azrocryptdriveqt_en.qm");
  for (const char* name : {"azrocryptdriveqt_en.qm", "azrocryptdriveqt_de.qm", "azrocryptdriveqt_de_CH.qm"})
    QVERIFY(QFile::copy(english, QDir(dir.path()).filePath(name)));

  QTranslator translator;
  QVERIFY(loadTranslation(translator, locale, dir.path()));
  QCOMPARE(QFileInfo(translator.filePath()).fileName(), loaded);
}

void TranslationTest::nothingToLoad() {
  QTemporaryDir dir;
  QTranslator translator;
  // An empty folder has no English file either, so the fallback fails too and the translator is
  // left with nothing loaded.
  QVERIFY(!loadTranslation(translator, QStringLiteral("en_US"), dir.path()));
  QVERIFY(translator.isEmpty());
}

void TranslationTest::programFolderIsBesideResources() {
  // The expected path is built from the executable's folder and keeps "/.." and the trailing slash
  // as they are.
  QCOMPARE(translationDirectory(), QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/"));
}

QTEST_GUILESS_MAIN(TranslationTest)
#include "translation_test.moc"
