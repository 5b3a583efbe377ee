// The users list over a session of the software drive: the rows rebuilt from the finger records,
// editing a copy, removing with a confirmation, and the limits on new users.
#include "alert_reading.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/form_conventions.h"
#include "app/forms/useredition.h"
#include "app/style.h"
#include "app/user_texts.h"
#include "check_routes.h"
#include "session_fixtures.h"
#include "software_drive.h"
#include "users_list_driver.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <memory>

namespace {

// Three users whose ids do not follow their names; Bruno's id is negative.
bool storeThreeUsers() {
  PreparingLogin login;
  // Each tuple is rights, finger, user id, date as year, month and day, then name. Every user has
  // two fingers: Zoe id 0 on 6 and 7, Anna id 5 on 2 and 3, Bruno id -1 on 1 and 4.
  return storeUserRecords(login, {{1, 6, 0, "20070315", "Zoe"},
                                  {1, 7, 0, "20070315", "Zoe"},
                                  {0, 2, 5, "20080229", "Anna"},
                                  {0, 3, 5, "20080229", "Anna"},
                                  {1, 1, -1, "20091102", "Bruno"},
                                  {1, 4, -1, "20091102", "Bruno"}});
}

}  // namespace

// Each test builds its own SoftwareDrive and UsersList; platform records the alerts shown and
// answers them from its answers list.
class UsersListTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  void builtAsDesigned();
  void rowsFollowTheRecords();
  void noUserIsIncomplete();
  void newUserThroughTheAssistant_data();
  void newUserThroughTheAssistant();
  void newUserLimit_data();
  void newUserLimit();
  void editWorksOnACopy_data();
  void editWorksOnACopy();
  void doubleClickOnEmptySpaceOpensNothing();
  void removal_data();
  void removal();
  void removalQuestionReadsTheNameAsTyped_data();
  void removalQuestionReadsTheNameAsTyped();
};

void UsersListTest::builtAsDesigned() {
  UsersList list;
  QCOMPARE(list.objectName(), QStringLiteral("UsersList"));
  QCOMPARE(list.windowTitle(), QStringLiteral("Users registration"));
  QTreeWidget* view = list.AZROUsersListView;
  QCOMPARE(view->columnCount(), 3);
  QCOMPARE(view->headerItem()->text(0), QStringLiteral("User name"));
  QCOMPARE(view->headerItem()->text(1), QStringLiteral("Permissions"));
  QCOMPARE(view->headerItem()->text(2), QStringLiteral("Registration date"));
  QVERIFY(!view->header()->sectionsClickable());
  QCOMPARE(view->focusPolicy(), Qt::NoFocus);
  QCOMPARE(view->maximumHeight(), 130);
  QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(list.addUserPushButton->text(), QStringLiteral("New user..."));
  QCOMPARE(list.deleteUserPushButton->text(), QStringLiteral("Remove user..."));
  QVERIFY(!list.deleteUserPushButton->isEnabled());
  for (QPushButton* button : {list.addUserPushButton, list.deleteUserPushButton}) {
    QCOMPARE(button->minimumSize(), QSize(80, 29));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
  }
  QCOMPARE(list.UsersPageTextLabel->text(),
           QStringLiteral("<p><font size=\"+1\"><b>Click \"new user\" to register the fingerprints of a new "
                          "user.</b></font></p>\n<p>You must create at least one user to access the AZRO drive.</p>"));
  // hideHelpText must take the label out of the widget tree, not merely hide it, because findChild
  // also finds hidden children.
  list.hideHelpText();
  QVERIFY(!list.findChild<QLabel*>(QStringLiteral("UsersPageTextLabel")));
}

