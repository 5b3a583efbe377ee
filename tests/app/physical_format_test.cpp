// The format worker on a physical drive: the drive on a umockdev test bed (SG_IO answered by the
// software drive in this process), its data disk's appearance told by udev once it is unlocked, and
// the disk partitioned, formatted, mounted and given the icon through a stand-in for udisks2 on a bus
// of the test's own. A volume mounted already is unmounted first. A refusal by the disk service, or a
// disk gone, ends the format at once, with its reason; a disk still there is tried again.
#include "app/azro_crypt_device.h"
#include "app/device_list.h"
#include "app/format_worker.h"
#include "app/resource_paths.h"
#include "event_log.h"
#include "physical_test_bed.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "udisks_mock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Entry = EventLog::Entry;

const QString newPassPhrase = QStringLiteral("Quartz-Lantern-Meadow-61");
const QString resolve = QStringLiteral("ResolveDevice Manager /dev/sdb");
const QString fileSystem = QStringLiteral("Format sdb1 vfat {label=AZRO}");
const QString notLaunched = QStringLiteral("The formatting task could not be launched properly.\n");

}  // namespace

class PhysicalFormatTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    platform = std::make_unique<ScriptedPlatform>();
    setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
    bus = std::make_unique<PrivateSystemBus>();
    QVERIFY(bus->isUp());
  }
  void cleanupTestCase() {
    bus.reset();
    platform.reset();
  }
  void init() {
    bed = std::make_unique<azro::testing::PhysicalTestBed>();
    azro::emulator::DriveOptions options;
    options.dataBlocks = 2048;
    options.makeFirmware = [this](azro::emulator::DriveServices& services) {
      return std::make_unique<azro::emulator::DriveFirmware>(services, clock);
    };
    bed->AddDrive({}, options);
  }
  void cleanup() {
    clock.holdFrom(0);
    cleanDeviceList();
    bed.reset();
    QVERIFY(platform->alerts.isEmpty());
  }

  void formatsThroughTheDiskService_data();
  void formatsThroughTheDiskService();
  void refusalsEndTheFormatAtOnce_data();
  void refusalsEndTheFormatAtOnce();
  void diskChangesDuringTheFormat_data();
  void diskChangesDuringTheFormat();

 private:
  // The drive's one session, logged in with the factory pass phrase and given the choices.
  static AZROcryptDevice* preparedSession() {
    AZROcryptDevice* session = driveSession();
    if (session) {
      session->passPhrase = newPassPhrase;
      session->encryptionMode = 1;
    }
    return session;
  }

  static void waitForTheEnd(const EventLog& log) {
    QTRY_VERIFY_WITH_TIMEOUT(log.has(AZROeventDone) || log.has(AZROeventFormatFailed), 60000);
  }

  std::unique_ptr<ScriptedPlatform> platform;
  std::unique_ptr<PrivateSystemBus> bus;
  TestClock clock;
  std::unique_ptr<azro::testing::PhysicalTestBed> bed;
  QTemporaryDir mountRoot;
};

void PhysicalFormatTest::formatsThroughTheDiskService_data() {
  QTest::addColumn<QString>("mounted");  // the partition carrying a mounted volume; empty: a blank disk
  QTest::newRow("blank disk") << QString();
  // The desktop may mount the drive's volume as soon as the drive is unlocked.
  QTest::newRow("volume mounted") << "sdb1";
}

void PhysicalFormatTest::formatsThroughTheDiskService() {
  QFETCH(QString, mounted);
  QVERIFY(QDir(mountRoot.filePath(QStringLiteral("AZRO"))).removeRecursively());
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  QStringList unmounted;
  if (!mounted.isEmpty()) {
    udisks.mountedVolume(mounted);
    unmounted.append(QStringLiteral("Unmount %1 {}").arg(mounted));
  }
  AZROcryptDevice* session = preparedSession();
  QVERIFY(session);
  EventLog log;
  clock.sleeps = 0;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.failureTexts, QStringList());
  QCOMPARE(log.entries, (QList<Entry>{{AZROeventStep, AZROstepSetup},
                                      {AZROeventStep, AZROstepDiskWatch},
                                      {AZROeventStep, AZROstepWaitDisk},
                                      {AZROeventStep, AZROstepFormat},
                                      {AZROeventDone, 0}}));
  QCOMPARE(clock.sleeps.load(), 0u);
  QCOMPARE(udisks.callLog(),
           (QStringList{resolve} + unmounted +
            QStringList{QStringLiteral("Format sdb dos {}"), QStringLiteral("CreatePartition sdb 1048576 0 0x0c '' {}"),
                        resolve, fileSystem, resolve, QStringLiteral("Mount sdb1 {}"), resolve}));

  QFile driveIcon(driveIconPath());
  QVERIFY(driveIcon.open(QIODevice::ReadOnly));
  QFile volumeIcon(QDir(mountRoot.path()).filePath(QStringLiteral("AZRO/.VolumeIcon.icns")));
  QVERIFY(volumeIcon.open(QIODevice::ReadOnly));
  QVERIFY(volumeIcon.readAll() == driveIcon.readAll());
}

