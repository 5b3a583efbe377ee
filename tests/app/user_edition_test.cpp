// The user edition dialog over a session of the software drive: what OK and Cancel allow, and
// which finger records reach the module.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/forms/useredition.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"
#include "app/style.h"
#include "check_routes.h"
#include "dialog_driver.h"
#include "finger_clicks.h"
#include "scripted_platform.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {

// What the module holds in a slot until the application writes the slot's record.
const std::vector<std::uint8_t> unwritten{'u', 'n', 'w', 'r', 'i', 't', 't', 'e', 'n'};
// Not a dialog return code: rows that expect it assert that the dialog was still visible after its
// buttons, and the value returned by exec is then left unchecked. It lies outside 0 and 1, the
// codes the other rows expect.
constexpr int stillOpen = -2;

}  // namespace

// The fixture supplies the scripted `platform`, whose `answers` feed confirmations, and the
// `childDialogFlags` used to build each dialog.
class UserEditionTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  void builtAsDesigned();
  void edits_data();
  void edits();
};

// Needs no drive or session: it checks only what the constructor builds, with both pages inside
// the main frame.
void UserEditionTest::builtAsDesigned() {
  UserEdition dialog(nullptr, QString(), false, childDialogFlags);
  QCOMPARE(dialog.objectName(), QStringLiteral("UserEdition"));
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmo AZRO drive - User information"));
  QCOMPARE(dialog.cancelPushButton->text(), QStringLiteral("Cancel"));
  QCOMPARE(dialog.OKPushButton->text(), QStringLiteral("OK"));
  QCOMPARE(dialog.OKPushButton->focusPolicy(), Qt::TabFocus);
  QCOMPARE(dialog.infoPage->parentWidget(), dialog.mainUserEditFrame);
  QCOMPARE(dialog.fingersPage->parentWidget(), dialog.mainUserEditFrame);
  for (QPushButton* button : {dialog.cancelPushButton, dialog.OKPushButton})
    QCOMPARE(button->minimumSize(), QSize(80, 32));
}

// Stored records are Anna's fingers 6 and 7 (user id 0, rights 1) and Bruno's finger 2. In "finger
// enrolled", Cancel is off after enrolling finger 3, so cancel, escape and close leave the dialog
// open, and ok closes it with 1. The module then holds exactly one written record, the new
// finger's, named Anna with rights 1.
void UserEditionTest::edits_data() {
  // rights (clicked), rights:toggle (its accessible action), rights:set (from code), name:<text>, clear,
  // enrol:<finger>, remove:<finger>
  QTest::addColumn<QString>("edits");
  QTest::addColumn<QString>("buttons");  // ok, cancel, escape, close, in turn
  QTest::addColumn<bool>("okEnabled");   // before the first button
  QTest::addColumn<bool>("cancelEnabled");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("written");   // slots whose record the module received
  QTest::addColumn<QString>("name");  // in the written records
  QTest::addColumn<int>("rights");

  // Nothing changed, so OK returns 1 without writing either of Anna's two records.
  QTest::newRow("no change, OK") << ""
                                 << "ok" << true << true << 1 << 0 << "" << 0;
  QTest::newRow("no change, Cancel") << ""
                                     << "cancel" << true << true << 0 << 0 << "" << 0;
  // Switching to read only rewrites both of Anna's records, 6 and 7, with rights 0, hence written
  // 2.
  QTest::newRow("rights, OK") << "rights"
                              << "ok" << true << true << 1 << 2 << "Anna" << 0;
  QTest::newRow("rights by their accessible action, OK") << "rights:toggle"
                                                         << "ok" << true << true << 1 << 2 << "Anna" << 0;
  QTest::newRow("rights from code, OK") << "rights:set"
                                        << "ok" << true << true << 1 << 2 << "Anna" << 0;
  QTest::newRow("name, OK") << "name:Zoe"
                            << "ok" << true << true << 1 << 2 << "Zoe" << 1;
  QTest::newRow("name, Cancel") << "name:Zoe"
                                << "cancel" << true << true << 0 << 0 << "" << 0;
  QTest::newRow("name, closed") << "name:Zoe"
                                << "close" << true << true << 0 << 0 << "" << 0;
  // An empty name turns OK off, so the first click does nothing and Cancel then closes with 0.
  QTest::newRow("name cleared") << "clear"
                                << "ok cancel" << false << true << 0 << 0 << "" << 0;
  // Bruno belongs to another user, so OK stays off just as for an empty name.
  QTest::newRow("another user's name") << "name:Bruno"
                                       << "ok cancel" << false << true << 0 << 0 << "" << 0;
  // The name is checked on each change: Bruna, once typed over Bruno, is free and OK is on again.
  QTest::newRow("name free again") << "name:Bruno name:Bruna"
                                   << "ok" << true << true << 1 << 2 << "Bruna" << 1;
  QTest::newRow("finger enrolled") << "enrol:3"
                                   << "cancel escape close ok" << true << false << 1 << 1 << "Anna" << 1;
  // Three written records: the enrolled finger 3 plus the rewrites of fingers 6 and 7 for the new
  // rights.
  QTest::newRow("rights, then a finger enrolled") << "rights enrol:3"
                                                  << "ok" << true << false << 1 << 3 << "Anna" << 0;
  // A removal turns Cancel off yet writes no record, since the removed slot is no longer among the
  // stored fingers.
  QTest::newRow("finger removed") << "remove:7"
                                  << "cancel ok" << true << false << 1 << 0 << "" << 0;
  QTest::newRow("one finger left, rights saved") << "remove:7 rights"
                                                 << "ok" << true << false << 1 << 1 << "Anna" << 0;
  // Both buttons end up off, so no button closes the dialog. The record of finger 3, written
  // during enrolment with the name still Anna, remains.
  QTest::newRow("finger enrolled, name cleared") << "enrol:3 clear"
                                                 << "cancel ok" << false << false << stillOpen << 1 << "Anna" << 1;
}