void UsersListTest::rowsFollowTheRecords() {
  SoftwareDrive drive;
  QVERIFY(storeThreeUsers());
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  QSignalSpy reports(&list, &UsersList::pageCompleted);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));

  // By name, whatever the ids.
  QCOMPARE(namesOf(list), (QStringList{"Anna", "Bruno", "Zoe"}));
  // Rows are sorted by name while the ids 5, -1 and 0 run in another order; a stored date such as
  // 20080229 shows as 29/02/2008.
  const struct {
    const char* name;
    AZROuserId id;
    int rights;
    const char* date;
  } expected[]{{"Anna", 5, 0, "29/02/2008"}, {"Bruno", -1, 1, "02/11/2009"}, {"Zoe", 0, 1, "15/03/2007"}};
  for (const auto& user : expected) {
    const QTreeWidgetItem* row = rowOf(list, QString::fromLatin1(user.name));
    QVERIFY(row);
    // The id rides in the row's userIdRole data, and the negative id -1 must come back unchanged.
    QCOMPARE(row->data(0, UsersList::userIdRole).value<AZROuserId>(), user.id);
    QCOMPARE(row->text(1), rightsText(user.rights));
    // The icon is drawn at 16 by 16 and compared pixel by pixel with the image from rightsPixmap.
    QCOMPARE(row->icon(1).pixmap(16, 16).toImage(), rightsPixmap(user.rights).toImage());
    QCOMPARE(row->text(2), QString::fromLatin1(user.date));
  }
  // With users on the drive the last pageCompleted report is true; noUserIsIncomplete covers the
  // false case.
  QCOMPARE(reports.last().first().toBool(), true);

  // Selecting a row allows its removal; a rebuild clears the selection.
  list.AZROUsersListView->setCurrentItem(rowOf(list, QStringLiteral("Zoe")));
  QVERIFY(list.deleteUserPushButton->isEnabled());
  // A direct rebuild clears the selection, so the remove button goes back to disabled.
  list.buildList();
  QVERIFY(list.AZROUsersListView->selectedItems().isEmpty());
  QVERIFY(!list.deleteUserPushButton->isEnabled());
}

void UsersListTest::noUserIsIncomplete() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  QSignalSpy reports(&list, &UsersList::pageCompleted);
  list.show();
  QCOMPARE(list.AZROUsersListView->topLevelItemCount(), 0);
  // Showing a drive with no users sends exactly one report, and it is false, in line with the help
  // text asking for at least one user.
  QCOMPARE(reports.size(), 1);
  QCOMPARE(reports.last().first().toBool(), false);
  QVERIFY(!list.deleteUserPushButton->isEnabled());
  QVERIFY(list.addUserPushButton->isEnabled());
}

void UsersListTest::newUserThroughTheAssistant_data() {
  QTest::addColumn<CheckRoute>("readOnly");  // how "Read only" is turned on
  QTest::addColumn<QList<int>>("fingers");   // enrolled in the assistant, in turn
  QTest::addColumn<bool>("finish");          // else cancelled, and the cancel confirmed
  // Every row turns read only on, by a click, by its accessible toggle or by setChecked, so each
  // finished user must be stored with rights 0.
  QTest::newRow("two fingers, finished") << CheckRoute::Click << QList<int>{3, 8} << true;
  QTest::newRow("three fingers, finished") << CheckRoute::Click << QList<int>{0, 5, 9} << true;
  QTest::newRow("one finger, cancelled") << CheckRoute::Click << QList<int>{3} << false;
  QTest::newRow("read only by its accessible action") << CheckRoute::AccessibleToggle << QList<int>{3, 8} << true;
  QTest::newRow("read only from code") << CheckRoute::SetChecked << QList<int>{3, 8} << true;
}

// Name and rights on the first page, fingers on the second; Finish leaves one record per finger
// on the drive, the records differing only in their finger.
void UsersListTest::newUserThroughTheAssistant() {
  QFETCH(CheckRoute, readOnly);
  QFETCH(QList<int>, fingers);
  QFETCH(bool, finish);
  SoftwareDrive drive;
  QVERIFY(storeThreeUsers());
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // fingerList is keyed by slot; the slots taken before the assistant are kept so the new ones can
  // be told apart.
  const QList<unsigned> slotsBefore = session->fingerList().keys();
  const QDate started = QDate::currentDate();
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QSignalSpy rebuilds(&list, &UsersList::pageCompleted);

  addUserThroughAssistant(list, *platform, QStringLiteral("Dora"), readOnly, fingers, finish);

  QList<unsigned> added = session->fingerList().keys();
  // removeOne drops each earlier slot once, leaving only the slots the assistant filled.
  for (unsigned slot : slotsBefore) added.removeOne(slot);
  if (!finish) {
    // The enrolled fingerprint is gone again, and the list was left as it was.
    QVERIFY(added.isEmpty());
    // A cancelled assistant must erase the fingerprint it enrolled, leaving the six stored ones,
    // and pageCompleted must stay silent.
    QCOMPARE(drive.storedFingers().size(), std::size_t(slotsBefore.size()));
    QVERIFY(rebuilds.isEmpty());
    return;
  }
  QCOMPARE(namesOf(list), (QStringList{"Anna", "Bruno", "Dora", "Zoe"}));
  QCOMPARE(added.size(), fingers.size());
  QList<int> recordedFingers;
  std::vector<std::uint8_t> first;
  for (unsigned slot : added) {
    const auto* stored = drive.stored(slot);
    QVERIFY(stored);
    std::vector<std::uint8_t> data = stored->data;
    // Byte 1 of a stored record holds the finger; with it zeroed every new record must be
    // identical, so fingers 3 and 8 give two records equal in all other bytes.
    recordedFingers.append(data.at(1));
    data[1] = 0;
    if (first.empty()) first = data;
    QVERIFY(data == first);
  }
  std::sort(recordedFingers.begin(), recordedFingers.end());
  QCOMPARE(recordedFingers, fingers);
  const FingerRecord record = FingerRecord::fromStored(drive.stored(added.first())->data);
  QCOMPARE(record.name(), QStringLiteral("Dora"));
  QCOMPARE(record.rights(), 0);
  // The new user gets id 1, beside the stored ids 0, 5 and -1.
  QCOMPARE(record.userId(), 1);
  // The date lies between the day the test started and today, so a run across midnight still
  // passes.
  QVERIFY(record.date() >= started && record.date() <= QDate::currentDate());
}

