// A physical drive's data disk worked on through the disk service, against a stand-in for udisks2 on a
// bus of the test's own: the calls, their arguments and their order; a mounted volume unmounted before
// partitioning; refusals, failures worth another attempt, a disk or a service that is not there.
#include "app/udisks_disk_tools.h"
#include "udisks_mock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString notAuthorized = QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized");
const QString udisksFailed = QStringLiteral("org.freedesktop.UDisks2.Error.Failed");
// The mock's log entry for a lookup of /dev/sdb through the manager; each step in the full run
// below starts with one.
const QString resolve = QStringLiteral("ResolveDevice Manager /dev/sdb");
// The call that writes a fresh dos table on the whole disk; its presence in a log means
// partitioning went past any unmounting.
const QString newTable = QStringLiteral("Format sdb dos {}");
// The reason each step gives once the disk or its medium is no longer there, as diskGone checks.
const QString gone = QStringLiteral("The disk /dev/sdb is gone.");

// A missing or unreadable file gives an empty array, so the comparison fails instead of the test
// stopping.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class UDisksDiskToolsTest : public QObject {
  Q_OBJECT

 private slots:
  // One private system bus serves every test function; each function starts its own UDisksMock on
  // it, and serviceNotThere relies on none being started.
  void initTestCase() {
    bus = std::make_unique<PrivateSystemBus>();
    QVERIFY(bus->isUp());
  }
  void cleanupTestCase() { bus.reset(); }

  void partitionsFormatsMountsAndFillsTheDisk();
  void failingCalls_data();
  void failingCalls();
  void mountRefusedOrDoneByAnother();
  void mountedVolumeUnmountedFirst_data();
  void mountedVolumeUnmountedFirst();
  void partitionBackShortlyIsTriedAgain();
  void diskGone_data();
  void diskGone();
  void serviceNotThere();

 private:
  std::unique_ptr<PrivateSystemBus> bus;
  // Shared mount folder: the mock mounts the AZRO volume at its AZRO subfolder, which the path
  // checks below expect.
  QTemporaryDir mountRoot;
};

void UDisksDiskToolsTest::partitionsFormatsMountsAndFillsTheDisk() {
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
  QCOMPARE(tools.formatPartition(QStringLiteral("AZRO")).outcome, DiskStepResult::Done);
  QCOMPARE(tools.mountVolume(), 0);

  QTemporaryDir sources;
  const QString icon = sources.filePath(QStringLiteral("icon"));
  // The same source is written twice: the second copy must replace the first, checked by reading
  // the destination after each.
  for (const QByteArray& bytes : {QByteArray("first icon"), QByteArray("second icon, replacing")}) {
    QFile file(icon);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(tools.copyToVolumeRoot(icon, QStringLiteral(".VolumeIcon.icns")).outcome, DiskStepResult::Done);
    QCOMPARE(readAll(QDir(mountRoot.path()).filePath(QStringLiteral("AZRO/.VolumeIcon.icns"))), bytes);
  }
  // A name that climbs out of the root with ".." is refused rather than written outside the
  // volume.
  QCOMPARE(tools.copyToVolumeRoot(icon, QStringLiteral("../escape")).outcome, DiskStepResult::Refused);

  // Traced step by step: createPartition resolves the disk, writes a dos table and creates one
  // partition at offset 1048576 (1 MiB); formatPartition resolves again and formats sdb1 as vfat
  // with the label; mountVolume resolves and mounts sdb1; the three copy attempts then add two
  // lookups and no other call.
  QCOMPARE(udisks.callLog(), (QStringList{resolve, QStringLiteral("Format sdb dos {}"),
                                          QStringLiteral("CreatePartition sdb 1048576 0 0x0c '' {}"), resolve,
                                          QStringLiteral("Format sdb1 vfat {label=AZRO}"), resolve,
                                          QStringLiteral("Mount sdb1 {}"), resolve, resolve}));
}

