// The fatal path of the device session, against the software drive. The path is taken once per
// process, so each case runs in a process of its own (one test per function).
#include "alert_reading.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/communication_failure.h"
#include "app/device_list.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/formattingpage.h"
#include "app/forms/form_conventions.h"
#include "app/forms/passauthentication.h"
#include "app/format_worker.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "tool_failures.h"

#include "emulator/firmware/secure_session_firmware.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

namespace {

using Bytes = std::vector<std::uint8_t>;

const QString defaultText =
    QStringLiteral("The communication with the Velmo AZRO drive has failed for an unknown reason. ");
const QString quitRequest = QStringLiteral(" Please quit this application, unplug and replug the Velmo AZRO drive. ");

void checkFatalAlert(const ScriptedPlatform& platform) {
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.alertThreads.first(), QThread::currentThread());
  QCOMPARE(platform.alerts.first().icon, AlertCritical);
  QCOMPARE(platform.alerts.first().text, defaultText);
  QCOMPARE(platform.alerts.first().informativeText, quitRequest);
  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
}

}  // namespace

class FatalPathTest : public QObject {
  Q_OBJECT

 private slots:
  void failureWhileTheWorkerLoadsUsers();
  void unreadableFingerListOnTheGraphicalThread();
  void listedSessionIsNotUsedAfterTheFatalPath_data();
  void listedSessionIsNotUsedAfterTheFatalPath();
  void stuckWorkerLeavesItsSessionAlone();
  void failedFormatIsFatal_data();
  void failedFormatIsFatal();
  void hungFormattingIsFatal();
  void enrolmentDialogMeetsALostDrive();
  void refusedResetIsFatal_data();
  void refusedResetIsFatal();
};

void FatalPathTest::failureWhileTheWorkerLoadsUsers() {
  ScriptedPlatform platform;
  SoftwareDrive drive;
  QVERIFY(initialiseDrive());
  getDeviceList();
  QCOMPARE(deviceList.size(), 1);
  AZROcryptDevice* session = deviceList.first();
  drive.breakFingerListAfterLogin();
  bool closedBeforeTheAlert = false;
  platform.onAlert = [&](const AlertSpec&) {
    closedBeforeTheAlert = deviceList.isEmpty() && drive.module().SessionState() == 12;
  };
  TraceRecorder traces;

  PassAuthentication dialog;
  runDialog(dialog, *session, [&] {
    typeText(QString::fromLatin1(adminPassPhrase));
    QTRY_COMPARE(platform.exitStatuses.size(), 1);
  });
  checkFatalAlert(platform);
  QVERIFY(closedBeforeTheAlert);
  QVERIFY(traces.anyHolds({QStringLiteral("PTFingerList failed")}));
}

void FatalPathTest::unreadableFingerListOnTheGraphicalThread() {
  ScriptedPlatform platform;
  SoftwareDrive drive;
  cObjectArray drives;
  QVERIFY(cAZRODevice::Enumerate(&drives));
  // Outside the drive list: the path's closing of the listed sessions leaves it alone.
  AZROcryptDevice session(dynamic_cast<cAZRODevice*>(drives.GetAt(0)));
  QCOMPARE(session.connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)), int(AZROconnectOk));
  drive.knobs().faults.replaceNextAnswer = Bytes{0, 0, 0x0D, 0x02, 3, 0, 0, 0};
  TraceRecorder traces;

  QVERIFY(session.fingerList().isEmpty());
  checkFatalAlert(platform);
  QVERIFY(traces.anyHolds({QStringLiteral("PTFingerList failed")}));

  // Once per session.
  QString text;
  QString informativeText;
  session.communicationFailure(text, informativeText);
  QCOMPARE(platform.alerts.size(), 1);
  QVERIFY(text.isNull());
}

void FatalPathTest::listedSessionIsNotUsedAfterTheFatalPath_data() {
  QTest::addColumn<QString>("call");
  for (const char* call : {"fingerList", "users", "startEnrollment", "userSave", "userRemoveFinger"})
    QTest::newRow(call) << QString::fromLatin1(call);
}

