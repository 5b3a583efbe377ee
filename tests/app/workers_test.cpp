// The connect and enrolment workers against the software drive: the events they post for each
// outcome of the drive and its fingerprint module, the pause before a refusal, the module's status
// reports, and what a detached or deleted worker does to the module connection.
#include "app/azro_crypt_device.h"
#include "app/connect_worker.h"
#include "app/device_list.h"
#include "app/enrollment_worker.h"
#include "event_log.h"
#include "scripted_platform.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QTest>
#include <memory>

namespace {

using Entry = EventLog::Entry;

// Runs the worker to its end and delivers what it posted.
void runToEnd(AZROcryptWorkerThread& worker) {
  // The worker posts its events to the receiver rather than calling it, so they reach the EventLog
  // only when sendPostedEvents drains this thread's queue after the run. If the worker is still
  // running after ten seconds, QVERIFY fails the test but returns from this helper only, and the
  // caller goes on.
  worker.start();
  QVERIFY(worker.waitForEnd(10000));
  QCoreApplication::sendPostedEvents();
}

}  // namespace

// Each test creates its SoftwareDrive as a local before it asks the fixture for a session, so the
// drive outlives the session calls and workers of that test.
class WorkersTest : public SessionFixture {
  Q_OBJECT

 private slots:
  void refusedPassPhraseIsReportedAfterAPause();
  void loginLoadsTheUsersBeforeItIsDone();
  void failureWhileLoadingUsersIsReportedByEvent();
  // QtTest runs enrolmentOutcomes once per row added here, and QFETCH reads that row's columns.
  void enrolmentOutcomes_data();
  void enrolmentOutcomes();
  void failureCodesOfTheModuleResults_data();
  void failureCodesOfTheModuleResults();
  void identifyNotFoundLeadsToTheStore();
  void detachedWorkerAbortsTheEnrolment();
  void deletedWorkerIsNoLongerCalledBack();
  void startEnrollmentRefusesAFullModule();
};

void WorkersTest::refusedPassPhraseIsReportedAfterAPause() {
  SoftwareDrive drive;
  QVERIFY(initialiseDrive());
  AZROcryptDevice* session = driveSession(nullptr);
  QVERIFY(session);
  EventLog log;
  // A wrong pass phrase; startConnect returns at once and the worker reports later, which is why
  // QTRY_VERIFY polls the log while processing events.
  session->startConnect(&log, QStringLiteral("Harbor-Maple-Cobalt-9035"));
  QTRY_VERIFY(log.has(AZROeventConnectFailed));
  QCOMPARE(log.entries,
           (QList<Entry>{{AZROeventStep, AZROstepConnect}, {AZROeventConnectFailed, AZROconnectRejected}}));
  // The pause is taken on the software drive's clock: the last sleep requested there must be
  // exactly connectFailurePauseMs.
  QCOMPARE(drive.clock.lastSleep.load(), connectFailurePauseMs);

  // Another try with the right pass phrase.
  log.entries.clear();
  // The same session accepts a second try, so a refusal leaves it usable.
  session->startConnect(&log, QString::fromLatin1(adminPassPhrase));
  QTRY_VERIFY(log.has(AZROeventDone));
}

void WorkersTest::loginLoadsTheUsersBeforeItIsDone() {
  SoftwareDrive drive;
  QVERIFY(initialiseDrive());
  {
    // The login lives in its own block, so it is destroyed before driveSession opens the session
    // under test.
    PreparingLogin login(adminPassPhrase);
    const std::int64_t slot = login.storeFinger(7);
    // The 4 here is the user id that users() reports at the end: {4}.
    QVERIFY(login.setData(std::uint32_t(slot), recordBytes(1, 6, 4, "20070315", "Anna")));
  }
  AZROcryptDevice* session = driveSession(nullptr);
  QVERIFY(session);
  EventLog log;
  session->startConnect(&log, QString::fromLatin1(adminPassPhrase));
  QTRY_VERIFY(log.has(AZROeventDone));
  // Loading the users is its own step, posted between the connect step and Done.
  QCOMPARE(log.entries,
           (QList<Entry>{{AZROeventStep, AZROstepConnect}, {AZROeventStep, AZROstepLoadUsers}, {AZROeventDone, 0}}));

  // The worker has read the list: the users come from the cache.
  session->stopWorker();
  // Calls are cleared only after the worker has stopped. Then only what users() itself sends is
  // recorded, and the empty list shows the answer came from the cache.
  drive.host.ClearCalls();
  QCOMPARE(session->users().keys(), QList<AZROuserId>{4});
  QVERIFY(drive.host.Calls().empty());
}

