// The tool's start-up as a person meets it, run in this process over software drives: another
// instance, the drive's system component missing or of each version, the drives found, and the
// dialogs each outcome runs, down to what the drive keeps afterwards.
#include "app/application.h"
#include "app/device_list.h"
#include "app/driver_check.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/azrocrypttool.h"
#include "app/forms/passauthentication.h"
#include "app/single_instance_lock.h"
#include "app/start_up.h"
#include "dialog_driver.h"
#include "dialog_sequence.h"
#include "scripted_platform.h"
#include "software_drive.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

enum class Drives { None, Factory, Initialised, Unlocked, LockedBesideUnlocked, TwoLocked };

// The version written into the packaged component in initTestCase; the rows compare installed
// versions against it, as 1.8 (older), 1.9 (equal) and 1.10 (newer).
const QString packageVersion = QStringLiteral("1.9");

// A bundle-style folder whose information file gives the version.
bool writeBundle(const QString& folder, const QString& version) {
  // mkpath makes the folder and its Contents subfolder in one call; a failure returns false so the
  // callers' QVERIFY stops the test.
  if (!QDir().mkpath(folder + QStringLiteral("/Contents"))) return false;
  QFile file(folder + QStringLiteral("/Contents/Info.plist"));
  // True only when the file opens and at least one byte is written; the file is closed when it
  // goes out of scope.
  return file.open(QIODevice::WriteOnly) &&
         file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>CFBundleVersion</key><string>%1</string></dict></plist>\n")
                        .arg(version)
                        .toUtf8()) > 0;
}

// The drives plugged in; their host and memories live as long as this.
struct PluggedDrives {
  // None plugs only a host with no drive, so connectionsMade still has something to count; every
  // other setup makes the first drive.
  explicit PluggedDrives(Drives drives) {
    if (drives == Drives::None) {
      emptyHost = std::make_unique<azro::testing::LoopbackHost>();
      return;
    }
    first = std::make_unique<SoftwareDrive>();
    // ready records whether preparing the drive worked; outcomes checks it before the tool runs,
    // so a failed setup is not mistaken for a failed start.
    if (drives == Drives::Initialised) ready = initialiseDrive();
    if (drives == Drives::Unlocked || drives == Drives::LockedBesideUnlocked) {
      PreparingLogin login;
      // The && skips Unlock when the login fails, and ready is true only when both succeed.
      ready = login.loggedIn && login.drive->Unlock();
    }
    // The second drive joins the same host as the first, and only after the first was unlocked.
    if (drives == Drives::LockedBesideUnlocked || drives == Drives::TwoLocked) first->host.AddDrive();
  }

  // Plugged in again: which pass phrase the first drive takes now.
  QString passPhraseTaken() {
    // The drive is replugged first, then each pass phrase is tried in turn: factory, then admin.
    // The first one that logs in is returned, and a null string is returned when neither does.
    first->drive->Replug();
    for (const char* passPhrase : {azro::settings::kFactoryPassPhrase, adminPassPhrase})
      if (PreparingLogin(passPhrase).loggedIn) return QString::fromLatin1(passPhrase);
    return {};
  }

  // Reads whichever host exists, since only one of emptyHost and first is ever set. outcomes uses
  // this to show that no drive was contacted.
  std::size_t connectionsMade() const { return first ? first->host.ConnectionsMade() : emptyHost->ConnectionsMade(); }

  std::unique_ptr<azro::testing::LoopbackHost> emptyHost;
  std::unique_ptr<SoftwareDrive> first;
  // Stays true for setups that need no preparation.
  bool ready = true;
};

// Trimmed so that whitespace around an alert's text does not make the comparison with the rows
// fail; the order is the order in which the alerts were raised.
QStringList alertTexts(const ScriptedPlatform& platform) {
  QStringList texts;
  for (const AlertSpec& alert : platform.alerts) texts.append(alert.text.trimmed());
  return texts;
}

// The class names of the wizard's pages in stack order, so the assistant step checks both which
// pages exist and their order.
QStringList pageClasses(const AZROInstallWizard& wizard) {
  QStringList classes;
  for (int id = 0; id < wizard.WizardPageStack->count(); ++id)
    classes.append(QString::fromLatin1(wizard.WizardPageStack->widget(id)->metaObject()->className()));
  return classes;
}

