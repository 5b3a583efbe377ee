// The fingers page over a session of the software drive: marks, selection, help texts, enrolling
// by a click and removing with a confirmation.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/forms/userfingerspage.h"
#include "app/style.h"
#include "dialog_driver.h"
#include "finger_clicks.h"
#include "scripted_platform.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

namespace {

// The help texts for a new user. This one is for no registered finger.
const QString newNoFinger = QStringLiteral(
    "<p><font size=\"+1\"><b>Click on a finger to register your fingerprint.</b></font></p>\n<p>You have to register "
    "at least two different fingerprints for each user.</p>");
// For a new user with one registered finger. It is also used when the module is full, because one
// finger alone does not complete the page.
const QString newOneFinger = QStringLiteral(
    "<p><font size=\"+1\"><b>Click on another finger to register your fingerprint.</b></font></p>\n<p>You have to "
    "register at least two different fingerprints for each user.</p>");
// For a new user with two fingers or more and room left on the module.
const QString newEnough = QStringLiteral(
    "<p><font size=\"+1\"><b>Click \"Finish\" to register this user on the AZRO, or select another "
    "finger.</b></font></p>");
// For a new user with enough fingers and no room on the module.
const QString newFull = QStringLiteral(
    "<p><font size=\"+1\"><b>Click \"Finish\" to register this user on the AZRO.</b></font></p><p>To remove an "
    "existing fingerprint, click on the corresponding finger.</p>");
// For edit mode with room for another finger.
const QString editRoom = QStringLiteral(
    "<p><font size=\"+1\"><b>Click on an unregistered finger to enroll a new fingerprint.</b></font></p>\n<p>To remove "
    "an existing fingerprint, click on the corresponding finger.</p>");
// For edit mode with a full module. Only the removal sentence remains.
const QString editFull = QStringLiteral("<p>To remove an existing fingerprint, click on the corresponding finger.</p>");

// A drive with Anna's fingers (user id 0) and others' fingerprints, logged in; the page shows a
// copy of Anna, or a new user when she has no finger.
struct FingersSetup {
  // Anna gets one record per finger. The others belong to user id 8 on fingers 0 to others − 1. In
  // the rows named "module full", Anna's and the others' records total ten. A failed store returns
  // early and leaves `user` null, which each test checks first.
  FingersSetup(const QList<int>& fingers, int others) {
    {
      PreparingLogin login;
      for (int finger : fingers)
        if (!storeUserRecords(login, {{1, finger, 0, "20070315", "Anna"}})) return;
      for (int other = 0; other < others; ++other)
        if (!storeUserRecords(login, {{1, other, 8, "20070315", "Other"}})) return;
    }
    // The session is opened only after the login block above has ended.
    session = driveSession();
    if (!session) return;
    // `users()` is looked up by user id, so value(0) is Anna. With no finger, the page gets a new
    // user of the session instead.
    user = fingers.isEmpty() ? std::make_unique<AZROcryptUser>(session)
                             : std::make_unique<AZROcryptUser>(*session->users().value(0));
  }

  // Declared first, the drive is destroyed last, after the user and the session pointer.
  SoftwareDrive drive;
  AZROcryptDevice* session = nullptr;
  std::unique_ptr<AZROcryptUser> user;
};

// Waiting for the window to be exposed lets the simulated clicks reach the finger labels.
void showPage(UserFingersPage& page) {
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
}

}  // namespace

class UserFingersPageTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  void builtAsDesigned();
  void clicks_data();
  void clicks();
  void releaseBeforeAnyPressDoesNothing();
  void removal_data();
  void removal();
  void fullModuleCompletesWithOneFinger();
};

