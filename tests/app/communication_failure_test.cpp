// The fatal path: one critical alert after every session is closed, then the process ends with a
// failure status; taken once, and only on the graphical thread (a worker reports by its event).
#include "app/communication_failure.h"
#include "scripted_platform.h"

#include <QCoreApplication>
#include <atomic>
#include <QTest>
#include <QThread>

// Each test builds its own ScriptedPlatform, which records alerts and exit statuses instead of
// showing or exiting, and a fresh path.
class CommunicationFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void defaultTextsAlertAndExit();
  void callerTextsAreKeptAndTheQuitRequestAppended();
  void sessionsAreClosedBeforeTheAlert();
  void takenOnceEvenFromTheClosingOfSessions();
  void workerThreadTakesNothing();
};

// Null texts get the default message, the OK button and a nonzero exit status recorded once. The
// empty callback means there are no sessions to close.
void CommunicationFailureTest::defaultTextsAlertAndExit() {
  ScriptedPlatform platform;
  CommunicationFailurePath path;
  QString text;
  QString informativeText;
  path.take(text, informativeText, {});

  QCOMPARE(platform.alerts.size(), 1);
  const AlertSpec& alert = platform.alerts.first();
  QCOMPARE(alert.icon, AlertCritical);
  QCOMPARE(alert.title, QStringLiteral("Velmo AZRO drive"));
  QCOMPARE(alert.text,
           QStringLiteral("The communication with the Velmo AZRO drive has failed for an unknown reason. "));
  QCOMPARE(alert.informativeText,
           QStringLiteral(" Please quit this application, unplug and replug the Velmo AZRO drive. "));
  QCOMPARE(alert.buttonTexts[0], QStringLiteral("OK"));
  QVERIFY(alert.buttonTexts[1].isEmpty() && alert.buttonTexts[2].isEmpty());
  QCOMPARE(alert.defaultPosition, 1);
  QCOMPARE(alert.cancelPosition, 0);

  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
  QVERIFY(communicationFailureExitStatus != 0);
}

void CommunicationFailureTest::callerTextsAreKeptAndTheQuitRequestAppended() {
  ScriptedPlatform platform;
  CommunicationFailurePath path;
  QString text = QStringLiteral("Disk initialization failed.");
  QString informativeText = QStringLiteral("fdisk failed.");
  path.take(text, informativeText, {});

  // The caller's text is left as it was while the alert's copy gains a trailing space; the
  // informative text is appended to in place.
  QCOMPARE(text, QStringLiteral("Disk initialization failed."));
  QCOMPARE(informativeText,
           QStringLiteral("fdisk failed. Please quit this application, unplug and replug the Velmo AZRO drive."));
  QCOMPARE(platform.alerts.first().text, QStringLiteral("Disk initialization failed. "));
}

void CommunicationFailureTest::sessionsAreClosedBeforeTheAlert() {
  ScriptedPlatform platform;
  CommunicationFailurePath path;
  int alertsWhenClosing = -1;
  QString text;
  QString informativeText;
  // The callback counts alerts at the moment sessions close; zero proves the closing runs before
  // the alert.
  path.take(text, informativeText, [&] { alertsWhenClosing = int(platform.alerts.size()); });
  QCOMPARE(alertsWhenClosing, 0);
  QCOMPARE(platform.alerts.size(), 1);
}

void CommunicationFailureTest::takenOnceEvenFromTheClosingOfSessions() {
  ScriptedPlatform platform;
  CommunicationFailurePath path;
  int closings = 0;
  // The callback calls take again on the same path. It captures closeSessions by reference, so the
  // std::function must exist before the lambda is stored in it.
  std::function<void()> closeSessions = [&] {
    ++closings;
    // A session being closed meets the failure again, as a stuck worker would.
    QString again;
    QString againInfo;
    path.take(again, againInfo, closeSessions);
    QVERIFY(again.isNull());
  };
  QString text;
  QString informativeText;
  path.take(text, informativeText, closeSessions);
  path.take(text, informativeText, closeSessions);

  // Neither the nested call nor the second outer call repeats the closing, the alert or the exit.
  QCOMPARE(closings, 1);
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.exitStatuses.size(), 1);
}

void CommunicationFailureTest::workerThreadTakesNothing() {
  ScriptedPlatform platform;
  CommunicationFailurePath path;
  // Atomics: QThread::wait joins through the toolkit's own lock, which the thread sanitizer cannot see.
  std::atomic<bool> closed = false;
  std::atomic<bool> textUntouched = false;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    QString text;
    QString informativeText = QStringLiteral("PTFingerList failed");
    path.take(text, informativeText, [&] { closed = true; });
    textUntouched = text.isNull() && informativeText == QStringLiteral("PTFingerList failed");
  }));
  worker->start();
  // Bounded at five seconds so a stuck worker fails the test rather than hanging it.
  QVERIFY(worker->wait(5000));
  QVERIFY(textUntouched);
  // Processing events for a short while lets anything the worker posted reach this thread before
  // the checks that nothing was closed, alerted or exited.
  QTest::qWait(20);
  QVERIFY(!closed);
  QVERIFY(platform.alerts.isEmpty());
  QVERIFY(platform.exitStatuses.isEmpty());

  // The path is still there for the graphical thread.
  QString text;
  QString informativeText;
  // The worker's call did not use up the path: the graphical thread's call still closes the
  // sessions, alerts once and exits.
  path.take(text, informativeText, [&] { closed = true; });
  QVERIFY(closed);
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
}

QTEST_MAIN(CommunicationFailureTest)
#include "communication_failure_test.moc"
