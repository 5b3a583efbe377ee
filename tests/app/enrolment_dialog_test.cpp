// The fingerprint enrolment dialog over a session of the software drive: first its reactions to
// scripted events from the enrolment worker, then the same paths with the module's own swipes.
#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/forms/azroswipecanvasview.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/style.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QLabel>
#include <QPushButton>
#include <memory>
#include <thread>

namespace {

using azro::emulator::Swipe;

// The finger enrolled in these tests, and its name.
constexpr int enrolledFinger = 6;
// Finger 6 is the right index: the text the dialog shows for enrolledFinger.
const QString prompt = QStringLiteral("Please swipe your right index over the sensor.");
// The bold prefix of every failure text. modulePaths waits for it to know the enrolment has
// failed.
const QString failed = QStringLiteral("<b>Fingerprint analyzis failed.</b><br>");
// A dialog still open when its script has run.
constexpr int stillOpen = -2;

// Each picture's step as a letter: Default, Animated, Failed, Succeeded.
QString stepsOf(const FingerPrintRegistration& dialog) {
  // step() is used as an index into "DAFS", so it has to be in the range 0 to 3.
  QString steps;
  for (const AZROSwipeCanvasView* swipe : {dialog.firstSwipe, dialog.secondSwipe, dialog.thirdSwipe})
    steps += QStringLiteral("DAFS").at(swipe->step());
  return steps;
}

// Keeps the worker's events from the dialog while it is installed, and counts the worker's ends.
class WorkerEventSink : public QObject {
 public:
  // Every event is passed to receiveWorkerEvent first. Enrolled and failed events then count as
  // ends and, like sensor status events, return true so the dialog never sees them. Any other
  // event still reaches the dialog.
  bool eventFilter(QObject*, QEvent* e) override {
    receiveWorkerEvent(e);
    switch (static_cast<int>(e->type())) {
      case AZROeventEnrolled:
      case AZROeventEnrollFailed: ++ended; return true;
      case AZROeventSensorStatus: return true;
      default: return false;
    }
  }
  int ended = 0;
};

// A drive whose one user (Anna, finger 2) is enrolling another finger, each enrolment of which
// the module ends at once because the swipes are of different fingers.
struct EnrolmentSetup {
  // Anna's record is stored while login is being prepared. The inner block ends that login before
  // driveSession is taken.
  EnrolmentSetup() {
    {
      PreparingLogin login;
      // Any early return leaves user null, so ready() is false and the tests stop at their
      // QVERIFY.
      if (!storeUserRecords(login, {{1, 2, 3, "20070315", "Anna"}})) return;
    }
    session = driveSession();
    if (!session || session->users().size() != 1) return;
    user = std::make_unique<AZROcryptUser>(*session->users().first());
    drive.knobs().defaultSwipe.finger = azro::emulator::kAnotherNewFingerEachSwipe;
  }

  // A fingerprint on the module, unknown to the session's cache: where a scripted enrolment lands.
  unsigned spareSlot() {
    // The finger list is read before the store, so the session's cache is filled without the
    // finger stored next.
    session->fingerList();
    return unsigned(storeFinger(session->tfmSession, 900));
  }

  // Setup counts as ready only when it got as far as copying the single user.
  bool ready() const { return user != nullptr; }

  SoftwareDrive drive;
  AZROcryptDevice* session = nullptr;
  std::unique_ptr<AZROcryptUser> user;
};

}  // namespace

// The fixture provides the scripted platform that every test reads through platform->alerts.
class EnrolmentDialogTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  void builtAsDesigned();
  void eventScripts_data();
  void eventScripts();
  void fullModuleRefusesAtOnce();
  void retryRefusedWhenTheModuleFilledUp();
  void modulePaths_data();
  void modulePaths();
  void cancelStopsTheModule();
};