void WorkersTest::failureWhileLoadingUsersIsReportedByEvent() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession(nullptr);
  QVERIFY(session);
  // The login succeeds and the finger list fails, so the failure comes after the load-users step
  // and not at the connect step.
  drive.breakFingerListAfterLogin();
  EventLog log;
  session->startConnect(&log, QString::fromLatin1(azro::settings::kFactoryPassPhrase));
  QTRY_VERIFY(log.has(AZROeventConnectFailed));
  QCOMPARE(log.entries, (QList<Entry>{{AZROeventStep, AZROstepConnect},
                                      {AZROeventStep, AZROstepLoadUsers},
                                      {AZROeventConnectFailed, AZROconnectFailure}}));
  // Nothing was shown from the worker, and nothing is handed over to show later: the dialog
  // takes the fatal path when the event reaches it.
  QTest::qWait(20);
  // No alert is shown on the platform at all.
  QVERIFY(platform->alerts.isEmpty());
}

enum class Outcome { Good, ImagesDiffer, TimedOut, MemoryFull, Duplicate, DriveLost };

void WorkersTest::enrolmentOutcomes_data() {
  QTest::addColumn<int>("outcomeNumber");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("value");  // -1: the slot of the new fingerprint
  QTest::newRow("good") << int(Outcome::Good) << int(AZROeventEnrolled) << -1;
  QTest::newRow("images differ") << int(Outcome::ImagesDiffer) << int(AZROeventEnrollFailed)
                                 << int(AZROtfmImagesDiffer);
  QTest::newRow("time-out") << int(Outcome::TimedOut) << int(AZROeventEnrollFailed) << int(AZROtfmTimedOut);
  QTest::newRow("memory full") << int(Outcome::MemoryFull) << int(AZROeventEnrollFailed) << int(AZROtfmMemoryFull);
  QTest::newRow("already enrolled") << int(Outcome::Duplicate) << int(AZROeventEnrollFailed)
                                    << int(AZROtfmAlreadyEnrolled);
  QTest::newRow("drive not answering") << int(Outcome::DriveLost) << int(AZROeventEnrollFailed)
                                       << int(AZROtfmCommFailure);
}