// Refusals come from authorisation or access errors, Failed from errors another attempt may cure,
// whichever step meets them.
void UDisksDiskToolsTest::failingCalls_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("error");
  QTest::addColumn<bool>("formatting");  // the step that meets the failure: formatting, else partitioning
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QString>("reason");  // empty: the service's own words

  QTest::newRow("partition table not authorised")
      << "Format"
      << "sdb" << notAuthorized << false << int(DiskStepResult::Refused) << QString();
  QTest::newRow("authentication dismissed")
      << "Format"
      << "sdb"
      << "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed" << false << int(DiskStepResult::Refused) << QString();
  // The failure falls on the lookup itself, before the disk is touched, and still counts as the
  // partitioning step refused.
  QTest::newRow("lookup denied") << "ResolveDevice"
                                 << "Manager"
                                 << "org.freedesktop.DBus.Error.AccessDenied" << false << int(DiskStepResult::Refused)
                                 << QString();
  QTest::newRow("partition table failed") << "Format"
                                          << "sdb" << udisksFailed << false << int(DiskStepResult::Failed) << QString();
  QTest::newRow("partition failed") << "CreatePartition"
                                    << "sdb" << udisksFailed << false << int(DiskStepResult::Failed) << QString();
  // A busy disk is a failure, not a refusal: it may be free at the next attempt.
  QTest::newRow("busy") << "CreatePartition"
                        << "sdb"
                        << "org.freedesktop.UDisks2.Error.DeviceBusy" << false << int(DiskStepResult::Failed)
                        << QString();
  QTest::newRow("file system failed") << "Format"
                                      << "sdb1" << udisksFailed << true << int(DiskStepResult::Failed) << QString();
  QTest::newRow("file system not authorised")
      << "Format"
      << "sdb1"
      << "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain" << true << int(DiskStepResult::Refused) << QString();
  // The disk still resolves, with its medium: whatever was missing may be back at the next attempt.
  QTest::newRow("unknown object, disk still there")
      << "Format"
      << "sdb"
      << "org.freedesktop.DBus.Error.UnknownObject" << false << int(DiskStepResult::Failed) << QString();
  QTest::newRow("unknown method, disk still there")
      << "Format"
      << "sdb1"
      << "org.freedesktop.DBus.Error.UnknownMethod" << true << int(DiskStepResult::Failed) << QString();
}

void UDisksDiskToolsTest::failingCalls() {
  QFETCH(QString, method);
  QFETCH(QString, device);
  QFETCH(QString, error);
  QFETCH(bool, formatting);
  QFETCH(int, outcome);
  QFETCH(QString, reason);

  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  // A failure on sdb1 can only be met once the partition exists, so formatting rows partition
  // first, before the failure is armed.
  if (formatting) QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
  const QString message = QStringLiteral("the service's own words");
  // The failure is armed for the next matching call, which is why the second attempt below can
  // reach Done.
  udisks.failNext(method, device, error, message);
  const DiskStepResult result = formatting ? tools.formatPartition(QStringLiteral("AZRO")) : tools.createPartition();
  QCOMPARE(int(result.outcome), outcome);
  // With an empty reason in the row, the expected text is the mock's message passed on unchanged.
  QCOMPARE(result.reason, reason.isEmpty() ? message : reason);

  // The failure was the call's alone: the step works when tried again.
  if (formatting)
    QCOMPARE(tools.formatPartition(QStringLiteral("AZRO")).outcome, DiskStepResult::Done);
  else
    QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
}

void UDisksDiskToolsTest::mountRefusedOrDoneByAnother() {
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
  QCOMPARE(tools.formatPartition(QStringLiteral("AZRO")).outcome, DiskStepResult::Done);

  udisks.failNext(QStringLiteral("Mount"), QStringLiteral("sdb1"), notAuthorized, QStringLiteral("no"));
  // A refused mount gives -1, and a copy then names the disk, not a mount point, since there is
  // none.
  QCOMPARE(tools.mountVolume(), -1);
  const DiskStepResult copied = tools.copyToVolumeRoot(QStringLiteral(__FILE__), QStringLiteral("copy"));
  QCOMPARE(copied.outcome, DiskStepResult::Refused);
  QCOMPARE(copied.reason, QStringLiteral("The volume on /dev/sdb is not mounted."));

  // The desktop got there first: the volume is mounted all the same, and filled where it is.
  const QString elsewhere = QDir(mountRoot.path()).filePath(QStringLiteral("elsewhere"));
  // Another mounts sdb1 at a folder of its own; mountVolume then reports 0 and the copy follows
  // the volume to that folder.
  udisks.mountElsewhere(QStringLiteral("sdb1"), elsewhere);
  QCOMPARE(tools.mountVolume(), 0);
  QCOMPARE(tools.copyToVolumeRoot(QStringLiteral(__FILE__), QStringLiteral("copy")).outcome, DiskStepResult::Done);
  QVERIFY(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("copy"))));
}

void UDisksDiskToolsTest::mountedVolumeUnmountedFirst_data() {
  QTest::addColumn<QString>("mounted");    // the device carrying the volume
  QTest::addColumn<QString>("hindrance");  // "busy", or the error that Unmount meets; empty: none
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QString>("reason");  // %1: the mount point; empty: the service's own words

  // Busy and failed unmounting give this message with the mount point; a refusal of authorisation
  // instead passes the service's own words on, as the last row expects.
  const QString cannot = QStringLiteral("The volume mounted at %1 could not be unmounted; it may be in use.");
  QTest::newRow("on the first partition") << "sdb1" << QString() << int(DiskStepResult::Done) << QString();
  QTest::newRow("on the whole disk") << "sdb" << QString() << int(DiskStepResult::Done) << QString();
  QTest::newRow("in use") << "sdb1"
                          << "busy" << int(DiskStepResult::Refused) << cannot;
  QTest::newRow("unmounting fails") << "sdb1" << udisksFailed << int(DiskStepResult::Refused) << cannot;
  QTest::newRow("unmounting not authorised") << "sdb" << notAuthorized << int(DiskStepResult::Refused) << QString();
}