// Built without a user, every finger shows as free.
void UserFingersPageTest::builtAsDesigned() {
  UserFingersPage page;
  QCOMPARE(page.objectName(), QStringLiteral("UserFingersPage"));
  QCOMPARE(page.windowTitle(), QStringLiteral("Fingerprints registration"));
  QCOMPARE(page.RemoveFingerPushButton->text(), QStringLiteral("Remove this fingerprint..."));
  QVERIFY(!page.RemoveFingerPushButton->isEnabled());
  QCOMPARE(page.RemoveFingerPushButton->minimumSize(), QSize(80, 29));
  QCOMPARE(page.lhandframe->size(), QSize(155, 147));
  QCOMPARE(page.rhandframe->size(), QSize(155, 147));
  // Indexed by finger: 0 to 4 is the left hand from the little finger to the thumb, 5 to 9 the
  // right hand from the thumb to the little finger.
  const QList<QRect> places{{10, 53, 20, 40}, {33, 21, 20, 50}, {60, 6, 20, 50}, {93, 15, 20, 50},  {120, 72, 30, 40},
                            {5, 72, 30, 40},  {42, 15, 20, 50}, {75, 6, 20, 50}, {102, 21, 20, 50}, {125, 53, 20, 40}};
  const QStringList names{"left little finger", "left ring finger",   "left middle finger", "left index",
                          "left thumb",         "right thumb",        "right index",        "right middle finger",
                          "right ring finger",  "right little finger"};
  for (int finger = 0; finger < 10; ++finger) {
    QLabel* label = page.fingerLabel(finger);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), finger < 5 ? page.lhandframe : page.rhandframe);
    QCOMPARE(label->geometry(), places[finger]);
    QCOMPARE(label->accessibleName(), names[finger]);
  }
  QCOMPARE(marksOf(page), QStringLiteral(".........."));
}

void UserFingersPageTest::clicks_data() {
  // In the expected marks, as the rows use them, '.' is a free finger and 'r' a registered one.
  // 'a' is the finger last clicked while it is unregistered, and 'A' while it is registered.
  QTest::addColumn<bool>("edit");
  QTest::addColumn<QList<int>>("fingers");
  QTest::addColumn<int>("others");         // other users' fingerprints on the module
  QTest::addColumn<QString>("clicks");     // fingers, "hand"; an unregistered finger opens the enrolment
  QTest::addColumn<QString>("enrolment");  // what the user does in it: "enrol" or "cancel"
  QTest::addColumn<bool>("removeEnabled");
  QTest::addColumn<QString>("marks");
  QTest::addColumn<QString>("help");
  QTest::addColumn<bool>("completed");  // the last report
  QTest::addColumn<bool>("cancelDisallowed");

  const QList<int> none;
  const QList<int> one{6};
  const QList<int> two{6, 7};
  QTest::newRow("new: no finger") << false << none << 0 << ""
                                  << "" << false << ".........." << newNoFinger << false << false;
  QTest::newRow("new: one finger") << false << one << 0 << ""
                                   << "" << false << "......r..." << newOneFinger << false << false;
  QTest::newRow("new: two fingers") << false << two << 0 << ""
                                    << "" << false << "......rr.." << newEnough << true << false;
  QTest::newRow("new: two fingers, module full") << false << two << 8 << ""
                                                 << "" << false << "......rr.." << newFull << true << false;
  // Ten records fill the module, yet one finger still leaves the page incomplete when it is first
  // shown, unlike after a failed enrolment.
  QTest::newRow("new: one finger, module full") << false << one << 9 << ""
                                                << "" << false << "......r..." << newOneFinger << false << false;
  QTest::newRow("new: select a registered finger") << false << two << 0 << "6"
                                                   << "" << true << "......Ar.." << newEnough << true << false;
  // A new user may remove the only finger. Edit mode keeps it: see "edit: the only finger stays".
  QTest::newRow("new: the only finger can be removed") << false << one << 0 << "6"
                                                       << "" << true << "......A..." << newOneFinger << false << false;
  // A click on the hand, beside any finger, drops the selection and turns Remove off again.
  QTest::newRow("new: a click beside the fingers clears") << false << two << 0 << "6 hand"
                                                          << "" << false << "......rr.." << newEnough << true << false;
  QTest::newRow("new: another selection") << false << two << 0 << "6 7"
                                          << "" << true << "......rA.." << newEnough << true << false;
  // The enrolment was cancelled, so finger 3 stays unregistered but selected, and the earlier two
  // fingers keep the page complete.
  QTest::newRow("new: enrolment cancelled") << false << two << 0 << "3"
                                            << "cancel" << false << "...a..rr.." << newEnough << true << false;
  // A second finger completes the page, and any enrolment makes the page disallow Cancel.
  QTest::newRow("new: second finger enrolled") << false << one << 0 << "3"
                                               << "enrol" << false << "...A..r..." << newEnough << true << true;
  // One enrolled finger is not enough, yet Cancel is disallowed all the same.
  QTest::newRow("new: first finger enrolled") << false << none << 0 << "9"
                                              << "enrol" << false << ".........A" << newOneFinger << false << true;
  QTest::newRow("edit: room left") << true << two << 0 << ""
                                   << "" << false << "......rr.." << editRoom << true << false;
  QTest::newRow("edit: module full") << true << two << 8 << ""
                                     << "" << false << "......rr.." << editFull << true << false;
  // In edit mode the last finger cannot be selected for removal, even though the click marks it.
  QTest::newRow("edit: the only finger stays") << true << one << 0 << "6"
                                               << "" << false << "......A..." << editRoom << false << false;
  QTest::newRow("edit: one of two can go") << true << two << 0 << "7"
                                           << "" << true << "......rA.." << editRoom << true << false;
  QTest::newRow("edit: finger enrolled") << true << two << 0 << "0"
                                         << "enrol" << false << "A.....rr.." << editRoom << true << true;
}