void WorkersTest::enrolmentOutcomes() {
  QFETCH(int, outcomeNumber);
  const auto outcome = Outcome(outcomeNumber);
  QFETCH(int, type);
  QFETCH(int, value);
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  azro::emulator::ModuleKnobs& knobs = drive.knobs();
  using azro::emulator::Swipe;
  switch (outcome) {
    case Outcome::Good: break;
    // The first argument of Swipe names the finger, so the second of three swipes differs from the
    // other two.
    case Outcome::ImagesDiffer: knobs.swipes = {Swipe{5}, Swipe{6}, Swipe{5}}; break;
    case Outcome::TimedOut: knobs.defaultSwipe.never = true; break;
    case Outcome::MemoryFull:
      for (std::uint32_t finger = 1; finger <= 10; ++finger) QVERIFY(storeFinger(session->tfmSession, finger) >= 0);
      break;
    case Outcome::Duplicate:
      // Finger 7 is stored first, and the three swipes of finger 7 then match it.
      QVERIFY(storeFinger(session->tfmSession, 7) >= 0);
      knobs.swipes = {Swipe{7}, Swipe{7}, Swipe{7}};
      break;
    case Outcome::DriveLost: drive.drive->Faults().notReady = true; break;
  }
  // The count and the time are taken after the setup, so only the worker's own effect is compared.
  const std::size_t storedBefore = drive.storedFingers().size();
  const std::uint32_t start = drive.clock.now;

  EventLog log;
  {
    // The worker is destroyed at the end of its block, before the log is read.
    EnrollmentWorkerThread worker(&log, session->tfmSession);
    runToEnd(worker);
  }
  // results() keeps only the outcome events, and each run posts exactly one.
  const QList<Entry> results = log.results();
  QCOMPARE(results.size(), 1);
  QCOMPARE(results.first().first, type);
  if (outcome == Outcome::Good) {
    QCOMPARE(drive.storedFingers().size(), storedBefore + 1);
    // The value of Enrolled is the slot of the newest stored finger.
    QCOMPARE(results.first().second, qint64(drive.storedFingers().back().slot));
    // The module's prompts and sensor reports came through, in order.
    const QList<qint64> statuses = log.valuesOf(AZROeventSensorStatus);
    // The module's reports are compared as raw values: at least six of them, the first 12, and 13
    // later than the first with 14 after 13.
    QVERIFY(statuses.size() >= 6);
    QCOMPARE(statuses.first(), 12);
    QVERIFY(statuses.indexOf(13) > 0 && statuses.indexOf(14) > statuses.indexOf(13));
  } else {
    // On failure the value is the failure code, and nothing new is stored.
    QCOMPARE(results.first().second, qint64(value));
    QCOMPARE(drive.storedFingers().size(), storedBefore);
  }
  if (outcome == Outcome::TimedOut) QVERIFY(drive.clock.now - start >= enrollmentTimeoutMs);
}

void WorkersTest::failureCodesOfTheModuleResults_data() {
  QTest::addColumn<bool>("store");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("code");
  QTest::newRow("enrol: link time-out") << false << int(kPTErrTimeout) << int(AZROtfmTimedOut);
  QTest::newRow("enrol: no swipes in time") << false << int(kPTErrEnrollTimeout) << int(AZROtfmTimedOut);
  QTest::newRow("enrol: images differ") << false << int(kPTErrImagesDiffer) << int(AZROtfmImagesDiffer);
  // The same module result maps differently by command. During enrolment, memory full becomes a
  // communication failure and a time-out becomes TimedOut. During the store, both full codes and
  // the refusal become MemoryFull, while a time-out becomes a communication failure.
  QTest::newRow("enrol: memory full") << false << int(kPTErrMemoryFull) << int(AZROtfmCommFailure);
  QTest::newRow("enrol: other") << false << int(kPTErrGeneral) << int(AZROtfmCommFailure);
  QTest::newRow("store: memory full") << true << int(kPTErrMemoryFull) << int(AZROtfmMemoryFull);
  QTest::newRow("store: store full") << true << int(kPTErrStoreFullAlt) << int(AZROtfmMemoryFull);
  QTest::newRow("store: refused") << true << int(kPTErrStoreRefused) << int(AZROtfmMemoryFull);
  QTest::newRow("store: time-out") << true << int(kPTErrTimeout) << int(AZROtfmCommFailure);
  QTest::newRow("store: other") << true << int(kPTErrCommunication) << int(AZROtfmCommFailure);
}

void WorkersTest::failureCodesOfTheModuleResults() {
  QFETCH(bool, store);
  QFETCH(int, result);
  QFETCH(int, code);
  // The two mapping functions are called directly, with no drive or worker.
  QCOMPARE(int(store ? storeFailure(result) : enrollFailure(result)), code);
}

void WorkersTest::identifyNotFoundLeadsToTheStore() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // A not-found answer from identify is not a failure: the enrolment goes on to the store, as the
  // one stored finger and its slot show.
  drive.failNextIdentify(std::int16_t(kPTErrNotFound));
  EventLog log;
  {
    EnrollmentWorkerThread worker(&log, session->tfmSession);
    runToEnd(worker);
  }
  QCOMPARE(drive.storedFingers().size(), std::size_t(1));
  QCOMPARE(log.results(), (QList<Entry>{{AZROeventEnrolled, qint64(drive.storedFingers().front().slot)}}));
}

