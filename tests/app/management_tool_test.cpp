// The management tool over an initialised software drive: its two pages, its three results, and
// the reset with and without removing the users, down to what the drive keeps.
#include "app/azro_crypt_device.h"
#include "app/forms/azrocrypttool.h"
#include "app/forms/form_conventions.h"
#include "app/forms/userslist.h"
#include "app/style.h"
#include "check_routes.h"
#include "session_fixtures.h"
#include "software_drive.h"
#include "users_list_driver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>

namespace {

// Two users whose fingerprints were stored against the order of their ids: Zoe (7) first, then
// Anna (4); then Triple DES and the administrator's pass phrase.
bool prepareInitialisedDrive() {
  // Every step runs only if the one before it succeeded. So the encryption mode and the
  // administrator's pass phrase are set only after all four records are stored, and a false result
  // does not say which step failed.
  PreparingLogin login;
  return login.loggedIn &&
         storeUserRecords(login, {{1, 6, 7, "20070315", "Zoe"},
                                  {1, 7, 7, "20070315", "Zoe"},
                                  {0, 2, 4, "20080229", "Anna"},
                                  {0, 3, 4, "20080229", "Anna"}}) &&
         login.drive->SetEncryptionMode(AZROmodeTripleDES) && login.drive->ChangePassPhrase(adminPassPhrase);
}

// Which pass phrase the drive takes now, plugged in again.
QString passPhraseTaken(SoftwareDrive& drive) {
  // The list is emptied and the drive replugged first, so each login below starts from the drive
  // as it now stands.
  cleanDeviceList();
  drive.drive->Replug();
  // The factory pass phrase is tried before the administrator's, and the first one a fresh login
  // accepts is returned. After a reset that is the factory one; after a refused reset it is the
  // administrator's.
  for (const char* passPhrase : {azro::settings::kFactoryPassPhrase, adminPassPhrase})
    if (PreparingLogin(passPhrase).loggedIn) return QString::fromLatin1(passPhrase);
  // Neither pass phrase logged in. The empty string matches no row of reset_data, so the
  // comparison fails.
  return {};
}

// Joins the texts of the checked buttons, Users before Advanced. "Users" or "Advanced" means
// exactly that one is down, "UsersAdvanced" means both and an empty string neither, so one
// comparison also proves the other button is up.
QString downButtons(const AZROCryptTool& tool) {
  QString down;
  for (const QToolButton* button : {tool.UsersToolButton, tool.AdvancedToolButton})
    if (button->isChecked()) down += button->text();
  return down;
}

}  // namespace

// Each test gets a drive prepared by prepareInitialisedDrive and a session opened with the
// administrator's pass phrase, both made anew in init. The alerts and scripted answers come from
// the fixture's platform.
class ManagementToolTest : public FormSessionFixture {
  Q_OBJECT

 private slots:
  // The fixture is set up before the drive is made. The session is opened only after the pass
  // phrase change, since driveSession is given the administrator's pass phrase.
  void init() {
    FormSessionFixture::init();
    drive = std::make_unique<SoftwareDrive>();
    QVERIFY(prepareInitialisedDrive());
    session = driveSession(adminPassPhrase);
    QVERIFY(session);
  }
  // The fixture is torn down before the drive is destroyed, so the drive outlives whatever the
  // fixture closes.
  void cleanup() {
    FormSessionFixture::cleanup();
    drive.reset();
  }

  void builtAsDesigned();
  void pagesFollowTheToolButtons();
  void pagesFollowTheCheckedButton_data();
  void pagesFollowTheCheckedButton();
  void results_data();
  void results();
  void reset_data();
  void reset();

 private:
  // Hands runModal the tool, a call to exec on this test's session, and the driver that clicks
  // while the tool is open. The int returned is the tool's result, which results and reset
  // compare.
  int run(AZROCryptTool& tool, const std::function<void()>& driver) {
    return runModal(
        tool, [&] { return tool.exec(session); }, driver);
  }