void UsersListTest::newUserLimit_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<bool>("addEnabled");
  // The limit counts fingerprints, not users: every record here is Anna's, id 3, one per finger
  // from 0 up to stored minus 1.
  QTest::newRow("8 fingerprints") << 8 << true;
  QTest::newRow("9 fingerprints") << 9 << false;
  QTest::newRow("10 fingerprints") << 10 << false;
}

void UsersListTest::newUserLimit() {
  QFETCH(int, stored);
  QFETCH(bool, addEnabled);
  SoftwareDrive drive;
  {
    PreparingLogin login;
    for (int finger = 0; finger < stored; ++finger)
      QVERIFY(storeUserRecords(login, {{1, finger, 3, "20070315", "Anna"}}));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QCOMPARE(list.addUserPushButton->isEnabled(), addEnabled);
  // Rows below moduleFingerCapacity end here; at or above it, addNewUser called past the disabled
  // button must neither alert nor open a modal dialog.
  if (stored < moduleFingerCapacity) return;
  // Nothing to offer and nothing to say.
  list.addNewUser();
  QVERIFY(platform->alerts.isEmpty());
  QVERIFY(!QApplication::activeModalWidget());
}

void UsersListTest::editWorksOnACopy_data() {
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QStringList>("names");
  QTest::newRow("OK") << true << QStringList{"Anna", "Bruno", "Zora"};
  QTest::newRow("Cancel") << false << QStringList{"Anna", "Bruno", "Zoe"};
}

void UsersListTest::editWorksOnACopy() {
  QFETCH(bool, ok);
  QFETCH(QStringList, names);
  SoftwareDrive drive;
  QVERIFY(storeThreeUsers());
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));

  // The handler is set up before the double-click that opens the dialog, and it expects the name
  // field to hold Zoe.
  driveNextDialog<UserEdition>([&](UserEdition& dialog) {
    QCOMPARE(dialog.parentWidget(), &list);
    QLineEdit* field = dialog.infoPage->nameLineEdit;
    QCOMPARE(field->text(), QStringLiteral("Zoe"));
    // Every key rebuilds the session's users; the list's own rows stay as they were.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Zora"));
    QCOMPARE(namesOf(list), (QStringList{"Anna", "Bruno", "Zoe"}));
    QTest::mouseClick(ok ? dialog.OKPushButton : dialog.cancelPushButton, Qt::LeftButton);
  });
  // Zoe's row is selected first so that the rebuild after the dialog can be seen to clear it.
  list.AZROUsersListView->setCurrentItem(rowOf(list, QStringLiteral("Zoe")));
  doubleClickRow(list, QStringLiteral("Zoe"));

  // Rebuilt whatever the answer: the selection is gone.
  QCOMPARE(namesOf(list), names);
  QVERIFY(list.AZROUsersListView->selectedItems().isEmpty());
  // Zoe has id 0, so the session's user 0 shows whether OK stored the new name and Cancel kept the
  // old one.
  const QString onDrive = session->users().value(0)->getName();
  QCOMPARE(onDrive, ok ? QStringLiteral("Zora") : QStringLiteral("Zoe"));
}