// Compared exactly, after trimming, with the texts of the alerts the tool raised.
const QString driverPrompt = QStringLiteral("This is the first time you connect a AZRO drive to this computer.");
const QString noDrive = QStringLiteral("There seem to be no AZRO drive connected.");
const QString cancelQuestion = QStringLiteral("Are you sure you want to cancel ?");
const QString resetQuestion = QStringLiteral("Are you sure you want to reset the AZRO?");
const QString resetDone = QStringLiteral("Your AZRO drive has been reset.");

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // Runs after each test function: it drops the component paths set by outcomes and requires that
  // each run leaves deviceList empty.
  void cleanup();
  // Runs first: once this process has registered its instance, it keeps the registration.
  void anotherInstanceShowsNothing();
  void coreDumpsAreOffFirstOfAll();
  void outcomes_data();
  void outcomes();

 private:
  // Turns a row's space-separated steps into actions queued on the dialog sequence.
  void script(DialogSequence& sequence, const QString& steps, ScriptedPlatform& platform);

  // Holds the packaged component bundle for the whole run.
  QTemporaryDir components;
};

void StartUpTest::initTestCase() {
  QVERIFY(components.isValid());
  QVERIFY(writeBundle(components.filePath(QStringLiteral("package")), packageVersion));
}

void StartUpTest::cleanup() {
  setDriverComponentPaths(std::nullopt);
  QVERIFY(deviceList.isEmpty());
}

void StartUpTest::anotherInstanceShowsNothing() {
  auto& app = *qobject_cast<QMacAzroApplication*>(QCoreApplication::instance());
  // Takes the same lock, with the same runtime folder and application id, that the tool would
  // take, so the tool finds its instance already running.
  SingleInstanceLock other(SingleInstanceLock::userRuntimeDirectory(), QString::fromLatin1(azroApplicationId));
  QVERIFY(other.acquire());
  ScriptedPlatform platform;
  PluggedDrives drives(Drives::Factory);
  DialogSequence sequence;

  // Stopping early still gives exit code 0.
  QCOMPARE(runTool(app), 0);
  QVERIFY(platform.alerts.isEmpty());
  QVERIFY(sequence.shown.isEmpty());
  // 0u because connectionsMade returns an unsigned size.
  QCOMPARE(drives.connectionsMade(), 0u);
}

// The tool holds pass phrases: whatever happens next, the system writes no core dump of it. Turned off even
// before the tool looks for another instance, so this start, which ends there, shows it.
void StartUpTest::coreDumpsAreOffFirstOfAll() {
  // Holding the lock makes runTool stop at the instance check, which comes after core dumps are
  // turned off.
  SingleInstanceLock other(SingleInstanceLock::userRuntimeDirectory(), QString::fromLatin1(azroApplicationId));
  QVERIFY(other.acquire());
  QCOMPARE(runTool(*qobject_cast<QMacAzroApplication*>(QCoreApplication::instance())), 0);

  // 0 means the process is marked not dumpable.
  QCOMPARE(prctl(PR_GET_DUMPABLE), 0);
  rlimit coreSize{};
  QCOMPARE(getrlimit(RLIMIT_CORE, &coreSize), 0);
  // Both the soft and the hard limit must be zero, so the limit cannot be raised again afterwards.
  QCOMPARE(coreSize.rlim_cur, rlim_t(0));
  QCOMPARE(coreSize.rlim_max, rlim_t(0));
}