void EnrolmentDialogTest::builtAsDesigned() {
  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  QCOMPARE(dialog.objectName(), QStringLiteral("FingerPrintRegistration"));
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Fingerprint registration"));
  QCOMPARE(dialog.swipeTextLabel->text(), QStringLiteral("Please swipe your finger over the sensor."));
  QCOMPARE(dialog.CancelPushButton->text(), QStringLiteral("Cancel"));
  QCOMPARE(dialog.RetryPushButton->text(), QStringLiteral("Retry"));
  for (QPushButton* button : {dialog.CancelPushButton, dialog.RetryPushButton}) {
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(!button->autoDefault());
    QCOMPARE(button->minimumSize(), QSize(80, 32));
  }
  QVERIFY(!dialog.isBusy());
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QVERIFY(dialog.width() >= 360);
  // Equal minimum and maximum sizes mean the shown dialog cannot be resized.
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
  // The three pictures side by side, left to right.
  QVERIFY(dialog.firstSwipe->x() < dialog.secondSwipe->x() && dialog.secondSwipe->x() < dialog.thirdSwipe->x());
}

void EnrolmentDialogTest::eventScripts_data() {
  // In the script, bare numbers are sensor status codes and F followed by a number is an enrolment
  // failure with that code. The words act on the dialog.
  QTest::addColumn<QString>("script");  // status codes, F<failure code>, enrolled, cancel, escape, retry
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("cancelEnabled");
  QTest::addColumn<bool>("retryShown");
  QTest::addColumn<bool>("busy");
  QTest::addColumn<int>("result");

  const QString again = QStringLiteral("Please swipe your right index again.");
  const QString last = QStringLiteral("Please swipe your right index one last time.");
  const QString tooFast = QStringLiteral("Swipe was too fast.<br>Please reswipe your finger.");
  const QString timedOut = failed + QStringLiteral("Fingerprint registration timed out.<br>Please retry.");
  const QString memoryFull =
      failed + QStringLiteral(
                   "The AZRO sensor memory is full, the fingerprint could not be registered.<br>You have to remove a "
                   "fingerprint before registering a new one.");

  // An empty script leaves the dialog as it starts: the prompt, with the first picture animated.
  QTest::newRow("started") << "" << prompt << "ADD" << true << false << false << stillOpen;
  QTest::newRow("first prompt while the first is current")
      << "12" << prompt << "ADD" << true << false << false << stillOpen;
  QTest::newRow("scanning") << "33"
                            << "Scanning finger..."
                            << "ADD" << true << false << false << stillOpen;
  QTest::newRow("processing") << "32"
                              << "Processing image..."
                              << "ADD" << true << false << false << stillOpen;
  QTest::newRow("scanned") << "25"
                           << "Fingerprint successfully scanned."
                           << "ADD" << true << false << false << stillOpen;
  QTest::newRow("bad swipe") << "28" << tooFast << "FDD" << true << false << false << stillOpen;
  QTest::newRow("dirty sensor") << "18"
                                << "The sensor seems dirty.<br>Please clean it and reswipe your finger."
                                << "FDD" << true << false << false << stillOpen;
  // None of these codes changes the label or the pictures, 70000 included.
  QTest::newRow("ignored codes") << "26 15 17 19 24 27 31 34 70000" << prompt << "ADD" << true << false << false
                                 << stillOpen;
  // Status 0 marks the current picture as succeeded and makes the dialog busy. While busy, Cancel
  // is disabled.
  QTest::newRow("analysing") << "0"
                             << "Analyzing image..."
                             << "SDD" << false << false << true << stillOpen;
  QTest::newRow("second swipe") << "0 13" << again << "SAD" << false << false << true << stillOpen;
  // After a failed first swipe the dialog is not busy, since only status 0 set that, so Cancel
  // stays enabled.
  QTest::newRow("second after a failed first") << "28 13" << again << "SAD" << true << false << false << stillOpen;
  QTest::newRow("second prompt again") << "13 32 13"
                                       << "Processing image..."
                                       << "SAD" << true << false << false << stillOpen;
  QTest::newRow("last swipe") << "13 14" << last << "SSA" << true << false << false << stillOpen;
  // The second picture keeps sliding: only the current one changes.
  QTest::newRow("back to the first") << "13 12" << prompt << "AAD" << true << false << false << stillOpen;
  // A bad swipe while busy fails the current picture, the third here, but the dialog stays busy.
  QTest::newRow("bad swipe while busy") << "0 13 14 28" << tooFast << "SSF" << false << false << true << stillOpen;
  // While busy, neither Cancel nor Escape closes the dialog, so it is still open afterwards.
  QTest::newRow("cancel while busy") << "0 cancel"
                                     << "Analyzing image..."
                                     << "SDD" << false << false << true << stillOpen;
  QTest::newRow("escape while busy") << "0 escape"
                                     << "Analyzing image..."
                                     << "SDD" << false << false << true << stillOpen;
  // A failure fails the current picture and shows Retry. Retry is hidden only for a full memory.
  QTest::newRow("timed out") << "0 13 F0" << timedOut << "SFD" << true << true << false << stillOpen;
  QTest::newRow("images differ") << "0 13 14 0 F1"
                                 << failed +
                                        "The three fingerprint images differ too much. You have to use the same finger "
                                        "the three times.<br>Please retry."
                                 << "SSF" << true << true << false << stillOpen;
  QTest::newRow("already enrolled")
      << "F2" << failed + "This fingerprint was already registered on the AZRO.<br>Please choose another finger."
      << "FDD" << true << true << false << stillOpen;
  QTest::newRow("memory full") << "0 F3" << memoryFull << "FDD" << true << false << false << stillOpen;
  QTest::newRow("unknown failure") << "F4" << failed << "FDD" << true << true << false << stillOpen;
  // Retry starts a new real enrolment. Its events are caught by the sink, and the dialog is back
  // at the prompt.
  QTest::newRow("retry") << "0 13 F1 retry" << prompt << "ADD" << true << false << false << stillOpen;
  // The enrolled event closes the dialog with 1, and only this result writes the finger.
  QTest::newRow("enrolled") << "0 13 14 0 25 enrolled"
                            << "Fingerprint successfully scanned."
                            << "SSS" << false << false << true << 1;
  QTest::newRow("cancelled") << "cancel" << prompt << "ADD" << true << false << false << 0;
  QTest::newRow("escape") << "33 escape"
                          << "Scanning finger..."
                          << "ADD" << true << false << false << 0;
  QTest::newRow("cancelled after a failure") << "F0 cancel" << timedOut << "FDD" << true << true << false << 0;
  // Cancelling after a memory-full failure returns SensorMemoryFull instead of 0.
  QTest::newRow("cancelled when full") << "F3 cancel" << memoryFull << "FDD" << true << false << false
                                       << FingerPrintRegistration::SensorMemoryFull;
}

