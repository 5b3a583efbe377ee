// How rights and fingers are shown: the texts and pictures for each value, and nothing for values
// outside the known ones.
#include "app/user_texts.h"

#include <QTest>

// Table-driven checks: each _data slot pairs input values with the expected output, and values
// outside the known range must give an empty string and a null picture.
class UserTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void fingerNames_data();
  void fingerNames();
  void rights_data();
  void rights();
};

void UserTextsTest::fingerNames_data() {
  QTest::addColumn<unsigned>("index");
  QTest::addColumn<QString>("name");
  const char* names[] = {"left little finger", "left ring finger",   "left middle finger", "left index",
                         "left thumb",         "right thumb",        "right index",        "right middle finger",
                         "right ring finger",  "right little finger"};
  // Index 0 is the left little finger and 9 the right little finger; rows are named by index, so a
  // failure reads as row 6 for the right index.
  for (unsigned i = 0; i < 10; ++i) QTest::addRow("%u", i) << i << QString::fromLatin1(names[i]);
  QTest::newRow("10") << 10u << QString();
  // The largest unsigned value must give no name, just like 10, the first index past the table.
  QTest::newRow("huge") << 0xFFFFFFFFu << QString();
}

void UserTextsTest::fingerNames() {
  QFETCH(unsigned, index);
  QFETCH(QString, name);
  QCOMPARE(fingerName(index), name);
}

void UserTextsTest::rights_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("picture");
  QTest::newRow("read only") << 0 << QStringLiteral("Read only") << true;
  QTest::newRow("read and write") << 1 << QStringLiteral("Read and write") << true;
  // 2 and -1 lie on either side of the known rights 0 and 1.
  QTest::newRow("2") << 2 << QString() << false;
  QTest::newRow("-1") << -1 << QString() << false;
}

void UserTextsTest::rights() {
  QFETCH(int, rights);
  QFETCH(QString, text);
  QFETCH(bool, picture);
  QCOMPARE(rightsText(rights), text);
  const QPixmap pixmap = rightsPixmap(rights);
  QCOMPARE(!pixmap.isNull(), picture);
  // Only a picture that exists is held to 16 by 16 pixels.
  if (picture) QCOMPARE(pixmap.size(), QSize(16, 16));
}

QTEST_MAIN(UserTextsTest)
#include "user_texts_test.moc"
