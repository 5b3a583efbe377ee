// The formatting page: what each worker step shows, the bar that measures the time waited, the done
// event moving the assistant on, and, in the assistant over a software drive in factory state, a
// format that starts once and that neither Escape nor closing the window interrupts, and that
// gives the drive the encryption mode checked on the page before, however it was checked.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/form_conventions.h"
#include "app/forms/formattingpage.h"
#include "app/forms/initializationpage.h"
#include "app/forms/wizardcompletepage.h"
#include "app/resource_paths.h"
#include "app/style.h"
#include "check_routes.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"

#include "platform/process.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <semaphore>

namespace {

namespace process = azro::platform::process;

// Holds the first partitioning on the worker thread until released, and counts the calls of each
// tool; everything runs for real.
class HeldPartitioning {
 public:
  HeldPartitioning() {
    process::InstallRunner([this](const process::Program& program) {
      const std::string tool = program.arguments.front();
      if (tool == "sfdisk" && ++partitionings == 1) {
        held = true;
        release.acquire();
      }
      return process::RunForReal(program);
    });
  }
  ~HeldPartitioning() {
    if (held) release.release();
    process::InstallRunner({});
  }
  HeldPartitioning(const HeldPartitioning&) = delete;
  HeldPartitioning& operator=(const HeldPartitioning&) = delete;

  void letGo() {
    held = false;
    release.release();
  }

  std::atomic<bool> held{false};
  std::atomic<int> partitionings{0};

 private:
  std::binary_semaphore release{0};
};

// Counts the setup steps a page receives: each one is a format started.
class SetupStepCounter : public QObject {
 public:
  int starts = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A worker's posted event comes by the toolkit's queue: taken over before its type is read.
    receiveWorkerEvent(event);
    if (event->type() == AZROstepEvent::eventType && static_cast<AZROstepEvent*>(event)->value == AZROstepSetup)
      ++starts;
    return QObject::eventFilter(watched, event);
  }
};

void sendStep(FormattingPage& page, int step) {
  AZROstepEvent event(step);
  QCoreApplication::sendEvent(&page, &event);
}

}  // namespace

class FormattingPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setStyle(new qmacazrostyle);
    setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
  }

  void builtAsDesigned();
  void steps_data();
  void steps();
  void progress_data();
  void progress();
  void doneFillsTheBarAndMovesOn();
  void formatsOnceInTheAssistant();
  void modeReachesTheDrive_data();
  void modeReachesTheDrive();
};

void FormattingPageTest::builtAsDesigned() {
  FormattingPage page;
  QCOMPARE(page.objectName(), QStringLiteral("FormattingPage"));
  QCOMPARE(page.windowTitle(), QStringLiteral("Initialization"));
  QCOMPARE(page.InfoTextLabel->text(),
           QStringLiteral("<p align=\"center\"><font size=\"+1\"><b>Initializing... please wait.</b></font></p>"));
  QCOMPARE(page.FormattingTextLabel->text(), QStringLiteral("<p>Formatting...</p>"));
  QCOMPARE(page.FormattingProgressBar->maximum(), FormattingPage::progressSteps);
  QCOMPARE(page.FormattingProgressBar->value(), 0);
  QVERIFY(!page.FormattingProgressBar->isTextVisible());
  QCOMPARE(page.FormattingProgressBar->minimumHeight(), 20);
  QVERIFY(!page.progressTimer->isActive());
  QVERIFY(page.width() >= 384 && page.height() >= 222);
  QCOMPARE(FormattingPage(nullptr, QStringLiteral("Named")).objectName(), QStringLiteral("Named"));
}

void FormattingPageTest::steps_data() {
  QTest::addColumn<QList<int>>("steps");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("period");  // 0: the timer does not run

  const QString setup = QStringLiteral("Setting the encryption method and pass phrase...");
  const QString waiting = QStringLiteral("Waiting for disk...");
  const QString formatting = QStringLiteral("Formatting the AZRO...");
  QTest::newRow("setup") << QList<int>{AZROstepSetup} << setup << 0;
  QTest::newRow("disk watch") << QList<int>{AZROstepSetup, AZROstepDiskWatch} << waiting << 500;
  QTest::newRow("waiting for the disk") << QList<int>{AZROstepDiskWatch, AZROstepWaitDisk} << waiting << 500;
  QTest::newRow("formatting keeps the period")
      << QList<int>{AZROstepSetup, AZROstepDiskWatch, AZROstepWaitDisk, AZROstepFormat} << formatting << 500;
  QTest::newRow("formatting before any wait") << QList<int>{AZROstepFormat} << formatting << 0;
  QTest::newRow("another step: faster, same text") << QList<int>{AZROstepSetup, AZROstepDiskWatch, 7} << waiting << 250;
}

void FormattingPageTest::steps() {
  QFETCH(QList<int>, steps);
  QFETCH(QString, text);
  QFETCH(int, period);
  FormattingPage page;
  for (int step : steps) sendStep(page, step);
  QCOMPARE(page.FormattingTextLabel->text(), text);
  QCOMPARE(page.progressTimer->isActive(), period != 0);
  if (period) QCOMPARE(page.progressTimer->interval(), period);
  QVERIFY(page.InfoTextLabel->text().contains(QStringLiteral("Initializing... please wait.")));
}

void FormattingPageTest::progress_data() {
  QTest::addColumn<int>("ticks");
  QTest::addColumn<int>("shown");
  QTest::newRow("none") << 0 << 0;
  QTest::newRow("one") << 1 << 4;
  QTest::newRow("one short of full") << 249 << 996;
  QTest::newRow("full") << 250 << 1000;
  QTest::newRow("past full") << 400 << 1000;
}

