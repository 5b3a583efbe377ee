// The user information page over a session of the software drive: names refused when another
// user has them, with the delayed alert, and the rights written into the user.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/userinfopage.h"
#include "app/style.h"
#include "scripted_platform.h"
#include "text_entry.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Anna (id 0) and Bruno (id 1) on the drive, logged in.
struct NamesSetup {
  // A failed store returns before the session is opened, leaving `session` null for the tests to
  // check.
  NamesSetup() {
    {
      PreparingLogin login;
      if (!storeUserRecords(login, {{1, 6, 0, "20070315", "Anna"}, {0, 2, 1, "20080229", "Bruno"}})) return;
    }
    session = driveSession();
  }

  // A copy of Anna, or a new user.
  std::unique_ptr<AZROcryptUser> user(bool edit) {
    // Edit mode works on a copy of user id 0, Anna. Otherwise it gets a new user of the session.
    return edit ? std::make_unique<AZROcryptUser>(*session->users().value(0))
                : std::make_unique<AZROcryptUser>(session);
  }

  // Declared first, the drive is destroyed after everything the tests create from its session.
  SoftwareDrive drive;
  AZROcryptDevice* session = nullptr;
};

}  // namespace

class UserInfoPageTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  void builtAsDesigned();
  void typing_data();
  void typing();
  void typingOnPostponesTheAlert();
  void namesCompareAsTheDriveStoresThem_data();
  void namesCompareAsTheDriveStoresThem();
  void shownAgainChecksTheNameAgain();
  void rights_data();
  void rights();
};

// The radio buttons carry no text: the labels beside them do, and the accessible names repeat
// them. The button ids, 0 for read and write and 1 for read only, are not the rights values, which
// are 1 and 0.
void UserInfoPageTest::builtAsDesigned() {
  UserInfoPage page;
  QCOMPARE(page.objectName(), QStringLiteral("UserInfoPage"));
  QCOMPARE(page.windowTitle(), QStringLiteral("User Information"));
  QCOMPARE(page.userNameTextLabel->text(), QStringLiteral("User name:"));
  QCOMPARE(page.permissionsTextLabel->text(), QStringLiteral("Permissions:"));
  QCOMPARE(page.rwTextLabel->text(), QStringLiteral("Read and write"));
  QCOMPARE(page.roTextLabel->text(), QStringLiteral("Read only"));
  QVERIFY(page.RWradioButton->text().isEmpty() && page.ROradioButton->text().isEmpty());
  QCOMPARE(page.RWradioButton->accessibleName(), QStringLiteral("Read and write"));
  QCOMPARE(page.ROradioButton->accessibleName(), QStringLiteral("Read only"));
  QCOMPARE(page.userNameTextLabel->buddy(), page.nameLineEdit);
  QCOMPARE(page.nameLineEdit->maxLength(), 32);
  QVERIFY(page.RWradioButton->isChecked());
  QCOMPARE(page.permissionsButtons->id(page.RWradioButton), 0);
  QCOMPARE(page.permissionsButtons->id(page.ROradioButton), 1);
  QVERIFY(page.userInfoTextLabel->text().startsWith(
      QStringLiteral("<p><font size=\"+1\"><b>Please enter a name for the new user and set his permissions.")));
}

