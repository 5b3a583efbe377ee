// The setup assistant driven as a person would, over a session of a software drive in factory
// state: stepping through the pages of both assistants, the step list, the buttons, the page
// protocol, and cancelling.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/form_conventions.h"
#include "app/forms/initializationpage.h"
#include "app/forms/introductionpage.h"
#include "app/forms/licencepage.h"
#include "app/forms/passphrasepage.h"
#include "app/forms/passprintpage.h"
#include "app/forms/wizardcompletepage.h"
#include "app/pictures.h"
#include "app/style.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "stand_in_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// Captions of the step list in the order the pages are added; stepsShown reads one letter per
// caption in this order, so every steps string in the initialization path has exactly seven
// letters.
const QStringList initializationSteps{"Introduction",          "Licence Agreement",  "AZRO Pass Phrase",
                                      "Encryption Mode",       "Users registration", "Initialization",
                                      "Configuration Complete"};

// Each value drives one move in walk. Start does nothing, so a path's first entry checks the state
// exec opened on. Agree, Disagree and UsersComplete cast the current page, so they may only appear
// where that page is a LicencePage or a StandInPage.
enum class Action { Start, Next, Previous, ReturnKey, Agree, Disagree, TypePassPhrase, UsersComplete };

// One action and what the assistant shows after it. Steps: one letter per step of the step list,
// C current (badge, bold black caption), D left (badge, black caption), - not yet reached (badge,
// grey caption).
struct PathStep {
  Action action;
  // Expected index in WizardPageStack after the action.
  int page;
  const char* previous;
  // Expected texts of the left and right buttons: the left one reads Cancel on the first page, and
  // the right one reads Finish on the last.
  const char* next;
  bool nextEnabled;
  // Letters compared with stepsShown; walk skips the check when the assistant has no step list, so
  // newUserPath passes empty strings.
  const char* steps;
};

// Records, for every page, whether Next was enabled when the page's show event arrived.
class ShowWatcher : public QObject {
 public:
  // The button is only read, never owned; it must outlive the watcher, which holds here because
  // both live in the same test scope.
  explicit ShowWatcher(const QPushButton* next) : next(next) {}
  // One entry per Show event from any page the filter is installed on, in arrival order; it is not
  // keyed by page.
  QList<bool> nextEnabledAtShow;

 protected:
  // Returns the base result, so the Show event still reaches the page; the watcher only observes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) nextEnabledAtShow.append(next->isEnabled());
    return QObject::eventFilter(watched, event);
  }

 private:
  const QPushButton* next;
};

// Both sides are turned into QImage, whose equality compares size, format and pixels, so a badge
// matches only if it shows the same picture.
bool samePicture(const QLabel* label, const char* name) {
  return label->pixmap().toImage() == loadPixmap(QString::fromLatin1(name)).toImage();
}

// Finds each step's badge and caption by the object names WIZARDBADGE and WIZARDLABEL plus the
// caption. A missing step stops the scan and appends a readable marker, so the comparison fails
// with a clear message. For example, on the licence page of the initialization path the result is
// "DC-----".
QString stepsShown(const AZROInstallWizard& wizard, const QStringList& captions) {
  QString shown;
  for (const QString& caption : captions) {
    const auto* badge = wizard.WizardPageList->findChild<QLabel*>("WIZARDBADGE" + caption);
    const auto* label = wizard.WizardPageList->findChild<QLabel*>("WIZARDLABEL" + caption);
    if (!badge || !label) return shown + QStringLiteral("(no step %1)").arg(caption);
    const QColor colour = label->palette().color(QPalette::WindowText);
    const bool bold = label->font().weight() == QFont::Bold;
    // A step counts as current, done or not reached only when picture, weight and colour all
    // agree; any mixed state yields '?', so the expected string can never match it.
    if (samePicture(badge, "badge-current.png") && bold && colour == Qt::black)
      shown += 'C';
    else if (samePicture(badge, "badge-done.png") && !bold && colour == Qt::black)
      shown += 'D';
    else if (samePicture(badge, "badge-undone.png") && !bold && colour == QColor(100, 100, 100))
      shown += '-';
    else
      shown += '?';
  }
  return shown;
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// A key goes to the widget with the keyboard focus; the assistant itself when no field has it.
void pressKey(QWidget& window, Qt::Key key) {
  // With no focused widget the key goes to the assistant window itself, so Return and Escape still
  // reach it.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &window, key);
}

}  // namespace