// The path deletes the listed sessions: the call that met the failure must not touch its session
// (or its users) afterwards, and hands back a harmless answer.
void FatalPathTest::listedSessionIsNotUsedAfterTheFatalPath() {
  QFETCH(QString, call);
  ScriptedPlatform platform;
  SoftwareDrive drive;
  {
    PreparingLogin login;
    const std::int64_t slot = login.storeFinger(5);
    QVERIFY(login.setData(std::uint32_t(slot), recordBytes(1, 3, 2, "20070315", "Anna")));
  }
  getDeviceList();
  QCOMPARE(deviceList.size(), 1);
  AZROcryptDevice* session = deviceList.first();
  QCOMPARE(session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)), int(AZROconnectOk));
  const Bytes brokenList{0, 0, 0x0D, 0x02, 3, 0, 0, 0};
  const Bytes refusedWrite{0xFF, 0xFF, 0x0B, 0x02};
  const Bytes refusedDelete{0xFF, 0xFF, 0x06, 0x02};

  if (call == QLatin1String("fingerList")) {
    drive.knobs().faults.replaceNextAnswer = brokenList;
    QVERIFY(session->fingerList().isEmpty());
  } else if (call == QLatin1String("users")) {
    drive.knobs().faults.replaceNextAnswer = brokenList;
    QVERIFY(session->users().isEmpty());
  } else if (call == QLatin1String("startEnrollment")) {
    drive.knobs().faults.replaceNextAnswer = brokenList;
    QObject receiver;
    QVERIFY(!session->startEnrollment(&receiver));
  } else {
    AZROcryptUser* user = session->users().value(2);
    QVERIFY(user);
    if (call == QLatin1String("userSave")) {
      user->setName(QStringLiteral("Bea"));
      drive.knobs().faults.replaceNextAnswer = refusedWrite;
      user->save(-1);
    } else {
      drive.knobs().faults.replaceNextAnswer = refusedDelete;
      user->removeFinger(3);
    }
  }
  checkFatalAlert(platform);
  QVERIFY(deviceList.isEmpty());
}

void FatalPathTest::stuckWorkerLeavesItsSessionAlone() {
  ScriptedPlatform platform;
  // Never freed: the stuck worker sleeps on its clock until the process ends.
  static SoftwareDrive* const drive = new SoftwareDrive;
  getDeviceList();
  QCOMPARE(deviceList.size(), 1);
  AZROcryptDevice* session = deviceList.first();
  session->workerStopWaitMs = 20;
  session->setUnlockOnClose();
  static QObject receiver;
  drive->clock.holdFrom(drive->clock.now + 1);
  session->startConnect(&receiver, QString::fromLatin1(azro::settings::kFactoryPassPhrase));
  QTRY_VERIFY(drive->clock.isHeld());

  // The worker neither ends nor lets itself be terminated.
  QVERIFY(!session->close());
  checkFatalAlert(platform);
  QVERIFY(deviceList.isEmpty());
  // Left alone, not deleted, and nothing more was sent for it.
  QVERIFY(session->isAbandoned());
  QVERIFY(!drive->drive->IsUnlocked());
  QVERIFY(drive->module().SessionState() != std::optional<std::uint8_t>(12));
}

void FatalPathTest::failedFormatIsFatal_data() {
  QTest::addColumn<QString>("workerText");
  QTest::newRow("withoutText") << QString();
  QTest::newRow("withText") << QStringLiteral("The drive could not be unlocked.");
  QTest::newRow("withMarkup") << QStringLiteral("The volume <b>AZRO</b> on /dev/sdb<br>is <img src=\"x.png\">busy.");
}

