// The pass-phrase dialog driven by the keyboard against an initialised software drive, through a
// real device session and its login worker.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/device_list.h"
#include "app/forms/passauthentication.h"
#include "app/style.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

namespace {

const QString adminText = QString::fromLatin1(adminPassPhrase);
const QString wrongText = QStringLiteral("Harbor-Maple-Cobalt-9035");
const QString wrongPassPhrase = QStringLiteral("You entered a wrong pass phrase. Please try again.");

// An initialised drive with one user, and its session (not logged in).
AZROcryptDevice* initialisedSession() {
  if (!initialiseDrive()) return nullptr;
  {
    PreparingLogin login(adminPassPhrase);
    const std::int64_t slot = login.storeFinger(9);
    if (slot < 0 || !login.setData(std::uint32_t(slot), recordBytes(1, 6, 2, "20070315", "Anna"))) return nullptr;
  }
  getDeviceList();
  return deviceList.size() == 1 ? deviceList.first() : nullptr;
}

}  // namespace

class PassAuthenticationDriveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void cleanup() { cleanDeviceList(); }
  void wrongThenRightPassPhrase();
  void cancelDuringTheLoginStopsTheWorker();
};

void PassAuthenticationDriveTest::wrongThenRightPassPhrase() {
  ScriptedPlatform platform;
  SoftwareDrive drive;
  AZROcryptDevice* session = initialisedSession();
  QVERIFY(session);
  PassAuthentication dialog;
  TraceRecorder traces;

  const int result = runDialog(dialog, *session, [&] {
    typeText(wrongText);
    QVERIFY(!dialog.PassButtonGroup->isEnabled());
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    for (QLineEdit* field : {dialog.PassLineEdit00, dialog.PassLineEdit01, dialog.PassLineEdit02})
      QVERIFY(field->text().isEmpty() && field->isEnabled());
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit00);
    QVERIFY(dialog.isVisible());

    typeText(adminText);
    QTRY_VERIFY(!dialog.isVisible());
  });
  QCOMPARE(result, 1);
  QVERIFY(platform.alerts.isEmpty());

  // The users were loaded by the login: they come from the cache.
  session->stopWorker();
  drive.host.ClearCalls();
  const QMap<AZROuserId, AZROcryptUser*>& users = session->users();
  QCOMPARE(users.keys(), QList<AZROuserId>{2});
  QCOMPARE(users.value(2)->getName(), QStringLiteral("Anna"));
  QVERIFY(drive.host.Calls().empty());

  QVERIFY2(!traces.anyHolds({adminText.left(8), adminText.mid(8, 8), adminText.right(8), wrongText.left(8),
                             wrongText.mid(8, 8), wrongText.right(8)}),
           "a trace line holds a pass phrase");
}

void PassAuthenticationDriveTest::cancelDuringTheLoginStopsTheWorker() {
  ScriptedPlatform platform;
  SoftwareDrive drive;
  AZROcryptDevice* session = initialisedSession();
  QVERIFY(session);
  PassAuthentication dialog;
  drive.clock.holdFrom(drive.clock.now + 1);

  const int result = runDialog(dialog, *session, [&] {
    typeText(adminText);
    QTRY_VERIFY(drive.clock.isHeld());
    // The worker is held inside the login; it goes on a little after Cancel began to stop it.
    std::thread release([&drive] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      drive.clock.letGo();
    });
    QTest::mouseClick(dialog.CancelPushButton, Qt::LeftButton);
    release.join();
    QVERIFY(!dialog.isVisible());
  });
  QCOMPARE(result, 0);
  // The session can be closed and deleted at once: no worker uses it any more.
  QVERIFY(cleanDeviceList());
  QTest::qWait(20);
  QVERIFY(platform.alerts.isEmpty());
}

QTEST_MAIN(PassAuthenticationDriveTest)
#include "pass_authentication_drive_test.moc"