void UsersListTest::doubleClickOnEmptySpaceOpensNothing() {
  SoftwareDrive drive;
  QVERIFY(storeThreeUsers());
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  bool opened = false;
  // A zero-delay timer runs at the next turn of any event loop, a modal dialog's included, so a
  // dialog opened below is noted and closed instead of blocking the test.
  QTimer::singleShot(0, &list, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  QWidget* viewport = list.AZROUsersListView->viewport();
  // A point 3 pixels above the viewport's bottom, below the rows, hits no item.
  doubleClickAt(viewport, QPoint(viewport->width() / 2, viewport->height() - 3));
  // showUserInfo is also called directly with no item and must open nothing.
  list.showUserInfo(nullptr);
  // The wait lets the timer fire when no dialog was opened.
  QTest::qWait(20);
  QVERIFY(!opened);
}

void UsersListTest::removal_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<bool>("rebuiltMeanwhile");  // the session's users are rebuilt while the question is open
  QTest::addColumn<QStringList>("names");
  QTest::newRow("Yes") << true << false << QStringList{"Anna", "Zoe"};
  QTest::newRow("No") << false << false << QStringList{"Anna", "Bruno", "Zoe"};
  // Rebuilding the session's users while the question is open must not stop the removal of Bruno,
  // whose row was chosen before.
  QTest::newRow("Yes, users rebuilt meanwhile") << true << true << QStringList{"Anna", "Zoe"};
}

void UsersListTest::removal() {
  QFETCH(bool, yes);
  QFETCH(bool, rebuiltMeanwhile);
  QFETCH(QStringList, names);
  SoftwareDrive drive;
  QVERIFY(storeThreeUsers());
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // Bruno's slots are read before the list is built, so the test can later check which records
  // left the drive.
  const QList<int> brunoSlots = session->users().value(-1)->getFingers().values();
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  // onAlert runs while the question is up, so users() rebuilds the session's users at that moment.
  if (rebuiltMeanwhile) platform->onAlert = [session](const AlertSpec&) { session->users(); };
  // Answer 1 picks the first button, Yes, and 2 picks the second, No.
  platform->answers = {yes ? 1 : 2};

  list.AZROUsersListView->setCurrentItem(rowOf(list, QStringLiteral("Bruno")));
  QTest::mouseClick(list.deleteUserPushButton, Qt::LeftButton);

  QCOMPARE(platform->alerts.size(), 1);
  const AlertSpec& alert = platform->alerts.first();
  QCOMPARE(alert.icon, AlertWarning);
  // The text is checked literally, with a space on either side of the question mark, and so is the
  // informative text of a single space.
  QCOMPARE(alert.text, QStringLiteral("Are you sure you want to remove user Bruno ? "));
  QCOMPARE(alert.informativeText, QStringLiteral(" "));
  QCOMPARE(alert.buttonTexts, (std::array<QString, 3>{QStringLiteral("Yes"), QStringLiteral("No"), QString()}));
  // The default is position 2, the No button.
  QCOMPARE(alert.defaultPosition, 2);
  QCOMPARE(namesOf(list), names);
  // Each of Bruno's slots is empty on the drive exactly when the answer was Yes.
  for (int slot : brunoSlots) QCOMPARE(drive.stored(unsigned(slot)) == nullptr, yes);
  // Yes leaves four of the six stored fingerprints, Anna's and Zoe's; No leaves all six.
  QCOMPARE(drive.storedFingers().size(), std::size_t(yes ? 4 : 6));
}

void UsersListTest::removalQuestionReadsTheNameAsTyped_data() {
  QTest::addColumn<QString>("name");
  // Each name holds rich-text markup or characters special to it, all ASCII, so the Latin-1
  // storage keeps them unchanged.
  QTest::newRow("bold over two lines") << "<b>Tom</b><br>(admin)";
  QTest::newRow("picture") << "<img src=\"/tmp/face.png\">Eve";
  QTest::newRow("paragraph") << "<p>Anna</p>";
  QTest::newRow("brackets") << "Bruno <3 & <Zoe>";
}

// The question names the user as he is listed, whatever his name holds.
void UsersListTest::removalQuestionReadsTheNameAsTyped() {
  QFETCH(QString, name);
  SoftwareDrive drive;
  {
    PreparingLogin login;
    const QByteArray stored = name.toLatin1();
    // One record with rights 1, finger 6 and id 3, its name stored as Latin-1 bytes.
    QVERIFY(storeUserRecords(login, {{1, 6, 3, "20070315", stored.constData()}}));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  UsersList list;
  list.setAZRODevice(session);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QCOMPARE(namesOf(list), QStringList{name});
  platform->answers = {1};

  list.AZROUsersListView->setCurrentItem(rowOf(list, name));
  QTest::mouseClick(list.deleteUserPushButton, Qt::LeftButton);

  QCOMPARE(platform->alerts.size(), 1);
  // The question as readAloud gives it must hold the name character for character, tags, brackets
  // and ampersand included.
  QCOMPARE(readAloud(platform->alerts.first()).text,
           QStringLiteral("Are you sure you want to remove user %1 ? ").arg(name));
  // The answer was Yes, so the only user is gone.
  QVERIFY(namesOf(list).isEmpty());
}

QTEST_MAIN(UsersListTest)
#include "users_list_test.moc"