void UserEditionTest::edits() {
  QFETCH(QString, edits);
  QFETCH(QString, buttons);
  QFETCH(bool, okEnabled);
  QFETCH(bool, cancelEnabled);
  QFETCH(int, result);
  QFETCH(int, written);
  QFETCH(QString, name);
  QFETCH(int, rights);
  // The drive outlives the dialog and the session within this test, and its stored fingers are
  // read after exec returns.
  SoftwareDrive drive;
  {
    // The login exists only inside this block, so the records are stored before the session is
    // opened from the drive.
    PreparingLogin login;
    QVERIFY(storeUserRecords(
        login, {{1, 6, 0, "20070315", "Anna"}, {1, 7, 0, "20070315", "Anna"}, {0, 2, 1, "20080229", "Bruno"}}));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // The dialog edits a copy of the user with id 0, Anna, built through the copy constructor.
  AZROcryptUser copy(*session->users().value(0));
  // Each slot of the session's finger list is overwritten with the marker, so any slot whose bytes
  // later differ holds a record the dialog wrote.
  for (unsigned slot : session->fingerList().keys()) QVERIFY(setFingerBytes(session->tfmSession, slot, unwritten));

  UserEdition dialog(nullptr, QString(), false, childDialogFlags);
  bool openAfterButtons = false;
  // The lambda runs against the dialog once exec shows it, so every edit and button click happens
  // inside exec.
  driveNextDialog<UserEdition>([&](UserEdition& shown) {
    QVERIFY(shown.OKPushButton->isEnabled());
    QVERIFY(shown.cancelPushButton->isEnabled());
    QCOMPARE(shown.infoPage->nameLineEdit->text(), QStringLiteral("Anna"));
    QVERIFY(shown.infoPage->RWradioButton->isChecked());
    for (const QString& edit : edits.split(QChar(' '), Qt::SkipEmptyParts)) {
      QLineEdit* field = shown.infoPage->nameLineEdit;
      if (edit.startsWith(QStringLiteral("rights"))) {
        // The text after the colon chooses how Read only is turned on: it is empty for plain
        // "rights", otherwise "toggle" or "set".
        turnOn(shown.infoPage->ROradioButton, checkRouteNamed(edit.section(QChar(':'), 1)));
      } else if (edit == QStringLiteral("clear")) {
        field->selectAll();
        // Selecting everything before Backspace empties the field in one key.
        QTest::keyClick(field, Qt::Key_Backspace);
      } else if (edit.startsWith(QStringLiteral("name:"))) {
        field->selectAll();
        // The typed text replaces the whole selected name rather than being appended.
        QTest::keyClicks(field, edit.mid(5));
      } else if (edit.startsWith(QStringLiteral("enrol:"))) {
        // This is armed before the click, because the click opens the enrolment dialog. The
        // handler only waits for that dialog to close without any input from the test.
        driveNextDialog<FingerPrintRegistration>(
            [](FingerPrintRegistration& enrolment) { QTRY_VERIFY(!enrolment.isVisible()); });
        clickFinger(*shown.fingersPage, edit.mid(6).toInt());
      } else if (edit.startsWith(QStringLiteral("remove:"))) {
        clickFinger(*shown.fingersPage, edit.mid(7).toInt());
        // This is the scripted answer to the removal confirmation. In the fingers page test, 1
        // means Yes.
        platform->answers = {1};
        QTest::mouseClick(shown.fingersPage->RemoveFingerPushButton, Qt::LeftButton);
      }
    }
    // Enablement is checked after the last edit and before any button is pressed.
    QCOMPARE(shown.OKPushButton->isEnabled(), okEnabled);
    QCOMPARE(shown.cancelPushButton->isEnabled(), cancelEnabled);
    // Buttons are pressed in order. A press the dialog ignores leaves it open for the next.
    for (const QString& button : buttons.split(QChar(' '))) {
      if (button == QStringLiteral("ok"))
        QTest::mouseClick(shown.OKPushButton, Qt::LeftButton);
      else if (button == QStringLiteral("cancel"))
        QTest::mouseClick(shown.cancelPushButton, Qt::LeftButton);
      else if (button == QStringLiteral("escape"))
        QTest::keyClick(&shown, Qt::Key_Escape);
      else
        shown.close();
    }
    // This is read inside the handler, after the last button, to tell a dialog that closed from
    // one no button could close.
    openAfterButtons = shown.isVisible();
  });
  const int returned = dialog.exec(&copy);
  QCOMPARE(openAfterButtons, result == stillOpen);
  // The returned code counts only when some button closed the dialog.
  if (result != stillOpen) QCOMPARE(returned, result);

  int writes = 0;
  // Slots still holding the marker are skipped. Every other slot must decode to a record with the
  // expected name and rights and Anna's user id 0.
  for (const auto& stored : drive.storedFingers()) {
    if (stored.data == unwritten) continue;
    ++writes;
    const FingerRecord record = FingerRecord::fromStored(stored.data);
    QCOMPARE(record.name(), name);
    QCOMPARE(record.rights(), rights);
    QCOMPARE(record.userId(), 0);
  }
  QCOMPARE(writes, written);
}

QTEST_MAIN(UserEditionTest)
#include "user_edition_test.moc"