// Typing continues after what the field already holds: Anna in edit mode, nothing for a new user.
// The name expected is the user's, which can differ from the field.
void UserInfoPageTest::typing_data() {
  QTest::addColumn<bool>("edit");
  QTest::addColumn<QString>("typed");  // after the field's own text; \b erases one character
  QTest::addColumn<bool>("completed");
  QTest::addColumn<QString>("userName");
  QTest::addColumn<bool>("alert");
  QTest::addColumn<bool>("refused");  // the refusal of a character shows

  QTest::newRow("new: a free name") << false << "Clara" << true << "Clara" << false << false;
  // Ann is accepted, then the final 'a' makes a taken name. The user keeps "Ann" and the alert
  // timer runs.
  QTest::newRow("new: another user's name") << false << "Anna" << false << "Ann" << true << false;
  // The comparison is case-sensitive, so "anna" is free.
  QTest::newRow("new: other case") << false << "anna" << true << "anna" << false << false;
  // A trailing blank is part of the name, so "Anna " differs from Anna.
  QTest::newRow("new: with a blank") << false << "Anna " << true << "Anna " << false << false;
  // "Bruno" is taken for one keystroke, then "Bruno2" is accepted and the pending alert is
  // stopped.
  QTest::newRow("new: taken, then free") << false << "Bruno2" << true << "Bruno2" << false << false;
  // An empty name is never written to the user, who keeps the last accepted name, "B", while the
  // page stays incomplete.
  QTest::newRow("new: emptied") << false << "Bo\b\b" << false << "B" << false << false;
  // Trace: A, An and Ann are accepted, Anna is refused, Ann is accepted again, then An and A. The
  // empty field changes nothing, so "A" stays.
  QTest::newRow("new: taken, then emptied") << false << "Anna\b\b\b\b" << false << "A" << false << false;
  // The field's 32-character limit drops the last eight characters.
  QTest::newRow("new: at most 32 characters")
      << false << QString(40, QChar('x')) << true << QString(32, QChar('x')) << false << false;
  QTest::newRow("new: Latin-1 letters") << false << QString::fromUtf8("Zoé Weiß-Hÿ") << true
                                        << QString::fromUtf8("Zoé Weiß-Hÿ") << false << false;
  // Both would once have been stored as "?????".
  QTest::newRow("new: Cyrillic names") << false << QString::fromUtf8("ЖаннаОльга") << false << QString() << false
                                       << true;
  QTest::newRow("new: a refused character after letters")
      << false << QString::fromUtf8("ZoéЖ") << true << QString::fromUtf8("Zoé") << false << true;
  // Trace: Zo, then Ж refused with the label shown, then e accepted, which hides the label.
  QTest::newRow("new: the next letter let in takes the refusal away")
      << false << QString::fromUtf8("ZoЖe") << true << "Zoe" << false << false;
  QTest::newRow("edit: own name") << true << "" << true << "Anna" << false << false;
  // Anna's own name is not counted as taken when she types it again.
  QTest::newRow("edit: own name typed again") << true << "\ba" << true << "Anna" << false << false;
  // The field is emptied first and the user keeps "A". Then B, Br, Bru and Brun are accepted, and
  // Bruno is refused as another user's name.
  QTest::newRow("edit: another user's name") << true << "\b\b\b\bBruno" << false << "Brun" << true << false;
  QTest::newRow("edit: emptied") << true << "\b\b\b\b" << false << "A" << false << false;
  // The field is empty when Ж is refused, so the name stays at "A" and the page stays incomplete.
  QTest::newRow("edit: emptied, then a Cyrillic letter")
      << true << QString::fromUtf8("\b\b\b\bЖ") << false << "A" << false << true;
}