// init and cleanup give every test function a fresh platform and a factory-state drive; session is
// fetched inside each test that needs one.
class InstallWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void init();
  void cleanup();
  void builtAsDesigned();
  void initializationPath();
  void newUserPath();
  void pagesReceiveTheSessionAndTheUser();
  void pageWithoutProtocolMembersStillWorks();
  void pagesMayMoveOnAndLockTheAssistant();
  void cancel_data();
  void cancel();

 private:
  void walk(AZROInstallWizard& wizard, const QList<PathStep>& path, const QStringList& captions);

  // cleanup releases drive before platform, the reverse of the order in which init creates them.
  std::unique_ptr<ScriptedPlatform> platform;
  std::unique_ptr<SoftwareDrive> drive;
  // Not owned by the test; cleared in cleanup so no test sees a session from an earlier one.
  AZROcryptDevice* session = nullptr;
};

void InstallWizardTest::init() {
  platform = std::make_unique<ScriptedPlatform>();
  drive = std::make_unique<SoftwareDrive>();
}

void InstallWizardTest::cleanup() {
  drive.reset();
  platform.reset();
  session = nullptr;
}

// Checks the assistant as constructed, before exec, and then the step list that addPage builds.
void InstallWizardTest::builtAsDesigned() {
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  QCOMPARE(wizard.objectName(), QStringLiteral("AZROInstallWizard"));
  QCOMPARE(wizard.windowTitle(), QStringLiteral("Velmo AZRO drive"));
  QCOMPARE(wizard.prevPushButton->text(), QStringLiteral("Previous"));
  QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Next"));
  for (QPushButton* button : {wizard.prevPushButton, wizard.nextPushButton}) {
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->minimumSize(), QSize(80, 32));
    QCOMPARE(button->font().pixelSize(), 13);
  }
  QVERIFY(wizard.nextPushButton->isDefault());
  QVERIFY(!wizard.prevPushButton->autoDefault());
  QCOMPARE(wizard.WizardPageList->width(), 155);

  // Nine pages, two pairs of them with equal captions: seven steps, in the order added.
  for (QWidget* page : QList<QWidget*>{new IntroductionPage, new LicencePage, new PassPhrasePage, new PassPrintPage,
                                       new EncryptModePage, new UsersListStandIn, new InitializationPage,
                                       new FormattingStandIn, new WizardCompletePage})
    wizard.addPage(page);
  QCOMPARE(wizard.WizardPageStack->count(), 9);
  // The step list layout is taken as a grid: one row per step, badge in column 0, caption in
  // column 1.
  auto* steps = static_cast<QGridLayout*>(wizard.WizardPageList->layout());
  QCOMPARE(steps->rowCount(), initializationSteps.size());
  for (int row = 0; row < initializationSteps.size(); ++row) {
    QCOMPARE(steps->itemAtPosition(row, 0)->widget()->objectName(), "WIZARDBADGE" + initializationSteps[row]);
    QCOMPARE(steps->itemAtPosition(row, 1)->widget()->objectName(), "WIZARDLABEL" + initializationSteps[row]);
    QCOMPARE(static_cast<QLabel*>(steps->itemAtPosition(row, 1)->widget())->text(), initializationSteps[row]);
  }
}

