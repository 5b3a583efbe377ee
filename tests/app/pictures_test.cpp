// Pictures by name: a missing one is traced and null, a found one is decoded once.
#include "app/pictures.h"

#include <QPixmapCache>
#include <QTest>

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // Emptied before each test, so every first request decodes its file.
  void init() { QPixmapCache::clear(); }
  void missingPictureIsTracedAndNull();
  void secondRequestIsServedFromTheCache();
  void pictureCollection_data();
  void pictureCollection();
};

void PicturesTest::missingPictureIsTracedAndNull() {
  // The test fails unless loading emits exactly this debug message.
  QTest::ignoreMessage(QtDebugMsg, "pixmap not found: no-such-picture.png");
  const QPixmap picture = loadPixmap(QStringLiteral("no-such-picture.png"));
  QVERIFY(picture.isNull());
  QCOMPARE(picture.size(), QSize(0, 0));
}

void PicturesTest::secondRequestIsServedFromTheCache() {
  const QPixmap first = loadPixmap(QStringLiteral("test/swatch.png"));
  QCOMPARE(first.size(), QSize(3, 2));
  const QPixmap second = loadPixmap(QStringLiteral("test/swatch.png"));
  // The same decoded picture, not a second decoding of the file.
  QCOMPARE(second.cacheKey(), first.cacheKey());

  QPixmapCache::clear();
  // Once the cache is emptied, the file is decoded again and the pixmap gets a new key.
  QVERIFY(loadPixmap(QStringLiteral("test/swatch.png")).cacheKey() != first.cacheKey());
}

// The expected pixel size of each picture, and whether it has an alpha channel: the JPEG and some
// of the PNGs have none.
void PicturesTest::pictureCollection_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("alpha");

  QTest::newRow("bkgnd-metal.jpg") << "bkgnd-metal.jpg" << QSize(500, 650) << false;
  QTest::newRow("velmologo-small.png") << "velmologo-small.png" << QSize(80, 40) << true;
  for (const char* name : {"badge-undone.png", "badge-current.png", "badge-done.png", "finger-default.png",
                           "finger-reg.png", "finger-active.png", "finger-active-reg.png"})
    QTest::newRow(name) << name << QSize(12, 12) << true;
  QTest::newRow("hand-left.png") << "hand-left.png" << QSize(155, 147) << false;
  QTest::newRow("hand-right.png") << "hand-right.png" << QSize(155, 147) << false;
  QTest::newRow("swipe-sensor.png") << "swipe-sensor.png" << QSize(70, 70) << false;
  QTest::newRow("swipe-finger.png") << "swipe-finger.png" << QSize(70, 221) << true;
  QTest::newRow("swipe-failed.png") << "swipe-failed.png" << QSize(70, 70) << false;
  QTest::newRow("swipe-succeed.png") << "swipe-succeed.png" << QSize(70, 70) << false;
  for (const char* name : {"user-readwrite.png", "user-readonly.png", "user-admin.png"})
    QTest::newRow(name) << name << QSize(16, 16) << true;
  QTest::newRow("users.png") << "users.png" << QSize(34, 34) << true;
  QTest::newRow("advanced.png") << "advanced.png" << QSize(34, 34) << true;
}

void PicturesTest::pictureCollection() {
  QFETCH(QString, name);
  QFETCH(QSize, size);
  QFETCH(bool, alpha);
  const QPixmap picture = loadPixmap(name);
  QCOMPARE(picture.size(), size);
  // Checks that alpha is kept for the pictures that have it and not added to the others.
  QCOMPARE(picture.hasAlphaChannel(), alpha);
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