void UserFingersPageTest::clicks() {
  QFETCH(bool, edit);
  QFETCH(QList<int>, fingers);
  QFETCH(int, others);
  QFETCH(QString, clicks);
  QFETCH(QString, enrolment);
  QFETCH(bool, removeEnabled);
  QFETCH(QString, marks);
  QFETCH(QString, help);
  QFETCH(bool, completed);
  QFETCH(bool, cancelDisallowed);
  FingersSetup setup(fingers, others);
  QVERIFY(setup.user);
  // A user who cancels never swipes: whether the module gave up first or not, nothing is enrolled.
  setup.drive.knobs().defaultSwipe.never = enrolment == QStringLiteral("cancel");
  UserFingersPage page;
  // Spies are attached after the user is set, so `reports` holds what showing and clicking emit,
  // not what setting the user emits.
  page.setAZROUser(setup.user.get(), edit);
  QSignalSpy reports(&page, &UserFingersPage::pageCompleted);
  QSignalSpy disallowed(&page, &UserFingersPage::disallowCancel);
  showPage(page);

  for (const QString& click : clicks.split(QChar(' '), Qt::SkipEmptyParts)) {
    if (click == QStringLiteral("hand")) {
      clickHand(page);
      continue;
    }
    // The handler is armed only in rows with an enrolment, where each clicked finger is
    // unregistered and opens the dialog.
    if (!enrolment.isEmpty())
      driveNextDialog<FingerPrintRegistration>([&](FingerPrintRegistration& dialog) {
        if (enrolment == QStringLiteral("enrol"))
          QTRY_VERIFY(!dialog.isVisible());
        else
          QTest::mouseClick(dialog.CancelPushButton, Qt::LeftButton);
      });
    clickFinger(page, click.toInt());
  }
  QCOMPARE(page.RemoveFingerPushButton->isEnabled(), removeEnabled);
  QCOMPARE(marksOf(page), marks);
  QCOMPARE(page.fingersTextLabel->text(), help);
  // At least one report must come. Only the last one decides completion.
  QVERIFY(!reports.isEmpty());
  QCOMPARE(reports.last().first().toBool(), completed);
  QCOMPARE(!disallowed.isEmpty(), cancelDisallowed);
  // In edit mode the help text stands below the Remove button.
  QCOMPARE(page.fingersTextLabel->y() > page.RemoveFingerPushButton->y(), edit);
  QVERIFY(platform->alerts.isEmpty());
}