// Applies each action in turn, then checks page, button texts, Next's state and the step list. Any
// mismatch names the failing entry as "path step i". The left button must be enabled at every
// entry of these paths.
void InstallWizardTest::walk(AZROInstallWizard& wizard, const QList<PathStep>& path, const QStringList& captions) {
  for (int i = 0; i < path.size(); ++i) {
    const PathStep& step = path[i];
    QWidget* page = wizard.WizardPageStack->currentWidget();
    switch (step.action) {
      case Action::Start: break;
      case Action::Next: click(wizard.nextPushButton); break;
      case Action::Previous: click(wizard.prevPushButton); break;
      case Action::ReturnKey: pressKey(wizard, Qt::Key_Return); break;
      case Action::Agree: click(static_cast<LicencePage*>(page)->IAgreeRadioButton); break;
      case Action::Disagree: click(static_cast<LicencePage*>(page)->IDisagreeRadioButton); break;
      case Action::TypePassPhrase:
        // The same 24-character text goes into both fields, with Tab moving focus from the first
        // field to the second, so the two match.
        typeText(QStringLiteral("abcdefgh12345678ABCDEFGH"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeText(QStringLiteral("abcdefgh12345678ABCDEFGH"));
        break;
      case Action::UsersComplete: static_cast<StandInPage*>(page)->setComplete(true); break;
    }
    const QByteArray where = "path step " + QByteArray::number(i);
    QVERIFY2(wizard.isVisible(), where);
    QVERIFY2(wizard.WizardPageStack->currentIndex() == step.page, where);
    QVERIFY2(wizard.prevPushButton->text() == QLatin1String(step.previous), where);
    QVERIFY2(wizard.nextPushButton->text() == QLatin1String(step.next), where);
    QVERIFY2(wizard.nextPushButton->isEnabled() == step.nextEnabled, where);
    QVERIFY2(wizard.prevPushButton->isEnabled(), where);
    if (wizard.WizardPageList)
      QVERIFY2(stepsShown(wizard, captions) == QLatin1String(step.steps),
               where + ": " + stepsShown(wizard, captions).toLatin1());
  }
}

void InstallWizardTest::initializationPath() {
  session = driveSession();
  QVERIFY(session);
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* users = new UsersListStandIn;
  const QList<QWidget*> pages{new IntroductionPage,   new LicencePage,       new PassPhrasePage,
                              new PassPrintPage,      new EncryptModePage,   users,
                              new InitializationPage, new FormattingStandIn, new WizardCompletePage};
  // The filter is installed after addPage, on every page, so each page's first display is
  // recorded.
  ShowWatcher watcher(wizard.nextPushButton);
  for (QWidget* page : pages) {
    wizard.addPage(page);
    page->installEventFilter(&watcher);
  }

  // Entries 10–12 stay on "DDC----" across pages 2 and 3, and entries 19–20 on "DDDDDC-" across
  // pages 6 and 7, because those pages share a caption. Going back from the users page shows
  // "DDDCD--": a step already reached stays marked done.
  const QList<PathStep> path{
      {Action::Start, 0, "Cancel", "Next", true, "C------"},
      {Action::Next, 1, "Previous", "Next", false, "DC-----"},
      {Action::ReturnKey, 1, "Previous", "Next", false, "DC-----"},
      {Action::Agree, 1, "Previous", "Next", true, "DC-----"},
      {Action::Disagree, 1, "Previous", "Next", false, "DC-----"},
      {Action::Agree, 1, "Previous", "Next", true, "DC-----"},
      {Action::Previous, 0, "Cancel", "Next", true, "CD-----"},
      {Action::ReturnKey, 1, "Previous", "Next", true, "DC-----"},
      {Action::Next, 2, "Previous", "Next", false, "DDC----"},
      {Action::TypePassPhrase, 2, "Previous", "Next", true, "DDC----"},
      {Action::Next, 3, "Previous", "Next", true, "DDC----"},
      {Action::Previous, 2, "Previous", "Next", true, "DDC----"},
      {Action::Next, 3, "Previous", "Next", true, "DDC----"},
      {Action::Next, 4, "Previous", "Next", true, "DDDC---"},
      {Action::Next, 5, "Previous", "Next", false, "DDDDC--"},
      {Action::Previous, 4, "Previous", "Next", true, "DDDCD--"},
      {Action::Next, 5, "Previous", "Next", false, "DDDDC--"},
      {Action::UsersComplete, 5, "Previous", "Next", true, "DDDDC--"},
      {Action::Next, 6, "Previous", "Next", true, "DDDDDC-"},
      {Action::Next, 7, "Previous", "Next", true, "DDDDDC-"},
      {Action::Next, 8, "Previous", "Finish", true, "DDDDDDC"},
      {Action::Previous, 7, "Previous", "Next", true, "DDDDDCD"},
      {Action::Next, 8, "Previous", "Finish", true, "DDDDDDC"},
  };
  int result = -1;
  result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Velmo AZRO drive - Initialization assistant"));
        QVERIFY(wizard.logoPixmapLabel && wizard.WizardPageList);
        walk(wizard, path, initializationSteps);
        QVERIFY(!QTest::currentTestFailed());
        // Return on the last page acts as Finish, since Next is the default button.
        pressKey(wizard, Qt::Key_Return);  // Finish
        QVERIFY(!wizard.isVisible());
      });
  // exec returns 1 once Finish closes the assistant.
  QCOMPARE(result, 1);
  QVERIFY(platform->alerts.isEmpty());

  // Every page came up with Next disabled, before it reported itself.
  qsizetype shows = 0;
  // A Show arrives only when the stack switches pages, so only changes of page are counted. The
  // pages visited are 0,1,1,1,1,1,0,1,2,2,3,2,3,4,5,4,5,5,6,7,8,7,8, which gives 17 shows.
  for (qsizetype i = 0; i < path.size(); ++i) shows += i == 0 || path[i].page != path[i - 1].page ? 1 : 0;
  QCOMPARE(watcher.nextEnabledAtShow, QList<bool>(shows, false));

  // The assistant's user has no fingers here: Finish wrote nothing to the drive.
  std::unique_ptr<AZROcryptUser> user(wizard.createdUser());
  QVERIFY(user);
  QVERIFY(user->getFingers().isEmpty());
  QVERIFY(drive->storedFingers().empty());
}