void EnrolmentDialogTest::eventScripts() {
  QFETCH(QString, script);
  QFETCH(QString, label);
  QFETCH(QString, steps);
  QFETCH(bool, cancelEnabled);
  QFETCH(bool, retryShown);
  QFETCH(bool, busy);
  QFETCH(int, result);
  EnrolmentSetup setup;
  QVERIFY(setup.ready());
  // The slot must exist before the dialog runs, because the enrolled action reports it as the new
  // fingerprint.
  const unsigned slot = setup.spareSlot();
  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  WorkerEventSink worker;
  // The sink is attached before exec, so the events of the enrolment that exec starts never reach
  // the dialog.
  dialog.installEventFilter(&worker);

  bool openAfterScript = false;
  // The callback is set before exec and acts on the dialog once exec has shown it.
  driveNextDialog<FingerPrintRegistration>([&](FingerPrintRegistration& shown) {
    // The real enrolment has ended; from here on the dialog sees only the script.
    QTRY_COMPARE(worker.ended, 1);
    shown.removeEventFilter(&worker);
    for (const QString& action : script.split(QChar(' '), Qt::SkipEmptyParts)) {
      if (action == QStringLiteral("cancel")) {
        QTest::mouseClick(shown.CancelPushButton, Qt::LeftButton);
      } else if (action == QStringLiteral("escape")) {
        QTest::keyClick(&shown, Qt::Key_Escape);
      } else if (action == QStringLiteral("retry")) {
        // Retry starts another real enrolment. The count is reset and the sink attached again so
        // that enrolment's events are also kept from the dialog.
        worker.ended = 0;
        shown.installEventFilter(&worker);
        QTest::mouseClick(shown.RetryPushButton, Qt::LeftButton);
        QTRY_COMPARE(worker.ended, 1);
        shown.removeEventFilter(&worker);
      } else if (action == QStringLiteral("enrolled")) {
        AZROenrolledEvent event(slot);
        QCoreApplication::sendEvent(&shown, &event);
      } else if (action.startsWith(QChar('F'))) {
        // The number after F is cast directly to AZROtfmFailureCode. For example, F3 is the
        // memory-full failure.
        AZROenrollFailedEvent event(AZROtfmFailureCode(action.mid(1).toInt()));
        QCoreApplication::sendEvent(&shown, &event);
      } else {
        // Any other token is read as a number and sent as a sensor status.
        AZROsensorStatusEvent event(action.toULong());
        QCoreApplication::sendEvent(&shown, &event);
      }
    }
    openAfterScript = shown.isVisible();
  });
  const int returned = dialog.exec(setup.user.get(), enrolledFinger);

  QCOMPARE(dialog.swipeTextLabel->text(), label);
  QCOMPARE(stepsOf(dialog), steps);
  QCOMPARE(dialog.CancelPushButton->isEnabled(), cancelEnabled);
  QCOMPARE(!dialog.RetryPushButton->isHidden(), retryShown);
  QCOMPARE(dialog.isBusy(), busy);
  // When the script leaves the dialog open, exec's return value is not checked.
  QCOMPARE(openAfterScript, result == stillOpen);
  if (result != stillOpen) QCOMPARE(returned, result);
  // Only an enrolled finger is added to the user, and written to its slot.
  QCOMPARE(setup.user->getFingers().value(enrolledFinger, -1), result == 1 ? int(slot) : -1);
  // fingerIndex 0 on the slot means no enrolled finger was written there.
  QCOMPARE(setup.session->fingerList().value(slot).fingerIndex(), result == 1 ? enrolledFinger : 0);
  QVERIFY(platform->alerts.isEmpty());
}