void UserInfoPageTest::typing() {
  QFETCH(bool, edit);
  QFETCH(QString, typed);
  QFETCH(bool, completed);
  QFETCH(QString, userName);
  QFETCH(bool, alert);
  QFETCH(bool, refused);
  NamesSetup setup;
  QVERIFY(setup.session);
  std::unique_ptr<AZROcryptUser> user = setup.user(edit);
  UserInfoPage page;
  QSignalSpy reports(&page, &UserInfoPage::pageCompleted);
  page.setAZROUser(user.get(), edit);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // Showing the page gives the name field the focus, so the typed text goes there.
  QCOMPARE(QApplication::focusWidget(), page.nameLineEdit);
  // This moves the cursor to the end without selecting, so typing appends to the existing text.
  page.nameLineEdit->end(false);

  for (QChar c : typed) {
    if (c == QChar('\b'))
      QTest::keyClick(page.nameLineEdit, Qt::Key_Backspace);
    else
      typeText(c);
  }
  QCOMPARE(reports.last().first().toBool(), completed);
  QCOMPARE(user->getName(), userName);
  QCOMPARE(page.nameRefusedTextLabel->isVisible(), refused);
  // The refusal text is checked whether or not the label is visible.
  QCOMPARE(page.nameRefusedTextLabel->text(), QStringLiteral("This character cannot be used in a user name."));
  // No alert has appeared yet: a taken name only starts the timer.
  QVERIFY(platform->alerts.isEmpty());
  QCOMPARE(page.sameNameTimer.isActive(), alert);
  if (!alert) return;
  // The alert comes once the typing has paused, and changes nothing.
  const QString shown = page.nameLineEdit->text();
  // The alert waits one second after the last change to a taken name.
  QCOMPARE(page.sameNameTimer.interval(), 1000);
  QTRY_COMPARE_WITH_TIMEOUT(platform->alerts.size(), 1, 10000);
  const AlertSpec& shownAlert = platform->alerts.first();
  QCOMPARE(shownAlert.icon, AlertCritical);
  QCOMPARE(shownAlert.text, QStringLiteral("Another user already uses this name. "));
  QCOMPARE(shownAlert.informativeText, QStringLiteral("Please choose another name. "));
  QCOMPARE(shownAlert.buttonTexts, (std::array<QString, 3>{QStringLiteral("OK"), QString(), QString()}));
  QCOMPARE(page.nameLineEdit->text(), shown);
  QCOMPARE(user->getName(), userName);
  QVERIFY(!page.sameNameTimer.isActive());
}

// Text set in code also goes through the name check, without the page being shown. After 600 ms, a
// second taken name must restart the one-second delay: more than 900 ms remain, not the 400 left
// from Anna. Exactly one alert follows.
void UserInfoPageTest::typingOnPostponesTheAlert() {
  NamesSetup setup;
  QVERIFY(setup.session);
  std::unique_ptr<AZROcryptUser> user = setup.user(false);
  UserInfoPage page;
  page.setAZROUser(user.get(), false);
  page.nameLineEdit->setText(QStringLiteral("Anna"));
  QTest::qWait(600);
  // Another taken name: the delay starts over.
  page.nameLineEdit->setText(QStringLiteral("Bruno"));
  QVERIFY(page.sameNameTimer.remainingTime() > 900);
  QTRY_COMPARE_WITH_TIMEOUT(platform->alerts.size(), 1, 10000);
  QTest::qWait(50);
  QCOMPARE(platform->alerts.size(), 1);
}

// Names are compared as they are stored, cut to 79 characters.
void UserInfoPageTest::namesCompareAsTheDriveStoresThem_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("taken");
  // The drive holds a user whose name fills his record: 79 characters.
  QTest::newRow("longer, stored cut to the same 79") << QString(80, QChar('x')) << true;
  QTest::newRow("one shorter") << QString(78, QChar('x')) << false;
}