void InstallWizardTest::newUserPath() {
  session = driveSession();
  QVERIFY(session);
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* fingers = new UserFingersStandIn;
  wizard.addPage(new UserInfoStandIn);
  wizard.addPage(fingers);
  // With this off, the fingers page starts with Next disabled until UsersComplete marks it
  // complete, as the path expects.
  fingers->completeOnShow = false;

  const QList<PathStep> path{
      {Action::Start, 0, "Cancel", "Next", true, ""},
      {Action::Next, 1, "Previous", "Finish", false, ""},
      {Action::Previous, 0, "Cancel", "Next", true, ""},
      {Action::ReturnKey, 1, "Previous", "Finish", false, ""},
      {Action::UsersComplete, 1, "Previous", "Finish", true, ""},
  };
  const int result = runModal(
      wizard, [&] { return wizard.exec(session, false); },
      [&] {
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Velmo AZRO drive - New user creation"));
        // In new-user mode there is neither a logo nor a step list, so walk gets no captions and
        // skips the step check.
        QVERIFY(!wizard.logoPixmapLabel && !wizard.WizardPageList);
        QVERIFY(!wizard.findChild<QLabel*>(QStringLiteral("WIZARDBADGEUser Information")));
        walk(wizard, path, {});
        QVERIFY(!QTest::currentTestFailed());
        click(wizard.nextPushButton);  // Finish
      });
  QCOMPARE(result, 1);
  delete wizard.createdUser();
}

// Runs both modes. In each, the pages must receive the session and a freshly made user before any
// click. The run is then cancelled from the first page, answering Yes.
void InstallWizardTest::pagesReceiveTheSessionAndTheUser() {
  session = driveSession();
  QVERIFY(session);
  for (const bool initialization : {true, false}) {
    AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
    auto* users = new UsersListStandIn;
    auto* info = new UserInfoStandIn;
    wizard.addPage(users);
    wizard.addPage(info);
    runModal(
        wizard, [&] { return wizard.exec(session, initialization); },
        [&] {
          QCOMPARE(users->device, session);
          QVERIFY(info->user);
          QCOMPARE(info->user, wizard.createdUser());
          QVERIFY(!info->userEdition);
          // A new user: nameless, read and write, registered today, the smallest free id.
          QCOMPARE(info->user->getName(), QString());
          QCOMPARE(info->user->rights, 1);
          // Id 0 is the smallest free one because the factory-state drive holds no user.
          QCOMPARE(info->user->getUserId(), 0);
          QCOMPARE(info->user->getDate(), QDate::currentDate());
          platform->answers = {1};
          click(wizard.prevPushButton);
        });
  }
}

void InstallWizardTest::pageWithoutProtocolMembersStillWorks() {
  session = driveSession();
  QVERIFY(session);
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* plain = new QWidget;
  plain->setWindowTitle(QStringLiteral("Plain"));
  wizard.addPage(plain);
  wizard.addPage(new IntroductionPage);
  // Any warning fails the test, so the assistant must handle a page without the protocol members
  // without printing anything.
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
  const int result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        // Nothing reports for the plain page: Next stays disabled; Cancel still works.
        QVERIFY(!wizard.nextPushButton->isEnabled());
        // The plain page appears in the step list under its window title.
        QCOMPARE(stepsShown(wizard, {"Plain", "Introduction"}), QStringLiteral("C-"));
        // Called directly because the right button is disabled on the plain page and a click would
        // do nothing.
        wizard.pageFwd();
        QVERIFY(wizard.nextPushButton->isEnabled());
        QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Finish"));
        click(wizard.nextPushButton);
      });
  QCOMPARE(result, 1);
  delete wizard.createdUser();
}