// The formatting page greys itself and takes the path with its own text over the worker's.
void FatalPathTest::failedFormatIsFatal() {
  QFETCH(QString, workerText);
  ScriptedPlatform platform;
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  FormattingPage page;
  page.setAZRODevice(session);
  bool greyedBeforeTheAlert = false;
  platform.onAlert = [&](const AlertSpec&) {
    greyedBeforeTheAlert = !page.InfoTextLabel->isEnabled() && !page.FormattingTextLabel->isEnabled() &&
                           !page.FormattingProgressBar->isEnabled() && !page.progressTimer->isActive();
  };
  AZROstepEvent waiting(AZROstepWaitDisk);
  QCoreApplication::sendEvent(&page, &waiting);
  AZROformatFailedEvent failed(workerText);
  QVERIFY(QCoreApplication::sendEvent(&page, &failed));

  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.alerts.first().icon, AlertCritical);
  QCOMPARE(platform.alerts.first().text, QStringLiteral("Disk initialization failed. "));
  QCOMPARE(platform.alerts.first().informativeText, workerText + quitRequest);
  QCOMPARE(readAloud(platform.alerts.first()).informativeText, workerText + quitRequest);
  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
  QVERIFY(greyedBeforeTheAlert);
  QVERIFY(deviceList.isEmpty());
}

// mkfs.fat hangs at every attempt: each is ended at its limit and tried again after its pause (on the
// test clock), and the page, still showing the formatting, then greys and takes the path with the
// worker's text.
void FatalPathTest::hungFormattingIsFatal() {
  ScriptedPlatform platform;
  DriveToFormat formatting;
  QVERIFY(formatting.session);
  SoftwareDrive& drive = formatting.drive;
  AZROcryptDevice* session = formatting.session;
  ToolFailures tools;
  tools.hangFirst["mkfs.fat"] = formatAttempts;
  FormattingPage page;
  page.setAZRODevice(session);
  QString shownAtTheFailure;
  platform.onAlert = [&](const AlertSpec&) { shownAtTheFailure = page.FormattingTextLabel->text(); };

  drive.clock.sleeps = 0;
  page.show();
  QTRY_COMPARE_WITH_TIMEOUT(platform.exitStatuses.size(), 1, 30000);
  QCOMPARE(tools.calls["mkfs.fat"], formatAttempts);
  QCOMPARE(quint64(drive.clock.sleeps.load()), quint64(formatAttempts) * formatRetryPauseMs);
  QCOMPARE(shownAtTheFailure, QStringLiteral("Formatting the AZRO..."));
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.alerts.first().text, QStringLiteral("Disk initialization failed. "));
  QCOMPARE(platform.alerts.first().informativeText,
           QStringLiteral("The formatting task could not be launched properly.") + quitRequest);
  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
}

// The enrolment worker reports the lost drive by its event; the dialog takes the path and then
// touches neither the deleted session nor its user when it is closed.
void FatalPathTest::enrolmentDialogMeetsALostDrive() {
  ScriptedPlatform platform;
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  AZROcryptUser user(session);
  drive.drive->Faults().notReady = true;

  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  driveNextDialog<FingerPrintRegistration>(
      [&](FingerPrintRegistration&) { QTRY_COMPARE(platform.exitStatuses.size(), 1); });
  dialog.exec(&user, 4);
  checkFatalAlert(platform);
  QVERIFY(deviceList.isEmpty());
}

void FatalPathTest::refusedResetIsFatal_data() {
  QTest::addColumn<bool>("modeRefused");  // else the pass phrase
  QTest::newRow("mode") << true;
  QTest::newRow("passPhrase") << false;
}

// A drive that refuses the mode is not asked to change its pass phrase.
void FatalPathTest::refusedResetIsFatal() {
  QFETCH(bool, modeRefused);
  ScriptedPlatform platform;
  SoftwareDrive drive;
  QVERIFY(initialiseDrive());
  AZROcryptDevice* session = driveSession(adminPassPhrase);
  QVERIFY(session);
  auto& faults = drive.firmware->Session().Faults();
  if (modeRefused)
    faults.modeReplyValue = 1;  // Triple DES reported when DES was asked for
  else
    faults.echoFault = azro::emulator::EchoFault::WrongByte;

  session->resetDevice(false);
  checkFatalAlert(platform);
  QVERIFY(deviceList.isEmpty());
  faults = {};
  drive.drive->Replug();
  if (modeRefused) QVERIFY(PreparingLogin(adminPassPhrase).loggedIn);
}

QTEST_MAIN(FatalPathTest)
#include "fatal_path_test.moc"