// However the name reaches the page, it is compared in the form a record would store it.
void UserInfoPageTest::namesCompareAsTheDriveStoresThem() {
  QFETCH(QString, name);
  QFETCH(bool, taken);
  SoftwareDrive drive;
  // A 79-character name stored for user id 3 fills the record.
  const std::string longest(79, 'x');
  {
    PreparingLogin login;
    QVERIFY(storeUserRecords(login, {{1, 6, 3, "20070315", longest.c_str()}}));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // The stored name reads back whole, so 79 characters fit without loss.
  QCOMPARE(session->users().value(3)->getName(), QString::fromStdString(longest));
  AZROcryptUser user(session);
  UserInfoPage page;
  QSignalSpy reports(&page, &UserInfoPage::pageCompleted);
  page.setAZROUser(&user, false);
  // The change is called directly because the field's 32-character limit would cut the name before
  // any comparison.
  page.nameChanged(name);
  QCOMPARE(reports.last().first().toBool(), !taken);
  QCOMPARE(page.sameNameTimer.isActive(), taken);
  // A taken name is not written, so the new user's name stays empty.
  QCOMPARE(user.getName(), taken ? QString() : name);
  // The timer is stopped so that no alert fires after the test ends.
  page.sameNameTimer.stop();
}

// A name refused before the page was hidden is still refused when it is shown again.
void UserInfoPageTest::shownAgainChecksTheNameAgain() {
  NamesSetup setup;
  QVERIFY(setup.session);
  std::unique_ptr<AZROcryptUser> user = setup.user(false);
  UserInfoPage page;
  QSignalSpy reports(&page, &UserInfoPage::pageCompleted);
  page.setAZROUser(user.get(), false);
  page.show();
  // Ann is accepted first, then Anna is refused, so the user keeps "Ann".
  page.nameLineEdit->setText(QStringLiteral("Ann"));
  page.nameLineEdit->setText(QStringLiteral("Anna"));
  QCOMPARE(reports.last().first().toBool(), false);
  page.hide();
  // Showing the page again rechecks the name still in the field.
  page.show();
  QCOMPARE(reports.last().first().toBool(), false);
  QCOMPARE(user->getName(), QStringLiteral("Ann"));

  // Once Anna is gone from the drive, the name shown is accepted and taken.
  page.hide();
  // Anna is removed while the page is hidden, so the next show finds the name free and writes it.
  setup.session->users().value(0)->removeFromDevice();
  page.show();
  QCOMPARE(reports.last().first().toBool(), true);
  QCOMPARE(user->getName(), QStringLiteral("Anna"));
}

// Rights 1 shows read and write and 0 read only. Any other value leaves the buttons at their
// default, read and write, and the rights unchanged.
void UserInfoPageTest::rights_data() {
  QTest::addColumn<int>("rights");      // the user's before
  QTest::addColumn<QString>("clicks");  // "rw", "ro"
  QTest::addColumn<bool>("rwChecked");
  QTest::addColumn<int>("rightsAfter");
  QTest::addColumn<bool>("saved");
  QTest::newRow("read and write shown") << 1 << "" << true << 1 << true;
  QTest::newRow("read only shown") << 0 << "" << false << 0 << true;
  QTest::newRow("unknown rights leave the buttons") << 7 << "" << true << 7 << true;
  // Clicking the button already on changes nothing, so the user stays saved.
  QTest::newRow("the button already on") << 1 << "rw" << true << 1 << true;
  QTest::newRow("to read only") << 1 << "ro" << false << 0 << false;
  // Start at 0, click read and write, then read only: the rights end at 0 again, yet `saved` is
  // false because a change was made.
  QTest::newRow("there and back") << 0 << "rw ro" << false << 0 << false;
}

void UserInfoPageTest::rights() {
  QFETCH(int, rights);
  QFETCH(QString, clicks);
  QFETCH(bool, rwChecked);
  QFETCH(int, rightsAfter);
  QFETCH(bool, saved);
  NamesSetup setup;
  QVERIFY(setup.session);
  std::unique_ptr<AZROcryptUser> user = setup.user(true);
  // The rights are set before the user reaches the page, so the page shows them.
  user->rights = rights;
  UserInfoPage page;
  QSignalSpy reports(&page, &UserInfoPage::pageCompleted);
  page.setAZROUser(user.get(), true);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // Reports from setting the user and showing the page are counted before the clicks, which must
  // add none.
  const qsizetype reported = reports.size();
  for (const QString& click : clicks.split(QChar(' '), Qt::SkipEmptyParts))
    QTest::mouseClick(click == QStringLiteral("rw") ? page.RWradioButton : page.ROradioButton, Qt::LeftButton);
  QCOMPARE(page.RWradioButton->isChecked(), rwChecked);
  QCOMPARE(page.ROradioButton->isChecked(), !rwChecked);
  QCOMPARE(user->rights, rightsAfter);
  QCOMPARE(user->saved, saved);
  // The rights never change the completion.
  QCOMPARE(reports.size(), reported);
}

QTEST_MAIN(UserInfoPageTest)
#include "user_info_page_test.moc"