void PhysicalFormatTest::refusalsEndTheFormatAtOnce_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("device");
  QTest::addColumn<bool>("busy");         // the device carries a mounted volume in use, which is refused
  QTest::addColumn<QString>("lastCall");  // the disk service's last call other than a lookup
  QTest::addColumn<QString>("reason");

  const QString notAuthorized = QStringLiteral("Not authorized to perform operation.");
  QTest::newRow("partitioning") << "Format"
                                << "sdb" << false << "Format sdb dos {}" << notAuthorized;
  QTest::newRow("formatting") << "Format"
                              << "sdb1" << false << "Format sdb1 vfat {label=AZRO}" << notAuthorized;
  QTest::newRow("volume in use") << "Unmount"
                                 << "sdb1" << true << "Unmount sdb1 {}"
                                 << "The volume mounted at %1 could not be unmounted; it may be in use.";
}

void PhysicalFormatTest::refusalsEndTheFormatAtOnce() {
  QFETCH(QString, method);
  QFETCH(QString, device);
  QFETCH(bool, busy);
  QFETCH(QString, lastCall);
  QFETCH(QString, reason);

  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  if (busy) {
    udisks.mountedVolume(device);
    udisks.holdBusy(device);
  } else {
    udisks.failNext(method, device, QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"),
                    QStringLiteral("Not authorized to perform operation"));
  }
  AZROcryptDevice* session = preparedSession();
  QVERIFY(session);
  EventLog log;
  clock.sleeps = 0;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.failureTexts, QStringList{notLaunched + reason.arg(mountRoot.filePath(QStringLiteral("AZRO")))});
  QCOMPARE(log.valuesOf(AZROeventStep),
           (QList<qint64>{AZROstepSetup, AZROstepDiskWatch, AZROstepWaitDisk, AZROstepFormat}));
  QCOMPARE(clock.sleeps.load(), 0u);
  QStringList calls = udisks.callLog();
  calls.removeAll(resolve);
  QCOMPARE(calls.last(), lastCall);
  QCOMPARE(calls.count(lastCall), 1);
}

void PhysicalFormatTest::diskChangesDuringTheFormat_data() {
  QTest::addColumn<bool>("mediumRemoved");  // else the partition's object is gone for a moment
  QTest::addColumn<QString>("failure");     // the format's failure text; empty: done

  // The partition's object is away while the kernel reads the new table; the whole disk is there.
  QTest::newRow("partition back") << false << QString();
  QTest::newRow("medium removed") << true << notLaunched + QStringLiteral("The disk /dev/sdb is gone.");
}

// The first attempt at the file system fails; while the worker pauses before the next, the change.
void PhysicalFormatTest::diskChangesDuringTheFormat() {
  QFETCH(bool, mediumRemoved);
  QFETCH(QString, failure);

  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  if (mediumRemoved)
    udisks.failNext(QStringLiteral("Format"), QStringLiteral("sdb1"),
                    QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), QStringLiteral("Error formatting"));
  else
    udisks.vanishNext(QStringLiteral("Format"), QStringLiteral("sdb1"), 0);
  AZROcryptDevice* session = preparedSession();
  QVERIFY(session);
  EventLog log;
  clock.sleeps = 0;
  clock.holdFrom(clock.now + 1);
  session->startFormat(&log);
  QTRY_VERIFY(clock.isHeld());
  if (mediumRemoved) udisks.removeMedium(QStringLiteral("sdb"));
  clock.letGo();
  waitForTheEnd(log);

  QCOMPARE(log.failureTexts, failure.isEmpty() ? QStringList() : QStringList{failure});
  QCOMPARE(log.has(AZROeventDone), failure.isEmpty());
  // One pause: a disk still there was tried once more, one gone was not tried again.
  QCOMPARE(clock.sleeps.load(), std::uint64_t(formatRetryPauseMs));
  QCOMPARE(udisks.callLog().count(fileSystem), failure.isEmpty() ? 2 : 1);
}

QTEST_MAIN(PhysicalFormatTest)
#include "physical_format_test.moc"