void StartUpTest::outcomes_data() {
  // Stored as an int and cast back to Drives in outcomes.
  QTest::addColumn<int>("drives");
  QTest::addColumn<QString>("installed");  // the installed component's version; null: none installed
  QTest::addColumn<QString>("steps");      // what the person does in the dialogs shown
  QTest::addColumn<QStringList>("alerts");
  QTest::addColumn<QStringList>("dialogs");
  QTest::addColumn<bool>("unlocked");  // the (first) drive after the tool ended
  QTest::addColumn<QString>("takes");  // the pass phrase it takes then; null: not asked

  const QString v = packageVersion;
  const QString factory = QString::fromLatin1(azro::settings::kFactoryPassPhrase);
  const QString admin = QString::fromLatin1(adminPassPhrase);
  const QString wizard = QStringLiteral("AZROInstallWizard");
  const QString login = QStringLiteral("PassAuthentication");
  const QString tool = QStringLiteral("AZROCryptTool");

  // With no component installed, the driver prompt appears and is cancelled, so no drive is
  // touched and the first drive still takes the factory pass phrase.
  QTest::newRow("component missing") << int(Drives::Factory) << QString() << QString() << QStringList{driverPrompt}
                                     << QStringList() << false << factory;
  QTest::newRow("component older") << int(Drives::Factory) << QStringLiteral("1.8") << QString()
                                   << QStringList{driverPrompt} << QStringList() << false << factory;
  // An installed version equal to the packaged one shows no prompt, so the start goes on to look
  // for drives and finds none.
  QTest::newRow("component equal") << int(Drives::None) << v << QString() << QStringList{noDrive} << QStringList()
                                   << false << QString();
  // Versions compare as numbers: 1.10 comes after 1.9.
  QTest::newRow("component newer") << int(Drives::None) << QStringLiteral("1.10") << QString() << QStringList{noDrive}
                                   << QStringList() << false << QString();
  QTest::newRow("no drive") << int(Drives::None) << v << QString() << QStringList{noDrive} << QStringList() << false
                            << QString();
  // takes is null because the drive stays unlocked and is not asked for a pass phrase.
  QTest::newRow("one unlocked drive") << int(Drives::Unlocked) << v << QString()
                                      << QStringList{QStringLiteral("Your AZRO drive is already unlocked.")}
                                      << QStringList() << true << QString();
  // Two drives give only an alert and no dialog, and the first drive is left unchanged.
  QTest::newRow("two locked drives") << int(Drives::TwoLocked) << v << QString()
                                     << QStringList{QStringLiteral(
                                            "Several Velmo AZRO drives are connected to this computer.")}
                                     << QStringList() << false << factory;
  // Here the first drive is the unlocked one and stays unlocked; the assistant still opens and is
  // cancelled.
  QTest::newRow("a locked drive beside an unlocked one")
      << int(Drives::LockedBesideUnlocked) << v << QStringLiteral("assistant:cancel") << QStringList{cancelQuestion}
      << QStringList{wizard} << true << QString();
  QTest::newRow("factory drive: the assistant")
      << int(Drives::Factory) << v << QStringLiteral("assistant:cancel") << QStringList{cancelQuestion}
      << QStringList{wizard} << false << factory;
  // Cancelling the login leaves the drive locked, still with the admin pass phrase set during
  // setup.
  QTest::newRow("pass-phrase dialog cancelled") << int(Drives::Initialised) << v << QStringLiteral("login:cancel")
                                                << QStringList() << QStringList{login} << false << admin;
  QTest::newRow("initialised drive: Quit") << int(Drives::Initialised) << v << QStringLiteral("login:ok tool:quit")
                                           << QStringList() << QStringList{login, tool} << false << admin;
  QTest::newRow("initialised drive: Unlock drive")
      << int(Drives::Initialised) << v << QStringLiteral("login:ok tool:unlock") << QStringList()
      << QStringList{login, tool} << true << QString();
  // Reset raises two alerts, the question and then the confirmation, and afterwards the drive
  // takes the factory pass phrase again.
  QTest::newRow("initialised drive: reset")
      << int(Drives::Initialised) << v << QStringLiteral("login:ok tool:reset") << QStringList{resetQuestion, resetDone}
      << QStringList{login, tool} << false << factory;
}