  // Made anew in init and reset in cleanup, so no stored finger or pass phrase carries over
  // between tests.
  std::unique_ptr<SoftwareDrive> drive;
  // Set in init from driveSession; null until then.
  AZROcryptDevice* session = nullptr;
};

// Built without a session and never run, so only the widgets' settings and layout are checked, not
// their behaviour.
void ManagementToolTest::builtAsDesigned() {
  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  QCOMPARE(tool.objectName(), QStringLiteral("AZROCryptTool"));
  QCOMPARE(tool.windowTitle(), QStringLiteral("Velmo AZRO drive"));
  QCOMPARE(tool.layout()->sizeConstraint(), QLayout::SetFixedSize);
  QCOMPARE(tool.UsersToolButton->text(), QStringLiteral("Users"));
  QCOMPARE(tool.UsersToolButton->toolTip(), QStringLiteral("Users"));
  QCOMPARE(tool.AdvancedToolButton->text(), QStringLiteral("Advanced"));
  QCOMPARE(tool.AdvancedToolButton->toolTip(), QStringLiteral("Advanced"));
  for (QToolButton* button : {tool.UsersToolButton, tool.AdvancedToolButton}) {
    QVERIFY(button->isCheckable());
    QVERIFY(button->autoRaise());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(34, 34));
    QVERIFY(button->minimumSize().width() >= 64 && button->minimumSize().height() >= 64);
    QCOMPARE(button->font().pixelSize(), 11);
  }
  QCOMPARE(tool.AlsoRemoveFPCheckBox->text(),
           QStringLiteral("Also remove all the user profiles\nand fingerprints data"));
  QVERIFY(!tool.AlsoRemoveFPCheckBox->isChecked());
  QCOMPARE(tool.ResetTheAZROPushButton->text(), QStringLiteral("Reset the AZRO..."));
  QVERIFY(tool.ResetTheAZROPushButton->toolTip().contains(QStringLiteral("must be reset to its factory settings")));
  QVERIFY(tool.ResetAZROTextLabel->text().contains(QStringLiteral("Click \"Reset the AZRO\"")));
  QVERIFY(tool.ResetAZROTextLabel_2->text().contains(QStringLiteral("all your data will be lost")));
  QCOMPARE(tool.QuitPushButton->text(), QStringLiteral("Quit"));
  QCOMPARE(tool.UnlockPushButton->text(), QStringLiteral("Unlock drive"));
  QVERIFY(tool.UnlockPushButton->isDefault());
  QVERIFY(!tool.QuitPushButton->autoDefault());
  for (QPushButton* button : {tool.ResetTheAZROPushButton, tool.QuitPushButton, tool.UnlockPushButton}) {
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->minimumSize(), QSize(80, 32));
    QCOMPARE(button->maximumHeight(), 32);
    QCOMPARE(button->font().pixelSize(), 13);
  }
  // The users list sits on the first page of the stack, the reset on the second.
  QVERIFY(tool.usersList);
  // The list is a child of page 0, not the page itself, whereas the reset page is stacked directly
  // at index 1.
  QCOMPARE(tool.usersList->parentWidget(), tool.MainWidgetStack->widget(0));
  QCOMPARE(tool.MainWidgetStack->widget(1), tool.AdvancedPage);
  QVERIFY(tool.MainWidgetStack->minimumWidth() >= 450 && tool.MainWidgetStack->minimumHeight() >= 200);
}

