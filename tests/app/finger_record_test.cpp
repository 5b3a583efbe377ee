// The finger record against bytes worked out by hand from its layout: rights, finger index, two
// zero bytes, user id (little-endian), "yyyyMMdd", Latin-1 name and its NUL.
#include "app/configuration_area.h"
#include "app/finger_record.h"

#include <QTest>
#include <vector>

namespace {

// Copies the bytes of a span into a QByteArray so that QCOMPARE can show both sides of a mismatch
// as bytes.
QByteArray toBytes(std::span<const std::uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Hands the array's bytes to FingerRecord::fromStored as they would come from the drive, whatever
// their length, so the tests can feed it short, exact and overlong entries.
FingerRecord recordOf(const QByteArray& bytes) {
  return FingerRecord::fromStored(
      {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

}  // namespace

class FingerRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void encodes_data();
  void encodes();
  void decodesWhatItEncodes_data();
  void decodesWhatItEncodes();
  void longestNameFillsTheRecord();
  void nameIsCutAt79Bytes();
  void nameReadStaysInsideTheRecord();
  void longerEntryIsCutToTheRecord();
  void shortEntryReadsZerosBehind();
  void dateDigitsThatAreNotADate_data();
  void dateDigitsThatAreNotADate();
  void fingerIndexOutsideTheHands();
  void configurationWord_data();
  void configurationWord();
};

// Each expected value is written in four hex groups: rights, finger and two zero bytes; the user
// id, low byte first; the date as eight ASCII digits; the Latin-1 name and its NUL.
void FingerRecordTest::encodes_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<int>("finger");
  QTest::addColumn<int>("userId");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("expected");

  // The 16 header bytes plus "Ann" (41 6e 6e) and the NUL give 20 stored bytes.
  QTest::newRow("three-letter name, fifth of March") << 1 << 6 << 2 << QDate(2007, 3, 5) << QStringLiteral("Ann")
                                                     << QByteArray::fromHex(
                                                            "01060000"
                                                            "02000000"
                                                            "3230303730333035"
                                                            "416e6e00");
  // Little-endian order turns id 0x01020304 into 04 03 02 01.
  QTest::newRow("read only, left little finger, large id")
      << 0 << 0 << 0x01020304 << QDate(1999, 12, 31) << QStringLiteral("Bo")
      << QByteArray::fromHex(
             "00000000"
             "04030201"
             "3139393931323331"
             "426f00");
  // The id -2 is stored in two's complement as fe ff ff ff, and the e with diaeresis is the single
  // Latin-1 byte eb.
  QTest::newRow("negative id, Latin-1 name") << 1 << 9 << -2 << QDate(2010, 10, 1) << QString::fromUtf8("Zo\u00eb")
                                             << QByteArray::fromHex(
                                                    "01090000"
                                                    "feffffff"
                                                    "3230313031303031"
                                                    "5a6feb00");
  // A character with no Latin-1 byte is written as '?', so the name becomes 3f 61.
  QTest::newRow("character outside Latin-1 becomes ?")
      << 1 << 4 << 7 << QDate(2008, 1, 2) << QString::fromUtf8("\u0141a")
      << QByteArray::fromHex(
             "01040000"
             "07000000"
             "3230303830313032"
             "3f6100");
  // An empty name still stores its NUL, giving 17 bytes.
  QTest::newRow("empty name") << 1 << 5 << 0 << QDate(2007, 11, 20) << QString()
                              << QByteArray::fromHex(
                                     "01050000"
                                     "00000000"
                                     "3230303731313230"
                                     "00");
}

void FingerRecordTest::encodes() {
  QFETCH(int, rights);
  QFETCH(int, finger);
  QFETCH(int, userId);
  QFETCH(QDate, date);
  QFETCH(QString, name);
  QFETCH(QByteArray, expected);

  FingerRecord record;
  record.setRights(rights);
  record.setFingerIndex(finger);
  record.setUserId(userId);
  record.setDate(date);
  record.setName(name);

  // The stored length covers only the header, the name and its NUL, for example 16 + 3 + 1 = 20
  // for "Ann", while bytes() always spans the full 96.
  QCOMPARE(record.storedLength(), static_cast<std::size_t>(expected.size()));
  QCOMPARE(toBytes(record.stored()), expected);
  // Behind the stored part the record holds zeros.
  QCOMPARE(toBytes(record.bytes()), expected + QByteArray(96 - expected.size(), '\0'));
}

// Reusing the encoding rows means every hand-worked byte string is also checked on the way back.
void FingerRecordTest::decodesWhatItEncodes_data() { encodes_data(); }

void FingerRecordTest::decodesWhatItEncodes() {
  QFETCH(int, rights);
  QFETCH(int, finger);
  QFETCH(int, userId);
  QFETCH(QDate, date);
  QFETCH(QString, name);
  QFETCH(QByteArray, expected);

  const FingerRecord record = recordOf(expected);
  QCOMPARE(record.rights(), rights);
  QCOMPARE(record.fingerIndex(), finger);
  QCOMPARE(record.userId(), userId);
  QCOMPARE(record.date(), date);
  // The expected name goes through Latin-1 first, because a character lost to '?' on encoding
  // cannot come back, so the row with the unencodable character expects "?a".
  QCOMPARE(record.name(), QString::fromLatin1(name.toLatin1()));
}

// 16 header bytes, 79 name bytes and the NUL make exactly 96, so the last name byte sits at index
// 94 and the NUL at 95.
void FingerRecordTest::longestNameFillsTheRecord() {
  FingerRecord record;
  record.setName(QString(79, QLatin1Char('n')));
  QCOMPARE(record.storedLength(), std::size_t(96));
  QCOMPARE(record.bytes()[94], std::uint8_t('n'));
  QCOMPARE(record.bytes()[95], std::uint8_t(0));
}

// A name of 100 characters is cut to 79 so that the NUL still fits in the last byte.
void FingerRecordTest::nameIsCutAt79Bytes() {
  FingerRecord record;
  record.setName(QString(100, QLatin1Char('x')));
  QCOMPARE(record.name(), QString(79, QLatin1Char('x')));
  QCOMPARE(record.storedLength(), std::size_t(96));
  QCOMPARE(record.bytes()[95], std::uint8_t(0));

  // A shorter name afterwards leaves nothing of the longer one behind.
  record.setName(QStringLiteral("Al"));
  // From offset 16 the name area holds 80 bytes, so "Al" must be followed by 78 zeros, with no 'x'
  // left from the longer name.
  QCOMPARE(toBytes(record.bytes()).mid(16), QByteArray("Al") + QByteArray(78, '\0'));
}

// 16 + 80 = 96 bytes with no NUL: the read stops at the end of the record and returns all 80
// characters instead of running past it.
void FingerRecordTest::nameReadStaysInsideTheRecord() {
  // From the drive: 80 name bytes and no NUL.
  const QByteArray stored = QByteArray::fromHex("0103000001000000") + QByteArray("20070305") + QByteArray(80, 'q');
  const FingerRecord record = recordOf(stored);
  QCOMPARE(record.name(), QString(80, QLatin1Char('q')));
  QCOMPARE(record.storedLength(), std::size_t(96));
}

// 16 + 3 + 1 + 200 = 220 bytes; only the first 96 are kept, and the name still ends at its NUL.
void FingerRecordTest::longerEntryIsCutToTheRecord() {
  QByteArray stored =
      QByteArray::fromHex("0102000005000000") + QByteArray("20070305") + QByteArray("Eve") + QByteArray(1, '\0');
  stored += QByteArray(200, '\xaa');
  const FingerRecord record = recordOf(stored);
  QCOMPARE(toBytes(record.bytes()), stored.left(96));
  QCOMPARE(record.name(), QStringLiteral("Eve"));
  QCOMPARE(record.userId(), 5);
}

// Only two bytes arrive; every later byte reads as zero, so the user id is 0 and the name is
// empty.
void FingerRecordTest::shortEntryReadsZerosBehind() {
  const FingerRecord record = recordOf(QByteArray::fromHex("0107"));
  QCOMPARE(record.rights(), 1);
  QCOMPARE(record.fingerIndex(), 7);
  QCOMPARE(record.userId(), 0);
  QCOMPARE(record.name(), QString());
  QCOMPARE(toBytes(record.bytes()), QByteArray::fromHex("0107") + QByteArray(94, '\0'));
}

void FingerRecordTest::dateDigitsThatAreNotADate_data() {
  QTest::addColumn<QByteArray>("digits");
  QTest::newRow("letters") << QByteArray("2007ab05");
  QTest::newRow("zeros") << QByteArray(8, '\0');
  QTest::newRow("month 13") << QByteArray("20071305");
  QTest::newRow("sign") << QByteArray("-0070305");
}

// Eight zero header bytes put the digits at offsets 8 to 15, and a single NUL follows as the empty
// name; dateDigits returns the raw bytes even when they form no valid date.
void FingerRecordTest::dateDigitsThatAreNotADate() {
  QFETCH(QByteArray, digits);
  const FingerRecord record = recordOf(QByteArray(8, '\0') + digits + QByteArray(1, '\0'));
  QCOMPARE(record.dateDigits(), digits);
  QVERIFY(!record.date().isValid());
}

// The byte ff reads back as 255, not -1; only 0 to 9 count as finger indexes.
void FingerRecordTest::fingerIndexOutsideTheHands() {
  const FingerRecord record = recordOf(QByteArray::fromHex("01ff"));
  QCOMPARE(record.fingerIndex(), 255);
  QVERIFY(!isFingerIndex(record.fingerIndex()));
  QVERIFY(!isFingerIndex(10));
  QVERIFY(!isFingerIndex(-1));
  QVERIFY(isFingerIndex(0));
  QVERIFY(isFingerIndex(9));
}

// In the 0x55 filler, the word 03 00 01 00 lands at offsets 24 to 27, so an area needs at least 28
// bytes; a shorter one is left untouched and the stamp reports false.
void FingerRecordTest::configurationWord_data() {
  QTest::addColumn<int>("areaSize");
  QTest::addColumn<bool>("stamped");
  QTest::addColumn<QByteArray>("expected");

  const QByteArray filler(24, '\x55');
  QTest::newRow("exactly 28 bytes") << 28 << true << filler + QByteArray::fromHex("03000100");
  QTest::newRow("longer area keeps its tail")
      << 32 << true << filler + QByteArray::fromHex("03000100") + QByteArray(4, '\x55');
  QTest::newRow("27 bytes: left as it is") << 27 << false << QByteArray(27, '\x55');
  QTest::newRow("empty area") << 0 << false << QByteArray();
}

// The buffer is 8 bytes longer than the area and filled with 0x55, so a write past the area's end
// would show up in those 8 bytes.
void FingerRecordTest::configurationWord() {
  QFETCH(int, areaSize);
  QFETCH(bool, stamped);
  QFETCH(QByteArray, expected);

  // The area sits in a larger buffer, as in the module's work buffer: nothing past it changes.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(areaSize) + 8, 0x55);
  const std::span<std::uint8_t> area(buffer.data(), static_cast<std::size_t>(areaSize));
  QCOMPARE(stampConfigurationWord(area), stamped);
  QCOMPARE(toBytes(area), expected);
  // The bytes behind the area must still be the 0x55 filler.
  QCOMPARE(toBytes(std::span(buffer).subspan(area.size())), QByteArray(8, '\x55'));
}

QTEST_APPLESS_MAIN(FingerRecordTest)
#include "finger_record_test.moc"