void EnrolmentDialogTest::fullModuleRefusesAtOnce() {
  EnrolmentSetup setup;
  QVERIFY(setup.ready());
  // The module is filled to moduleFingerCapacity with records of user 9. The slot counter only
  // varies the stored fingerprint's seed.
  for (std::uint32_t slot = 0; setup.session->fingerList().size() < moduleFingerCapacity; ++slot) {
    const std::int64_t stored = storeFinger(setup.session->tfmSession, 910 + slot);
    FingerRecord record;
    record.setUserId(9);
    QVERIFY(setup.session->setFingerData(unsigned(stored), &record));
  }
  const std::size_t storedBefore = setup.drive.storedFingers().size();

  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  // With the module full, exec returns SensorMemoryFull and the dialog is not left shown.
  QCOMPARE(dialog.exec(setup.user.get(), enrolledFinger), FingerPrintRegistration::SensorMemoryFull);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(platform->alerts.size(), 1);
  const AlertSpec& alert = platform->alerts.first();
  QCOMPARE(alert.icon, AlertWarning);
  QCOMPARE(alert.text, QStringLiteral("The AZRO sensor memory is full. "));
  QCOMPARE(alert.informativeText, QStringLiteral("You have to remove a fingerprint before registering a new one. "));
  // The warning offers only a Cancel button.
  QCOMPARE(alert.buttonTexts, (std::array<QString, 3>{QStringLiteral("Cancel"), QString(), QString()}));
  // Nothing is stored on the refused path.
  QCOMPARE(setup.drive.storedFingers().size(), storedBefore);
}

void EnrolmentDialogTest::retryRefusedWhenTheModuleFilledUp() {
  EnrolmentSetup setup;
  QVERIFY(setup.ready());
  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  driveNextDialog<FingerPrintRegistration>([&](FingerPrintRegistration& shown) {
    // Every swipe is a new finger, so the first enrolment fails and Retry appears.
    QTRY_VERIFY(!shown.RetryPushButton->isHidden());
    // Meanwhile another program filled the module, as the session now knows.
    while (setup.session->fingerList().size() < moduleFingerCapacity) {
      const std::int64_t stored = storeFinger(setup.session->tfmSession, 920 + setup.session->fingerList().size());
      FingerRecord record;
      record.setUserId(9);
      QVERIFY(setup.session->setFingerData(unsigned(stored), &record));
    }
    QTest::mouseClick(shown.RetryPushButton, Qt::LeftButton);
    // This refusal is a plain label, without the bold failure prefix.
    QCOMPARE(shown.swipeTextLabel->text(),
             QStringLiteral(
                 "The AZRO sensor memory is full. You have to remove a fingerprint before registering a new one."));
    // Refusing the retry still sets the pictures back to their starting steps.
    QCOMPARE(stepsOf(shown), QStringLiteral("ADD"));
    QVERIFY(shown.RetryPushButton->isHidden());
    QTest::mouseClick(shown.CancelPushButton, Qt::LeftButton);
  });
  // Cancel after the refusal gives 0, not SensorMemoryFull.
  QCOMPARE(dialog.exec(setup.user.get(), enrolledFinger), 0);
  QVERIFY(platform->alerts.isEmpty());
}