// A page can lock the assistant with disallowCancel and move it on with nextPage; the lock holds
// on later pages too.
void InstallWizardTest::pagesMayMoveOnAndLockTheAssistant() {
  session = driveSession();
  QVERIFY(session);
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* formatting = new FormattingStandIn;
  wizard.addPage(new InitializationPage);
  wizard.addPage(formatting);
  wizard.addPage(new WizardCompletePage);
  const int result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        // Moves from the initialization page to the formatting page before locking.
        click(wizard.nextPushButton);
        emit formatting->disallowCancel();
        QVERIFY(!wizard.prevPushButton->isEnabled());
        // Neither the left button, nor Escape, nor a close request asks anything or closes.
        click(wizard.prevPushButton);
        pressKey(wizard, Qt::Key_Escape);
        wizard.close();
        wizard.reject();
        QVERIFY(wizard.isVisible());
        QVERIFY(platform->alerts.isEmpty());
        QCOMPARE(wizard.WizardPageStack->currentIndex(), 1);

        // The page moves the assistant on by itself; Next is not clicked.
        emit formatting->nextPage();
        QCOMPARE(wizard.WizardPageStack->currentIndex(), 2);
        QVERIFY(!wizard.prevPushButton->isEnabled());
        QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Finish"));
        click(wizard.nextPushButton);
      });
  QCOMPARE(result, 1);
  delete wizard.createdUser();
}

// The three ways a person can ask to leave the assistant.
enum class CancelBy { LeftButton, EscapeKey, CloseRequest };

// One row per case. In initialisation, a lock means nobody is asked and the run stays open, ending
// with result 1. In new-user mode the lock is ignored and the question still comes. Answering Yes
// gives result 0 and leaves none of the new user's fingerprints, even after two were enrolled.
// Answering No keeps the run going, so "one finger, no" keeps that one fingerprint.
void InstallWizardTest::cancel_data() {
  QTest::addColumn<bool>("initialization");
  QTest::addColumn<bool>("disallowed");
  QTest::addColumn<CancelBy>("by");
  QTest::addColumn<int>("answer");  // position pressed: 1 Yes, 2 No
  QTest::addColumn<int>("enrolled");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<int>("result");  // 1: left open, then finished
  QTest::addColumn<int>("newUserFingersLeft");

  QTest::newRow("initialisation, Cancel, yes") << true << false << CancelBy::LeftButton << 1 << 0 << true << 0 << 0;
  QTest::newRow("initialisation, Cancel, no") << true << false << CancelBy::LeftButton << 2 << 0 << true << 1 << 0;
  QTest::newRow("initialisation, Escape, yes") << true << false << CancelBy::EscapeKey << 1 << 0 << true << 0 << 0;
  QTest::newRow("initialisation, close, yes") << true << false << CancelBy::CloseRequest << 1 << 0 << true << 0 << 0;
  QTest::newRow("initialisation locked, Cancel") << true << true << CancelBy::LeftButton << 1 << 0 << false << 1 << 0;
  QTest::newRow("initialisation locked, Escape") << true << true << CancelBy::EscapeKey << 1 << 0 << false << 1 << 0;
  QTest::newRow("initialisation locked, close") << true << true << CancelBy::CloseRequest << 1 << 0 << false << 1 << 0;
  QTest::newRow("new user, no finger, yes") << false << false << CancelBy::LeftButton << 1 << 0 << true << 0 << 0;
  QTest::newRow("new user, two fingers, yes") << false << false << CancelBy::LeftButton << 1 << 2 << true << 0 << 0;
  QTest::newRow("new user, two fingers, Escape, yes")
      << false << false << CancelBy::EscapeKey << 1 << 2 << true << 0 << 0;
  QTest::newRow("new user, one finger, no") << false << false << CancelBy::EscapeKey << 2 << 1 << true << 1 << 1;
  QTest::newRow("new user, lock ignored, yes") << false << true << CancelBy::EscapeKey << 1 << 1 << true << 0 << 0;
  QTest::newRow("new user, lock ignored, close, yes")
      << false << true << CancelBy::CloseRequest << 1 << 2 << true << 0 << 0;
}