void UDisksDiskToolsTest::mountedVolumeUnmountedFirst() {
  QFETCH(QString, mounted);
  QFETCH(QString, hindrance);
  QFETCH(int, outcome);
  QFETCH(QString, reason);

  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  // The volume is mounted at mountRoot/AZRO before the tools start, as the reason's mount point
  // below expects.
  udisks.mountedVolume(mounted);
  const QString message = QStringLiteral("the service's own words");
  if (hindrance == QLatin1String("busy"))
    udisks.holdBusy(mounted);
  else if (!hindrance.isEmpty())
    udisks.failNext(QStringLiteral("Unmount"), mounted, hindrance, message);
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  const DiskStepResult result = tools.createPartition();
  QCOMPARE(int(result.outcome), outcome);
  const QString mountPoint = QDir(mountRoot.path()).filePath(QStringLiteral("AZRO"));
  // Example: "in use" gives the template filled with mountRoot/AZRO; "not authorised" has no
  // template but a hindrance, so the mock's message; the two clean rows expect an empty reason.
  QCOMPARE(result.reason, reason.isEmpty() ? (hindrance.isEmpty() ? QString() : message) : reason.arg(mountPoint));

  const QStringList calls = udisks.callLog();
  const QString unmount = QStringLiteral("Unmount %1 {}").arg(mounted);
  // Each row, failing or not, holds exactly one Unmount of the mounted device in the log.
  QCOMPARE(calls.count(unmount), 1);
  if (outcome == DiskStepResult::Done) {
    // The table must be written only after the volume is unmounted; the log is printed on failure
    // to show the order.
    QVERIFY2(calls.indexOf(unmount) < calls.indexOf(newTable), qPrintable(calls.join(QLatin1Char('\n'))));
    QCOMPARE(tools.formatPartition(QStringLiteral("AZRO")).outcome, DiskStepResult::Done);
  } else {
    // A disk whose volume stays mounted is left as it was.
    QVERIFY2(!calls.contains(newTable), qPrintable(calls.join(QLatin1Char('\n'))));
  }
}

void UDisksDiskToolsTest::partitionBackShortlyIsTriedAgain() {
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
  // As while the kernel reads the new table: the partition's object is gone for a moment.
  udisks.vanishNext(QStringLiteral("Format"), QStringLiteral("sdb1"), 300);
  const DiskStepResult first = tools.formatPartition(QStringLiteral("AZRO"));
  QCOMPARE(first.outcome, DiskStepResult::Failed);
  QVERIFY2(first.reason != gone, qPrintable(first.reason));
  QTRY_COMPARE_WITH_TIMEOUT(tools.formatPartition(QStringLiteral("AZRO")).outcome, DiskStepResult::Done, 10000);
}

void UDisksDiskToolsTest::diskGone_data() {
  QTest::addColumn<bool>("medium");  // only the medium goes, the disk's node stays
  QTest::newRow("disk removed") << false;
  QTest::newRow("medium removed") << true;
}

void UDisksDiskToolsTest::diskGone() {
  QFETCH(bool, medium);
  UDisksMock udisks({QStringLiteral("sdb")}, mountRoot.path());
  QVERIFY(udisks.isReady());
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  QCOMPARE(tools.createPartition().outcome, DiskStepResult::Done);
  if (medium)
    udisks.removeMedium(QStringLiteral("sdb"));
  else
    udisks.removeDisk(QStringLiteral("sdb"));
  // Whether the whole disk or only its medium went, the three steps that work on the disk are each
  // refused with the same reason, and the mount reports -1.
  for (const DiskStepResult& result : {tools.formatPartition(QStringLiteral("AZRO")), tools.createPartition(),
                                       tools.copyToVolumeRoot(QStringLiteral(__FILE__), QStringLiteral("copy"))}) {
    QCOMPARE(result.outcome, DiskStepResult::Refused);
    QCOMPARE(result.reason, gone);
  }
  QCOMPARE(tools.mountVolume(), -1);

  // A disk the service has never heard of is gone as well.
  UDisksDiskTools other(QStringLiteral("/dev/sdz"));
  // The reason names the path given to the tools, here /dev/sdz.
  QCOMPARE(other.createPartition().reason, QStringLiteral("The disk /dev/sdz is gone."));
}

// No UDisksMock is started here, so partitioning is refused at once with the message about the
// disk service.
void UDisksDiskToolsTest::serviceNotThere() {
  UDisksDiskTools tools(QStringLiteral("/dev/sdb"));
  const DiskStepResult result = tools.createPartition();
  QCOMPARE(result.outcome, DiskStepResult::Refused);
  QCOMPARE(result.reason, QStringLiteral("The system's disk service (udisks2) cannot be reached."));
}

// A core application without widgets suffices: the bus calls and the QTRY polling need only its
// event loop.
QTEST_GUILESS_MAIN(UDisksDiskToolsTest)
#include "udisks_disk_tools_test.moc"
