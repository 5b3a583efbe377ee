// The whole tool end to end against the software-drive daemon, its data disk an image file: a
// drive in factory state initialised through all nine pages of the assistant, then, plugged in
// again, opened in a second run with the new pass phrase, a second user added, the first removed
// and the drive unlocked.
#include "app/application.h"
#include "app/azro_crypt_user.h"
#include "app/device_list.h"
#include "app/driver_check.h"
#include "app/resource_paths.h"
#include "app/start_up.h"
#include "data_disk_checks.h"
#include "daemon_process.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "software_drive.h"
#include "emulator/core/state_store.h"
#include "temp_directory.h"
#include "tool_walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

using azro::testing::DaemonProcess;
using azro::testing::TempDirectory;

const QString chosenPassPhrase = QStringLiteral("Saffron-Beacon-Tundra-48");

void noPicture(QWidget&, const QString&) {}

// The library's pauses pass at once, as the daemon's user swipes at once; a wait for the drive's
// disk still waits for the event itself.
class PausesPassAtOnce final : public azro::platform::Clock {
 public:
  PausesPassAtOnce() {
    elapsed.start();
    azro::platform::InstallClock(this);
  }
  ~PausesPassAtOnce() override { azro::platform::InstallClock(nullptr); }
  PausesPassAtOnce(const PausesPassAtOnce&) = delete;
  PausesPassAtOnce& operator=(const PausesPassAtOnce&) = delete;

  std::uint32_t Milliseconds() override { return std::uint32_t(elapsed.elapsed()) + skipped.load(); }
  void Sleep(std::uint32_t milliseconds) override { skipped += milliseconds; }

 private:
  QElapsedTimer elapsed;
  std::atomic<std::uint32_t> skipped{0};
};

// What the drive presents now: its data disk once unlocked.
bool presentsItsDataDisk() {
  cObjectArray drives;
  if (!cAZRODevice::Enumerate(&drives)) return false;
  const auto* drive = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  return drive && drive->mDiskKind == kDiskKindData;
}

}  // namespace

class ToolEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void initialiseThenManage();

 private:
  void plugIn();
  void unplug();
  bool runsOnce(DialogSequence& sequence);

  TempDirectory directory;
  std::string registry;
  std::unique_ptr<DaemonProcess> daemon;
  std::unique_ptr<ScriptedPlatform> platform;
  std::unique_ptr<PausesPassAtOnce> clock;
};

void ToolEndToEndTest::initTestCase() {
  QVERIFY(!directory.Path().empty());
  registry = directory.File("registry");
  ::setenv("AZRO_DRIVE_REGISTRY", registry.c_str(), 1);
  platform = std::make_unique<ScriptedPlatform>();
  clock = std::make_unique<PausesPassAtOnce>();
  // The tool carries its component, and that is the one installed.
  const QString package = QStringLiteral(AZRO_RESOURCES_DIR "/Velmo Component.pkg");
  setDriverComponentPaths(DriverComponentPaths{package, package, {QStringLiteral("false")}});
  setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
}

void ToolEndToEndTest::cleanupTestCase() {
  setDriverComponentPaths(std::nullopt);
  clock.reset();
  platform.reset();
  ::unsetenv("AZRO_DRIVE_REGISTRY");
}

// The daemon serves the drive from its state file; its user swipes at once.
void ToolEndToEndTest::plugIn() {
  daemon = std::make_unique<DaemonProcess>(
      AZRO_DRIVE_EMULATOR, std::vector<std::string>{"--registry", registry, "--socket-dir", directory.Path(), "--drive",
                                                    "azro", "--state", directory.File("drive.state"), "--data-image",
                                                    directory.File("data.img"), "--swipe-pace-ms", "0"});
  QCOMPARE(daemon->FirstLine(), std::string("ready\n"));
}

void ToolEndToEndTest::unplug() {
  QCOMPARE(daemon->Stop(), 0);
  daemon.reset();
}

bool ToolEndToEndTest::runsOnce(DialogSequence& sequence) {
  return runTool(*qobject_cast<QMacAzroApplication*>(QCoreApplication::instance())) == 0 && sequence.allWorked() &&
         platform->exitStatuses.isEmpty();
}

void ToolEndToEndTest::initialiseThenManage() {
  plugIn();
  {
    DialogSequence sequence;
    walkTheAssistant(sequence, *platform, chosenPassPhrase, noPicture);
    QVERIFY(runsOnce(sequence));
    QCOMPARE(sequence.shown, QStringList{"AZROInstallWizard"});
  }
  // Unlocked, its disk holds one FAT32 partition labelled AZRO, with the drive icon in its root.
  QVERIFY(presentsItsDataDisk());
  const std::string image = directory.File("data.img");
  const QStringList partitions = partitionLines(image);
  QCOMPARE(partitions.size(), 1);
  const qint64 start = qint64(partitionField(partitions.first(), QStringLiteral("start"))) * 512;
  const QByteArray bootSector = imageBytes(image, start, 512);
  QCOMPARE(bootSector.mid(82, 8), QByteArray("FAT32   "));
  QCOMPARE(bootSector.mid(71, 11), QByteArray("AZRO       "));
  const auto root = azro::testing::RunCheckTool({"mdir", "-b", "-i", image + "@@" + std::to_string(start), "::/"});
  QVERIFY2(QString::fromStdString(root.output).contains(QStringLiteral(".VolumeIcon.icns")), root.output.c_str());
  unplug();
  {
    azro::emulator::StateStore memory(directory.File("drive.state"));
    QCOMPARE(*memory.Get(azro::emulator::kModeStateKey), std::vector<std::uint8_t>{1});
  }

  plugIn();
  QVERIFY(!PreparingLogin().loggedIn);
  {
    DialogSequence sequence;
    walkTheManagementTool(sequence, *platform, chosenPassPhrase, noPicture);
    QVERIFY(runsOnce(sequence));
    QCOMPARE(sequence.shown, (QStringList{"PassAuthentication", "AZROCryptTool"}));
  }
  QVERIFY(presentsItsDataDisk());
  unplug();

  // Plugged in again: the second user alone, read only, with his two fingers.
  plugIn();
  AZROcryptDevice* session = driveSession(chosenPassPhrase.toLatin1().constData());
  QVERIFY(session);
  const auto users = session->users();
  QCOMPARE(users.size(), 1);
  const AZROcryptUser* user = users.first();
  QCOMPARE(user->getName(), secondUser);
  QCOMPARE(user->rights, 0);
  QCOMPARE(user->getFingers().keys(), secondUserFingers);
  cleanDeviceList();
  unplug();
  // The removal's question, and nothing else.
  QCOMPARE(platform->alerts.size(), 1);
}

int main(int argc, char** argv) {
  // Registers the tool's instance: in a runtime folder of this run's own, apart from other tests.
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
  ToolEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tool_e2e_test.moc"
