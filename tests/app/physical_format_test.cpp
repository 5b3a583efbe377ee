// The format worker on a physical drive: the drive on a umockdev test bed (SG_IO answered by the
// software drive in this process), its data disk's appearance told by udev once it is unlocked, and
// the disk partitioned, formatted, mounted and given the icon through a stand-in for udisks2 on a bus
// of the test's own. A refusal by the disk service ends the format at once, with its reason.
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
    cleanDeviceList();
    bed.reset();
    QVERIFY(platform->alerts.isEmpty());
  }

  void formatsThroughTheDiskService();
  void refusalsEndTheFormatAtOnce_data();
  void refusalsEndTheFormatAtOnce();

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

void PhysicalFormatTest::formatsThroughTheDiskService() {
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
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
  QCOMPARE(udisks.callLog(), (QStringList{resolve, QStringLiteral("Format sdb dos {}"),
                                          QStringLiteral("CreatePartition sdb 1048576 0 0x0c '' {}"), resolve,
                                          QStringLiteral("Format sdb1 vfat {label=AZRO}"), resolve,
                                          QStringLiteral("Mount sdb1 {}"), resolve}));

  QFile driveIcon(driveIconPath());
  QVERIFY(driveIcon.open(QIODevice::ReadOnly));
  QFile volumeIcon(QDir(mountRoot.path()).filePath(QStringLiteral("AZRO/.VolumeIcon.icns")));
  QVERIFY(volumeIcon.open(QIODevice::ReadOnly));
  QVERIFY(volumeIcon.readAll() == driveIcon.readAll());
}

void PhysicalFormatTest::refusalsEndTheFormatAtOnce_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("lastCall");  // the disk service's last call

  QTest::newRow("partitioning") << "Format"
                                << "sdb"
                                << "Format sdb dos {}";
  QTest::newRow("formatting") << "Format"
                              << "sdb1"
                              << "Format sdb1 vfat {label=AZRO}";
}

void PhysicalFormatTest::refusalsEndTheFormatAtOnce() {
  QFETCH(QString, method);
  QFETCH(QString, device);
  QFETCH(QString, lastCall);

  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  udisks.failNext(method, device, QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"),
                  QStringLiteral("Not authorized to perform operation"));
  AZROcryptDevice* session = preparedSession();
  QVERIFY(session);
  EventLog log;
  clock.sleeps = 0;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.failureTexts, QStringList{QStringLiteral("The formatting task could not be launched properly.\n"
                                                        "Not authorized to perform operation.")});
  QCOMPARE(log.valuesOf(AZROeventStep),
           (QList<qint64>{AZROstepSetup, AZROstepDiskWatch, AZROstepWaitDisk, AZROstepFormat}));
  QCOMPARE(clock.sleeps.load(), 0u);
  QCOMPARE(udisks.callLog().last(), lastCall);
  QCOMPARE(udisks.callLog().count(lastCall), 1);
}

QTEST_MAIN(PhysicalFormatTest)
#include "physical_format_test.moc"