void FormattingPageTest::progress() {
  QFETCH(int, ticks);
  QFETCH(int, shown);
  FormattingPage page;
  for (int tick = 0; tick < ticks; ++tick) page.timerprogress();
  QCOMPARE(page.FormattingProgressBar->value(), shown);
}

void FormattingPageTest::doneFillsTheBarAndMovesOn() {
  FormattingPage page;
  QSignalSpy moveOn(&page, &FormattingPage::nextPage);
  QSignalSpy completed(&page, &FormattingPage::pageCompleted);
  sendStep(page, AZROstepWaitDisk);
  page.timerprogress();
  AZROdoneEvent done(0);
  QVERIFY(QCoreApplication::sendEvent(&page, &done));
  QCOMPARE(page.FormattingProgressBar->value(), FormattingPage::progressSteps);
  QVERIFY(!page.progressTimer->isActive());
  QCOMPARE(page.InfoTextLabel->text(), QStringLiteral("Initialization complete"));
  QCOMPARE(moveOn.count(), 1);
  QCOMPARE(completed.count(), 0);
}

// Restoring the window shows the page again while the disk is being partitioned: the format goes
// on, once. Meanwhile Escape, closing and Previous do nothing; the done event moves on to the last
// page, which the assistant still does not let go back.
void FormattingPageTest::formatsOnceInTheAssistant() {
  ScriptedPlatform platform;
  DriveToFormat formatting;
  QVERIFY(formatting.session);
  SoftwareDrive& drive = formatting.drive;
  AZROcryptDevice* session = formatting.session;
  session->encryptionMode = 1;
  HeldPartitioning tools;

  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  wizard.addPage(new InitializationPage);
  auto* page = new FormattingPage;
  wizard.addPage(page);
  wizard.addPage(new WizardCompletePage);
  SetupStepCounter counter;
  page->installEventFilter(&counter);

  const int result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton);
        QCOMPARE(wizard.WizardPageStack->currentWidget(), page);
        QTRY_VERIFY_WITH_TIMEOUT(tools.held, 30000);
        QTRY_COMPARE(page->FormattingTextLabel->text(), QStringLiteral("Formatting the AZRO..."));
        QVERIFY(!wizard.prevPushButton->isEnabled());
        QVERIFY(!wizard.nextPushButton->isEnabled());

        page->hide();
        page->show();
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(!wizard.close());
        QTest::mouseClick(wizard.prevPushButton, Qt::LeftButton);
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.WizardPageStack->currentWidget(), page);
        QVERIFY(platform.alerts.isEmpty());

        tools.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(wizard.WizardPageStack->currentIndex() == 2, 30000);
        QCOMPARE(page->FormattingProgressBar->value(), FormattingPage::progressSteps);
        QVERIFY(wizard.nextPushButton->isEnabled());
        QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Finish"));
        QVERIFY(!wizard.prevPushButton->isEnabled());
        QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton);
      });
  QCOMPARE(result, int(QDialog::Accepted));
  delete wizard.createdUser();
  QCOMPARE(counter.starts, 1);
  QCOMPARE(tools.partitionings.load(), 1);
  QVERIFY(platform.alerts.isEmpty());
  QVERIFY(platform.exitStatuses.isEmpty());
  // Plugged in again, the drive takes the chosen pass phrase.
  cleanDeviceList();
  drive.drive->Replug();
  QVERIFY(PreparingLogin(DriveToFormat::passPhrase).loggedIn);
}

void FormattingPageTest::modeReachesTheDrive_data() {
  QTest::addColumn<bool>("backToDes");  // Triple DES clicked first, then DES turned on by the route
  QTest::addColumn<CheckRoute>("route");
  QTest::addColumn<int>("mode");  // the drive's: 0 DES, 1 Triple DES
  QTest::newRow("Triple DES by its accessible action") << false << CheckRoute::AccessibleToggle << 1;
  QTest::newRow("Triple DES from code") << false << CheckRoute::SetChecked << 1;
  QTest::newRow("back to DES by its accessible action") << true << CheckRoute::AccessibleToggle << 0;
  QTest::newRow("back to DES from code") << true << CheckRoute::SetChecked << 0;
}

// From the encryption mode to the end of the assistant: the formatted drive keeps the mode shown.
void FormattingPageTest::modeReachesTheDrive() {
  QFETCH(bool, backToDes);
  QFETCH(CheckRoute, route);
  QFETCH(int, mode);
  ScriptedPlatform platform;
  DriveToFormat formatting;
  QVERIFY(formatting.session);
  SoftwareDrive& drive = formatting.drive;
  AZROcryptDevice* session = formatting.session;

  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  auto* modePage = new EncryptModePage;
  for (QWidget* page : QList<QWidget*>{modePage, new InitializationPage, new FormattingPage, new WizardCompletePage})
    wizard.addPage(page);
  const auto next = [&] { QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton); };

  const int result = runModal(
      wizard, [&] { return wizard.exec(session, true); },
      [&] {
        if (backToDes) QTest::mouseClick(modePage->TripleDESRadioButton, Qt::LeftButton);
        turnOn(backToDes ? modePage->DESRadioButton : modePage->TripleDESRadioButton, route);
        QCOMPARE(modePage->TripleDESRadioButton->isChecked(), mode == 1);
        next();
        next();
        QTRY_VERIFY_WITH_TIMEOUT(wizard.WizardPageStack->currentIndex() == 3, 30000);
        next();
      });
  QCOMPARE(result, int(QDialog::Accepted));
  delete wizard.createdUser();
  QVERIFY(platform.alerts.isEmpty());
  cleanDeviceList();
  QCOMPARE(drive.storedMode(), mode);
}

QTEST_MAIN(FormattingPageTest)
#include "formatting_page_test.moc"