void ManagementToolTest::pagesFollowTheToolButtons() {
  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  run(tool, [&] {
    // The Users button is pressed as the tool opens; the list shows without its help text.
    QTRY_COMPARE(downButtons(tool), QStringLiteral("Users"));
    QCOMPARE(tool.MainWidgetStack->currentIndex(), 0);
    QVERIFY(tool.usersList->isVisible());
    QCOMPARE(tool.usersList->UsersPageTextLabel, nullptr);
    // Anna comes before Zoe although Zoe's records were stored first.
    QCOMPARE(namesOf(*tool.usersList), (QStringList{QStringLiteral("Anna"), QStringLiteral("Zoe")}));

    QTest::mouseClick(tool.AdvancedToolButton, Qt::LeftButton);
    QCOMPARE(downButtons(tool), QStringLiteral("Advanced"));
    QCOMPARE(tool.MainWidgetStack->currentWidget(), tool.AdvancedPage);
    // Clicking the button that is already down leaves it down, so the stack is never left with no
    // button checked.
    QTest::mouseClick(tool.AdvancedToolButton, Qt::LeftButton);
    QCOMPARE(downButtons(tool), QStringLiteral("Advanced"));
    QTest::mouseClick(tool.UsersToolButton, Qt::LeftButton);
    QCOMPARE(downButtons(tool), QStringLiteral("Users"));
    QCOMPARE(tool.MainWidgetStack->currentIndex(), 0);
  });
}

void ManagementToolTest::pagesFollowTheCheckedButton_data() {
  QTest::addColumn<CheckRoute>("route");
  QTest::newRow("accessible toggle") << CheckRoute::AccessibleToggle;
  QTest::newRow("set from code") << CheckRoute::SetChecked;
}

// A tool button turned on without a click shows its page all the same.
void ManagementToolTest::pagesFollowTheCheckedButton() {
  QFETCH(CheckRoute, route);
  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  run(tool, [&] {
    QTRY_COMPARE(downButtons(tool), QStringLiteral("Users"));
    // Turning Advanced on by either route also turns Users off, as downButtons shows.
    turnOn(tool.AdvancedToolButton, route);
    QCOMPARE(downButtons(tool), QStringLiteral("Advanced"));
    QCOMPARE(tool.MainWidgetStack->currentWidget(), tool.AdvancedPage);
    QVERIFY(tool.ResetTheAZROPushButton->isVisible());
    turnOn(tool.UsersToolButton, route);
    QCOMPARE(downButtons(tool), QStringLiteral("Users"));
    QCOMPARE(tool.MainWidgetStack->currentIndex(), 0);
    QVERIFY(tool.usersList->isVisible());
  });
}

// The four ways of closing the tool. In results_data, Quit and Escape give 0, while Unlock and
// Return give 1; Return presses the default Unlock button.
enum class Leave { Quit, Unlock, EscapeKey, ReturnKey };

void ManagementToolTest::results_data() {
  QTest::addColumn<int>("leave");
  QTest::addColumn<int>("result");
  QTest::newRow("Quit") << int(Leave::Quit) << 0;
  QTest::newRow("Unlock drive") << int(Leave::Unlock) << 1;
  QTest::newRow("Escape") << int(Leave::EscapeKey) << 0;
  QTest::newRow("Return: the default button") << int(Leave::ReturnKey) << 1;
}

// The tool only says what to do: the drive stays locked until start-up closes the session.
void ManagementToolTest::results() {
  QFETCH(int, leave);
  QFETCH(int, result);
  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  QCOMPARE(run(tool,
               [&] {
                 switch (Leave(leave)) {
                   case Leave::Quit: QTest::mouseClick(tool.QuitPushButton, Qt::LeftButton); break;
                   case Leave::Unlock: QTest::mouseClick(tool.UnlockPushButton, Qt::LeftButton); break;
                   case Leave::EscapeKey: QTest::keyClick(&tool, Qt::Key_Escape); break;
                   case Leave::ReturnKey: QTest::keyClick(&tool, Qt::Key_Return); break;
                 }
                 // The tool is already hidden when the click or key returns, before exec gives its
                 // result.
                 QVERIFY(!tool.isVisible());
               }),
           result);
  QVERIFY(!drive->drive->IsUnlocked());
  QVERIFY(platform->alerts.isEmpty());
}