enum class ModulePath { Good, RetryCode, ImagesDiffer, TimedOut, Duplicate, FullAtStore };

void EnrolmentDialogTest::modulePaths_data() {
  QTest::addColumn<int>("path");
  QTest::addColumn<QString>("label");  // when the enrolment has ended
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("cancelEnabled");
  QTest::addColumn<bool>("retryShown");
  QTest::addColumn<QString>("then");  // "", "cancel" or "retry" (with good swipes)
  QTest::addColumn<int>("result");

  const QString scanned = QStringLiteral("Fingerprint successfully scanned.");
  QTest::newRow("good swipes") << int(ModulePath::Good) << scanned << "SSS" << false << false << "" << 1;
  QTest::newRow("a swipe too fast, then good")
      << int(ModulePath::RetryCode) << scanned << "SSS" << false << false << "" << 1;
  QTest::newRow("images differ, then retried") << int(ModulePath::ImagesDiffer)
                                               << failed +
                                                      "The three fingerprint images differ too much. You have to use "
                                                      "the same finger the three times.<br>Please retry."
                                               << "SSF" << true << true << "retry" << 1;
  QTest::newRow("nobody swipes") << int(ModulePath::TimedOut)
                                 << failed + "Fingerprint registration timed out.<br>Please retry."
                                 << "FDD" << true << true << "cancel" << 0;
  QTest::newRow("finger already stored")
      << int(ModulePath::Duplicate)
      << failed + "This fingerprint was already registered on the AZRO.<br>Please choose another finger."
      << "SSF" << true << true << "cancel" << 0;
  QTest::newRow("memory full at the store")
      << int(ModulePath::FullAtStore)
      << failed +
             "The AZRO sensor memory is full, the fingerprint could not be registered.<br>You have to remove a "
             "fingerprint before registering a new one."
      << "SSF" << true << false << "cancel" << FingerPrintRegistration::SensorMemoryFull;
}