void InstallWizardTest::cancel() {
  QFETCH(bool, initialization);
  QFETCH(bool, disallowed);
  QFETCH(CancelBy, by);
  QFETCH(int, answer);
  QFETCH(int, enrolled);
  QFETCH(bool, asked);
  QFETCH(int, result);
  QFETCH(int, newUserFingersLeft);

  // A user of the drive already: his fingerprint is never touched.
  std::uint32_t otherSlot = 0;
  {
    // The login ends with this block, before the session opens, so the other user's fingerprint
    // and record are on the drive before the assistant starts.
    PreparingLogin login;
    const std::int64_t slot = login.storeFinger(3);
    QVERIFY(slot >= 0 && login.setData(std::uint32_t(slot), recordBytes(1, 6, 0, "20070315", "Anna")));
    otherSlot = std::uint32_t(slot);
  }
  session = driveSession();
  QVERIFY(session);

  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* fingers = new UserFingersStandIn;
  wizard.addPage(new UserInfoStandIn);
  wizard.addPage(fingers);
  platform->answers = {answer};

  const int ran = runModal(
      wizard, [&] { return wizard.exec(session, initialization); },
      [&] {
        click(wizard.nextPushButton);
        for (int finger = 0; finger < enrolled; ++finger) {
          // Fingerprints are stored through the session and then attached to the page's user with
          // their slot, as enrolling would do.
          const std::int64_t slot = storeFinger(session->tfmSession, std::uint32_t(finger));
          QVERIFY(slot >= 0);
          QVERIFY(fingers->user->addFinger(finger, int(slot)));
        }
        if (disallowed) emit fingers->disallowCancel();

        switch (by) {
          case CancelBy::LeftButton:
            // When locked, the left button is disabled and still reads Previous, so neither click
            // moves the assistant.
            if (wizard.prevPushButton->isEnabled())
              click(wizard.prevPushButton);  // back to the first page, where it reads Cancel
            QCOMPARE(wizard.prevPushButton->text(), disallowed ? QStringLiteral("Previous") : QStringLiteral("Cancel"));
            click(wizard.prevPushButton);
            break;
          case CancelBy::EscapeKey: pressKey(wizard, Qt::Key_Escape); break;
          case CancelBy::CloseRequest: wizard.close(); break;
        }
        QCOMPARE(platform->alerts.size(), asked ? 1 : 0);
        QCOMPARE(wizard.isVisible(), result == 1);
        // If the assistant stayed open, at most two clicks on Next end it. From the first page the
        // first click goes to the fingers page and the second finishes; from the fingers page one
        // click finishes and the loop stops.
        for (int clicks = 0; wizard.isVisible() && clicks < 2; ++clicks) click(wizard.nextPushButton);
      });
  QCOMPARE(ran, result);

  if (asked) {
    const AlertSpec& question = platform->alerts.first();
    QCOMPARE(question.text.trimmed(), QStringLiteral("Are you sure you want to cancel ?"));
    QCOMPARE(question.icon, AlertWarning);
    QCOMPARE(question.buttonTexts, (std::array<QString, 3>{"Yes", "No", QString()}));
    QCOMPARE(question.cancelPosition, 2);
  }

  // What the drive holds: the other user's fingerprint, and the new user's that remain, each
  // carrying his record once he was saved.
  QVERIFY(drive->stored(otherSlot));
  // One stored fingerprint belongs to the other user, so it is subtracted.
  QCOMPARE(int(drive->storedFingers().size()) - 1, newUserFingersLeft);
  std::unique_ptr<AZROcryptUser> created(wizard.createdUser());
  if (result == 0) {
    QVERIFY(!created);
    return;
  }
  QVERIFY(created);
  QCOMPARE(created->getFingers().size(), enrolled);
  // The user's finger map is keyed by finger index, with the drive slot as value. Each slot must
  // hold a record naming this user and that finger.
  for (auto it = created->getFingers().cbegin(); it != created->getFingers().cend(); ++it) {
    const auto* stored = drive->stored(std::uint32_t(it.value()));
    QVERIFY(stored);
    const FingerRecord record = FingerRecord::fromStored(stored->data);
    QCOMPARE(record.userId(), created->getUserId());
    QCOMPARE(record.fingerIndex(), it.key());
  }
}

QTEST_MAIN(InstallWizardTest)
#include "install_wizard_test.moc"