// The No rows keep all four stored fingers, the administrator's pass phrase and mode 1, so ticking
// the box alone changes nothing. The Yes rows end with DriveReset, the factory pass phrase and
// mode 0, and only ticking the box also removes the four fingers.
void ManagementToolTest::reset_data() {
  QTest::addColumn<bool>("removeUsers");
  QTest::addColumn<int>("answer");  // the position pressed in the question: 1 Yes, 2 No
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("fingersLeft");
  QTest::addColumn<QString>("passPhrase");
  QTest::addColumn<int>("mode");
  const QString factory = QString::fromLatin1(azro::settings::kFactoryPassPhrase);
  const QString admin = QString::fromLatin1(adminPassPhrase);
  QTest::newRow("No") << false << 2 << 0 << 4 << admin << 1;
  QTest::newRow("No, users to be removed") << true << 2 << 0 << 4 << admin << 1;
  QTest::newRow("Yes, users kept") << false << 1 << DriveReset << 4 << factory << 0;
  QTest::newRow("Yes, users removed") << true << 1 << DriveReset << 0 << factory << 0;
}

void ManagementToolTest::reset() {
  QFETCH(bool, removeUsers);
  QFETCH(int, answer);
  QFETCH(int, result);
  QFETCH(int, fingersLeft);
  QFETCH(QString, passPhrase);
  QFETCH(int, mode);
  // Deletions are recorded from here on, so those made while the drive was being prepared are not
  // in the list.
  const auto deleted = drive->recordDeletions();
  // Taken in storage order: Zoe's two fingers at 0 and 1, Anna's at 2 and 3, as
  // prepareInitialisedDrive stored them.
  const std::vector<azro::emulator::StoredFinger> before = drive->storedFingers();

  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  const int ended = run(tool, [&] {
    QTest::mouseClick(tool.AdvancedToolButton, Qt::LeftButton);
    if (removeUsers) QTest::mouseClick(tool.AlsoRemoveFPCheckBox, Qt::LeftButton);
    // The answer is set before the click, because the question is asked inside the click's
    // handling.
    platform->answers = {answer};
    QTest::mouseClick(tool.ResetTheAZROPushButton, Qt::LeftButton);
    // Yes closes the tool with DriveReset. After No the tool stays open, and Quit then closes it
    // with 0.
    QCOMPARE(tool.isVisible(), answer != 1);
    if (tool.isVisible()) QTest::mouseClick(tool.QuitPushButton, Qt::LeftButton);
  });
  QCOMPARE(ended, result);

  // Exactly one alert in every row: the question itself, whatever the answer.
  QCOMPARE(platform->alerts.size(), 1);
  const AlertSpec& question = platform->alerts.first();
  QCOMPARE(question.icon, AlertWarning);
  QCOMPARE(question.text, QStringLiteral("Are you sure you want to reset the AZRO? "));
  QCOMPARE(question.informativeText, QStringLiteral("This can not be cancelled. "));
  QCOMPARE(question.buttonTexts, (std::array<QString, 3>{QStringLiteral("Yes"), QStringLiteral("No"), QString()}));
  // Position 2 is No, so the question's default keeps the drive as it is.
  QCOMPARE(question.defaultPosition, 2);

  QCOMPARE(int(drive->storedFingers().size()), fingersLeft);
  if (removeUsers && answer == 1) {
    // Anna's two fingerprints go first: users are removed in the order of their ids.
    const std::vector<std::uint32_t> expected{before[2].slot, before[3].slot, before[0].slot, before[1].slot};
    QCOMPARE(*deleted, expected);
  }
  QCOMPARE(drive->storedMode(), mode);
  // Checked last, since passPhraseTaken replugs the drive.
  QCOMPARE(passPhraseTaken(*drive), passPhrase);
  QVERIFY(!drive->drive->IsUnlocked());
}

QTEST_MAIN(ManagementToolTest)
#include "management_tool_test.moc"