void EnrolmentDialogTest::modulePaths() {
  QFETCH(int, path);
  QFETCH(QString, label);
  QFETCH(QString, steps);
  QFETCH(bool, cancelEnabled);
  QFETCH(bool, retryShown);
  QFETCH(QString, then);
  QFETCH(int, result);
  EnrolmentSetup setup;
  QVERIFY(setup.ready());
  azro::emulator::ModuleKnobs& knobs = setup.drive.knobs();
  // These rows use ordinary swipes instead of the different finger per swipe set by the setup.
  knobs.defaultSwipe = Swipe{};
  switch (ModulePath(path)) {
    case ModulePath::Good: break;
    // The single scripted swipe comes after 1500 ms and reports 28 (too fast), then 33, 32 and 0,
    // the statuses the event table names scanning, processing and analysing.
    case ModulePath::RetryCode: knobs.swipes = {Swipe{0, 1500, {28, 33, 32, 0}}}; break;
    // The second swipe is of another finger than the first and third.
    case ModulePath::ImagesDiffer: knobs.swipes = {Swipe{5}, Swipe{6}, Swipe{5}}; break;
    case ModulePath::TimedOut: knobs.defaultSwipe.never = true; break;
    case ModulePath::Duplicate:
      // spareSlot stores fingerprint 900. Three swipes of that finger then match a fingerprint
      // already on the module.
      setup.spareSlot();
      knobs.swipes = {Swipe{900}, Swipe{900}, Swipe{900}};
      break;
    case ModulePath::FullAtStore:
      // The list is read before the module is filled, so the session does not know the drive is
      // full. The three swipes succeed and only the store fails.
      setup.session->fingerList();
      while (setup.drive.storedFingers().size() < moduleFingerCapacity)
        QVERIFY(storeFinger(setup.session->tfmSession, 930 + setup.drive.storedFingers().size()) >= 0);
      break;
  }
  // Failed paths must leave this count unchanged, and a good path must add one.
  const std::size_t storedBefore = setup.drive.storedFingers().size();

  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  driveNextDialog<FingerPrintRegistration>([&](FingerPrintRegistration& shown) {
    // The wait ends when the dialog has closed by itself, or when it shows a failure and is no
    // longer busy. A module timeout can take long, hence 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isVisible() || (!shown.isBusy() && shown.swipeTextLabel->text().startsWith(failed)),
                             30000);
    QCOMPARE(shown.swipeTextLabel->text(), label);
    QCOMPARE(stepsOf(shown), steps);
    QCOMPARE(shown.CancelPushButton->isEnabled(), cancelEnabled);
    QCOMPARE(!shown.RetryPushButton->isHidden(), retryShown);
    // After Retry the default swipes are good, so the dialog closes itself with 1.
    if (then == QStringLiteral("retry")) {
      QTest::mouseClick(shown.RetryPushButton, Qt::LeftButton);
      QCOMPARE(shown.swipeTextLabel->text(), prompt);
      QTRY_VERIFY(!shown.isVisible());
    } else if (then == QStringLiteral("cancel")) {
      QTest::mouseClick(shown.CancelPushButton, Qt::LeftButton);
    }
  });
  QCOMPARE(dialog.exec(setup.user.get(), enrolledFinger), result);

  const std::size_t storedAfter = setup.drive.storedFingers().size();
  if (result != 1) {
    QCOMPARE(storedAfter, storedBefore);
    QVERIFY(!setup.user->getFingers().contains(enrolledFinger));
    return;
  }
  // The new fingerprint carries the user's record for that finger.
  QCOMPARE(storedAfter, storedBefore + 1);
  // The user's finger map gives the slot the new fingerprint was written to.
  const unsigned slot = unsigned(setup.user->getFingers().value(enrolledFinger));
  const auto* stored = setup.drive.stored(slot);
  QVERIFY(stored);
  const FingerRecord record = FingerRecord::fromStored(stored->data);
  QCOMPARE(record.fingerIndex(), enrolledFinger);
  // The user id 3 and the name come from Anna's record stored by the setup.
  QCOMPARE(record.userId(), 3);
  QCOMPARE(record.name(), QStringLiteral("Anna"));
  QVERIFY(platform->alerts.isEmpty());
}

void EnrolmentDialogTest::cancelStopsTheModule() {
  EnrolmentSetup setup;
  QVERIFY(setup.ready());
  // The user swipes a minute after the prompt; the worker is held half-way.
  setup.drive.knobs().swipes = {Swipe{0, 60000}};
  // The module's clock is stopped at 30 s, halfway to the swipe due at 60 s.
  const std::uint32_t start = setup.drive.clock.now;
  setup.drive.clock.holdFrom(start + 30000);

  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  driveNextDialog<FingerPrintRegistration>([&](FingerPrintRegistration& shown) {
    // The worker is held only once the module clock reaches the held time.
    QTRY_VERIFY(setup.drive.clock.isHeld());
    // The worker goes on a little after Cancel began to stop it, and is answered abort.
    std::thread release([&setup] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      setup.drive.clock.letGo();
    });
    QTest::mouseClick(shown.CancelPushButton, Qt::LeftButton);
    release.join();
    // Once the click and the release have both finished, the dialog must already be closed.
    QVERIFY(!shown.isVisible());
  });
  QCOMPARE(dialog.exec(setup.user.get(), enrolledFinger), 0);
  // Less than 120000 ms of module time passed since the start.
  QVERIFY(setup.drive.clock.now - start < 120000);
  // Only Anna's one fingerprint remains on the module; the cancelled enrolment stored nothing.
  QCOMPARE(setup.drive.storedFingers().size(), std::size_t(1));
}

QTEST_MAIN(EnrolmentDialogTest)
#include "enrolment_dialog_test.moc"