void StartUpTest::outcomes() {
  QFETCH(int, drives);
  QFETCH(QString, installed);
  QFETCH(QString, steps);
  QFETCH(QStringList, alerts);
  QFETCH(QStringList, dialogs);
  QFETCH(bool, unlocked);
  QFETCH(QString, takes);

  // A fresh folder for each row. The bundle is written only when the row names a version, so the
  // "component missing" row points at a path where nothing exists.
  QTemporaryDir installedFolder;
  const QString installedBundle = installedFolder.filePath(QStringLiteral("installed"));
  QVERIFY(installed.isNull() || writeBundle(installedBundle, installed));
  setDriverComponentPaths(
      DriverComponentPaths{installedBundle, components.filePath(QStringLiteral("package")), {QStringLiteral("false")}});
  ScriptedPlatform platform;
  platform.answers = {2};  // the driver prompt: Cancel
  PluggedDrives plugged{Drives(drives)};
  // Checked before the scripted run, so that a setup failure shows here.
  QVERIFY(plugged.ready);
  DialogSequence sequence;
  // Scripted before runTool so that each dialog finds its action waiting when it opens.
  script(sequence, steps, platform);

  QCOMPARE(runTool(*qobject_cast<QMacAzroApplication*>(QCoreApplication::instance())), 0);
  QCOMPARE(alertTexts(platform), alerts);
  QCOMPARE(sequence.shown, dialogs);
  QVERIFY(sequence.allWorked());
  QVERIFY(platform.exitStatuses.isEmpty());
  // The component check comes before any drive is looked at.
  if (alerts.value(0) == driverPrompt) QCOMPARE(plugged.connectionsMade(), 0u);
  // The None setup has no first drive, so there is no drive state to check.
  if (plugged.first) {
    QCOMPARE(plugged.first->drive->IsUnlocked(), unlocked);
    // Comes last because passPhraseTaken replugs the drive, and the IsUnlocked check above must
    // see the state the tool left.
    if (!takes.isNull()) QCOMPARE(plugged.passPhraseTaken(), takes);
  }
}

void StartUpTest::script(DialogSequence& sequence, const QString& steps, ScriptedPlatform& platform) {
  // SkipEmptyParts makes an empty steps string add no actions; a step matching none of the
  // branches is ignored.
  for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (step == QLatin1String("assistant:cancel")) {
      // platform is captured by reference; it outlives the run, because the lambda runs while
      // runTool runs.
      sequence.then<AZROInstallWizard>([&platform](AZROInstallWizard& wizard) {
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Velmo AZRO drive - Initialization assistant"));
        QCOMPARE(pageClasses(wizard),
                 (QStringList{"IntroductionPage", "LicencePage", "PassPhrasePage", "PassPrintPage", "EncryptModePage",
                              "UsersList", "InitializationPage", "FormattingPage", "WizardCompletePage"}));
        // Set before the key press, because the cancel question it answers is raised by that
        // press.
        platform.answers = {1};
        QTest::keyClick(&wizard, Qt::Key_Escape);
      });
    } else if (step == QLatin1String("login:cancel")) {
      sequence.then<PassAuthentication>(
          [](PassAuthentication& login) { QTest::mouseClick(login.CancelPushButton, Qt::LeftButton); });
    } else if (step == QLatin1String("login:ok")) {
      sequence.then<PassAuthentication>([](PassAuthentication& login) {
        // The admin pass phrase is typed into whichever widget has focus, and the wait then allows
        // up to 30 seconds for the dialog to close by itself.
        typeText(QString::fromLatin1(adminPassPhrase));
        QTRY_VERIFY_WITH_TIMEOUT(!login.isVisible(), 30000);
        QCOMPARE(login.result(), int(QDialog::Accepted));
      });
    } else if (step.startsWith(QLatin1String("tool:"))) {
      // step is captured by value because the lambda runs later, after this loop's variable is
      // gone.
      sequence.then<AZROCryptTool>([&platform, step](AZROCryptTool& tool) {
        if (step == QLatin1String("tool:quit")) {
          QTest::mouseClick(tool.QuitPushButton, Qt::LeftButton);
        } else if (step == QLatin1String("tool:unlock")) {
          QTest::mouseClick(tool.UnlockPushButton, Qt::LeftButton);
        } else {
          // The advanced options are opened first, and the answer for the reset question is set
          // before the click that raises it.
          QTest::mouseClick(tool.AdvancedToolButton, Qt::LeftButton);
          platform.answers = {1};
          QTest::mouseClick(tool.ResetTheAZROPushButton, Qt::LeftButton);
        }
        // Every tool action must close the tool window.
        QVERIFY(!tool.isVisible());
      });
    }
  }
}

int main(int argc, char** argv) {
  // Registers the tool's instance: in a runtime folder of this run's own, apart from other tests.
  QTemporaryDir runtime;
  // Set before the application object is built, so that the instance lock is created in this run's
  // temporary folder.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
  StartUpTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "start_up_test.moc"