void WorkersTest::detachedWorkerAbortsTheEnrolment() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // The first swipe comes a minute after the prompt; the worker is held half-way.
  drive.knobs().swipes = {azro::emulator::Swipe{0, 60000}};
  const std::uint32_t start = drive.clock.now;
  // The clock stops at 30 s, before the swipe due at 60 s, so the worker waits inside the
  // enrolment.
  drive.clock.holdFrom(start + 30000);

  EventLog log;
  EnrollmentWorkerThread worker(&log, session->tfmSession);
  worker.start();
  // Waiting until the clock is held ensures the first report has been posted before the detach.
  QTRY_VERIFY(drive.clock.isHeld());
  QCoreApplication::sendPostedEvents();
  QCOMPARE(log.entries, (QList<Entry>{{AZROeventSensorStatus, 12}}));

  // Detaching comes before letGo, so the swipe's report finds no receiver.
  worker.detachReceiver();
  drive.clock.letGo();
  QVERIFY(worker.waitForEnd(10000));
  QCoreApplication::sendPostedEvents();

  // The swipe's report was answered with abort: the module stopped long before its time-out
  // and stored nothing, and no event reached the receiver after the detach.
  QCOMPARE(log.entries.size(), 1);
  QVERIFY(drive.clock.now - start < enrollmentTimeoutMs);
  QVERIFY(drive.storedFingers().empty());
}

void WorkersTest::deletedWorkerIsNoLongerCalledBack() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  PTSession* connection = session->tfmSession;
  EventLog log;
  auto first = std::make_unique<EnrollmentWorkerThread>(&log, connection);
  auto second = std::make_unique<EnrollmentWorkerThread>(&log, connection);
  // Constructing a worker registers it on the connection, so the newest one holds guiContext.
  QCOMPARE(connection->guiContext, static_cast<void*>(second.get()));
  // A worker that was replaced leaves the newer registration alone.
  first.reset();
  QCOMPARE(connection->guiContext, static_cast<void*>(second.get()));
  second.reset();
  // Once the registered worker is gone, no callback is left on the connection.
  QVERIFY(!connection->guiCallback);

  // The module still asks for callbacks during a later command on this connection.
  PTResult result = PTEnroll(connection, 3, 0, nullptr, nullptr, nullptr, enrollmentTimeoutMs);
  QCOMPARE(result, kPTOk);
  QCoreApplication::sendPostedEvents();
  QVERIFY(log.entries.isEmpty());
}

void WorkersTest::startEnrollmentRefusesAFullModule() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  for (std::uint32_t finger = 1; finger <= 10; ++finger) {
    const std::int64_t slot = storeFinger(session->tfmSession, finger);
    // Finger 10 gets 0 from finger % 10.
    QVERIFY(setFingerBytes(session->tfmSession, std::uint32_t(slot),
                           recordBytes(1, int(finger % 10), 0, "20070315", "Anna")));
  }
  const unsigned lastSlot = session->fingerList().lastKey();
  QCOMPARE(session->fingerList().size(), moduleFingerCapacity);

  EventLog log;
  drive.host.ClearCalls();
  // The refusal is decided without any call to the drive, from the finger list cached in the
  // session.
  QVERIFY(!session->startEnrollment(&log));
  QVERIFY(drive.host.Calls().empty());

  // With nine it starts.
  QVERIFY(session->setFingerData(lastSlot, nullptr));
  QVERIFY(session->startEnrollment(&log));
  // After enrolment the drive is back at capacity, so the null data freed a module slot and did
  // not only clear the record.
  QTRY_VERIFY(log.has(AZROeventEnrolled));
  QCOMPARE(drive.storedFingers().size(), std::size_t(moduleFingerCapacity));
}

QTEST_MAIN(WorkersTest)
#include "workers_test.moc"
