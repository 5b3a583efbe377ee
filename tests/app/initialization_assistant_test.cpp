// The initialisation assistant stepped by hand over a software drive in factory state, from the
// introduction to the users list: the licence accepted, the pass phrase typed key by key, its
// sheet printed to a PDF file, Triple DES chosen; then cancelled, leaving the drive as it was.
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
#include "app/style.h"
#include "dialog_driver.h"
#include "print_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "stand_in_pages.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

class InitializationAssistantTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void fromTheIntroductionToTheUsersList();
};

void InitializationAssistantTest::fromTheIntroductionToTheUsersList() {
  const QString passPhrase = QStringLiteral("Quartz-Lantern-Meadow-71");
  ScriptedPlatform platform;
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString sheet = folder.filePath(QStringLiteral("pass-phrase.pdf"));
  TraceRecorder traces;

  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* licence = new LicencePage;
  auto* print = new PassPrintPage;
  auto* mode = new EncryptModePage;
  auto* users = new UsersListStandIn;
  for (QWidget* page : QList<QWidget*>{new IntroductionPage, licence, new PassPhrasePage, print, mode, users,
                                       new InitializationPage, new FormattingStandIn, new WizardCompletePage})
    wizard.addPage(page);
  const auto next = [&] { QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton); };

  const int result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        next();
        QVERIFY(!wizard.nextPushButton->isEnabled());
        QTest::mouseClick(licence->IAgreeRadioButton, Qt::LeftButton);
        next();

        typeText(passPhrase);
        QVERIFY(!wizard.nextPushButton->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeText(passPhrase);
        QVERIFY(wizard.nextPushButton->isEnabled());
        next();

        answerPrintDialogs(PrintAnswer::ToFile, sheet);
        QTest::mouseClick(print->printPushButton, Qt::LeftButton);
        QVERIFY(QFile::exists(sheet));
        next();

        QTest::mouseClick(mode->TripleDESRadioButton, Qt::LeftButton);
        next();

        // The users list, with no user yet: the assistant waits there.
        QCOMPARE(wizard.WizardPageStack->currentWidget(), users);
        QCOMPARE(users->device, session);
        QVERIFY(!wizard.nextPushButton->isEnabled());
        QCOMPARE(session->passPhrase, passPhrase);
        QCOMPARE(session->encryptionMode, 1);

        platform.answers = {1};
        QTest::keyClick(&wizard, Qt::Key_Escape);
      });
  QCOMPARE(result, 0);
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(wizard.createdUser(), nullptr);

  // The sheet carries the pass phrase in its three groups.
  const QStringList lines = pdfLines(sheet);
  QVERIFY2(lines.contains(QStringLiteral("Quartz-L - antern-M - eadow-71")), qPrintable(lines.join('\n')));

  // Nothing reached the drive: no fingerprint, and still the factory pass phrase.
  QVERIFY(drive.storedFingers().empty());
  QVERIFY(cleanDeviceList());
  QVERIFY(PreparingLogin().loggedIn);
  QVERIFY2(!traces.anyHolds({passPhrase.left(8), passPhrase.mid(8, 8), passPhrase.right(8)}),
           "a trace line holds the pass phrase");
}

QTEST_MAIN(InitializationAssistantTest)
#include "initialization_assistant_test.moc"