// A release alone must not act as a click. The full click afterwards proves the label does still
// respond.
void UserFingersPageTest::releaseBeforeAnyPressDoesNothing() {
  FingersSetup setup({6, 7}, 0);
  QVERIFY(setup.user);
  UserFingersPage page;
  page.setAZROUser(setup.user.get(), false);
  showPage(page);
  QLabel* label = page.fingerLabel(6);
  // The local and global positions point to the same place, 5,5 inside the label.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(label->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(label, &release);
  QCOMPARE(page.getSelectedFinger(), -1);
  QCOMPARE(marksOf(page), QStringLiteral("......rr.."));

  clickFinger(page, 6);
  QCOMPARE(page.getSelectedFinger(), 6);
}

void UserFingersPageTest::removal_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("confirmed") << true;
  QTest::newRow("refused") << false;
}

void UserFingersPageTest::removal() {
  QFETCH(bool, yes);
  FingersSetup setup({6, 7, 8}, 0);
  QVERIFY(setup.user);
  // `getFingers` maps finger to slot, so slot is where finger 7's record lives on the drive.
  const int slot = setup.user->getFingers().value(7);
  UserFingersPage page;
  page.setAZROUser(setup.user.get(), true);
  QSignalSpy reports(&page, &UserFingersPage::pageCompleted);
  QSignalSpy disallowed(&page, &UserFingersPage::disallowCancel);
  showPage(page);
  // Reports from showing the page are dropped, so only the removal's own reports are counted.
  reports.clear();

  clickFinger(page, 7);
  // Answers follow the alert's buttons: 1 is Yes, 2 is No.
  platform->answers = {yes ? 1 : 2};
  QTest::mouseClick(page.RemoveFingerPushButton, Qt::LeftButton);

  QCOMPARE(platform->alerts.size(), 1);
  const AlertSpec& alert = platform->alerts.first();
  QCOMPARE(alert.icon, AlertWarning);
  QCOMPARE(alert.text,
           QStringLiteral(
               "Are you sure you want to remove the fingerprint for your right middle finger from the AZRO Device? "));
  QCOMPARE(alert.informativeText, QStringLiteral("This can not be cancelled. "));
  QCOMPARE(alert.buttonTexts, (std::array<QString, 3>{QStringLiteral("Yes"), QStringLiteral("No"), QString()}));
  // Position 2 is the No button, so the default answer keeps the fingerprint.
  QCOMPARE(alert.defaultPosition, 2);

  // The selection goes whatever the answer.
  QCOMPARE(page.getSelectedFinger(), -1);
  QVERIFY(!page.RemoveFingerPushButton->isEnabled());
  // Finger 7 loses its mark only after Yes; a refused removal leaves all three.
  QCOMPARE(marksOf(page), yes ? QStringLiteral("......r.r.") : QStringLiteral("......rrr."));
  QCOMPARE(setup.drive.stored(unsigned(slot)) == nullptr, yes);
  QCOMPARE(setup.user->getFingers().contains(7), !yes);
  // Only a removal that happened disallows Cancel and sends one new report.
  QCOMPARE(disallowed.size(), yes ? 1 : 0);
  QCOMPARE(reports.size(), yes ? 1 : 0);
}

// The module turns out full at the start of an enrolment: one finger is then enough, until the
// page is shown again.
void UserFingersPageTest::fullModuleCompletesWithOneFinger() {
  // One finger of Anna plus nine others makes ten records. Clicking free finger 2 gives one alert
  // and a complete page with a single finger. Hiding and showing the page returns to incomplete.
  FingersSetup setup({6}, 9);
  QVERIFY(setup.user);
  UserFingersPage page;
  page.setAZROUser(setup.user.get(), false);
  QSignalSpy reports(&page, &UserFingersPage::pageCompleted);
  showPage(page);
  QCOMPARE(reports.last().first().toBool(), false);

  clickFinger(page, 2);
  QCOMPARE(platform->alerts.size(), 1);
  QCOMPARE(reports.last().first().toBool(), true);
  QCOMPARE(marksOf(page), QStringLiteral("..a...r..."));

  page.hide();
  page.show();
  QCOMPARE(reports.last().first().toBool(), false);
}

QTEST_MAIN(UserFingersPageTest)
#include "user_fingers_page_test.moc"
