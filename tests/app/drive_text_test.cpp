// Text as the drive keeps it: which characters it stores, the bytes they go out as, and a field
// that lets in nothing else, however the text comes.
#include "app/drive_text.h"
#include "app/forms/drive_text_validator.h"
#include "text_entry.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Each _data slot below fills a table, and Qt Test runs the slot of the same name once per row of
// that table.
class DriveTextTest : public QObject {
  Q_OBJECT

 private slots:
  void storedAsItsBytes_data();
  void storedAsItsBytes();
  void fieldLetsInOnlyWhatIsStored_data();
  void fieldLetsInOnlyWhatIsStored();
};

// The rows sit on both sides of each edge of the stored range: 0x1f against space 0x20, '~'
// against DEL 0x7f, 0x80 and 0x9f against 0xa0, and 0xff against 0x100.
void DriveTextTest::storedAsItsBytes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("stored");
  QTest::addColumn<QByteArray>("bytes");

  QTest::newRow("letters, digits, punctuation") << "Abc-129 ~!" << true << QByteArray("Abc-129 ~!");
  // Each stored character goes out as one byte equal to its code. For example, é (U+00E9) becomes
  // the single byte 0xE9, not its two-byte UTF-8 form.
  QTest::newRow("Latin-1 letters") << QString::fromUtf8("é ß ÿ") << true << QByteArray("\xe9 \xdf \xff");
  QTest::newRow("space, the first stored") << " " << true << QByteArray(" ");
  QTest::newRow("no-break space, the first after the controls") << QString(QChar(0xa0)) << true << QByteArray("\xa0");
  // An empty text counts as stored, so driveBytes must return an engaged optional holding no
  // bytes, not std::nullopt.
  QTest::newRow("empty") << QString() << true << QByteArray();
  QTest::newRow("NUL") << QString(QChar(0)) << false << QByteArray();
  QTest::newRow("tab") << "a\tb" << false << QByteArray();
  QTest::newRow("unit separator") << QString(QChar(0x1f)) << false << QByteArray();
  QTest::newRow("DEL") << QString(QChar(0x7f)) << false << QByteArray();
  QTest::newRow("first C1 control") << QString(QChar(0x80)) << false << QByteArray();
  QTest::newRow("last C1 control") << QString(QChar(0x9f)) << false << QByteArray();
  QTest::newRow("first past Latin-1") << QString(QChar(0x100)) << false << QByteArray();
  QTest::newRow("Cyrillic") << QString::fromUtf8("ЖЖЖЖЖЖЖЖ") << false << QByteArray();
  QTest::newRow("euro sign") << QString::fromUtf8("€") << false << QByteArray();
  // In a QString this key emoji is a surrogate pair: two QChars, both above 0xFF, so it is
  // refused.
  QTest::newRow("outside the basic plane") << QString::fromUtf8("\U0001F511") << false << QByteArray();
  // A single refused character anywhere refuses the whole text; driveBytes gives no partial bytes
  // for the stored letters around it.
  QTest::newRow("one among stored ones") << QString::fromUtf8("abcЖdef") << false << QByteArray();
}

// Both functions must agree on every row. The bytes are compared only when the text is stored,
// because dereferencing a disengaged optional would be undefined.
void DriveTextTest::storedAsItsBytes() {
  QFETCH(QString, text);
  QFETCH(bool, stored);
  QFETCH(QByteArray, bytes);
  QCOMPARE(isDriveText(text), stored);
  const std::optional<QByteArray> converted = driveBytes(text);
  QCOMPARE(converted.has_value(), stored);
  if (stored) QCOMPARE(*converted, bytes);
}

// The field starts as "ab". Each row gives how the rest is entered and the field's full text
// afterwards.
void DriveTextTest::fieldLetsInOnlyWhatIsStored_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("entered");  // after the field's "ab"
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("refused");

  QTest::newRow("typed Latin-1") << "typed" << QString::fromUtf8("é ßÿ") << QString::fromUtf8("abé ßÿ") << false;
  QTest::newRow("typed Cyrillic") << "typed" << QString::fromUtf8("Ж") << "ab" << true;
  // Typing makes each character a separate edit, so only Ж is dropped and "c" and "d" still reach
  // the field.
  QTest::newRow("typed, one refused among others") << "typed" << QString::fromUtf8("cЖd") << "abcd" << true;
  QTest::newRow("pasted Latin-1") << "pasted" << QString::fromUtf8("ñø") << QString::fromUtf8("abñø") << false;
  // The whole paste is taken back.
  QTest::newRow("pasted, one Cyrillic letter") << "pasted" << QString::fromUtf8("cdЖe") << "ab" << true;
  QTest::newRow("pasted, a tab") << "pasted"
                                 << "c\td"
                                 << "ab" << true;
  QTest::newRow("pasted, a C1 control") << "pasted" << QString("c") + QChar(0x85) + "d"
                                        << "ab" << true;
  // Composition goes through the input-method path, not key events. It must be filtered like the
  // other two ways.
  QTest::newRow("composed Latin-1") << "composed" << QString::fromUtf8("ñ") << QString::fromUtf8("abñ") << false;
  QTest::newRow("composed Cyrillic") << "composed" << QString::fromUtf8("Жанна") << "ab" << true;
}

void DriveTextTest::fieldLetsInOnlyWhatIsStored() {
  QFETCH(QString, how);
  QFETCH(QString, entered);
  QFETCH(QString, text);
  QFETCH(bool, refused);

  QLineEdit field;
  // keepDriveTextOnly returns the validator it attaches, so the spy can listen to that validator's
  // refused signal.
  QSignalSpy refusals(keepDriveTextOnly(&field), &DriveTextValidator::refused);
  field.setText(QStringLiteral("ab"));
  field.show();
  field.activateWindow();
  // The entry helpers take no widget, so the field has to be the active window's focus widget
  // before any text is entered.
  QVERIFY(QTest::qWaitForWindowActive(&field));
  QCOMPARE(QApplication::focusWidget(), &field);

  // Any value of "how" other than typed or pasted falls through to composition.
  if (how == QLatin1String("typed"))
    typeText(entered);
  else if (how == QLatin1String("pasted"))
    pasteText(entered);
  else
    composeText(entered);
  QCOMPARE(field.text(), text);
  // A refusal is any refused signal at all; several refusals in one entry still count as one.
  QCOMPARE(!refusals.isEmpty(), refused);
}

QTEST_MAIN(DriveTextTest)
#include "drive_text_test.moc"
