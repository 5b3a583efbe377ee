// The format worker against the software drive, its data disk an image file worked on by the real
// disk tools: the steps it reports, what the drive and its disk hold afterwards, and each way it
// fails, with every wait on the test clock. Disk-tool failures come from a stand-in process runner
// that hands every other call on to the real one.
#include "app/azro_crypt_device.h"
#include "app/device_list.h"
#include "app/format_worker.h"
#include "app/resource_paths.h"
#include "data_disk_checks.h"
#include "event_log.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "tool_failures.h"

#include "platform/process.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "temp_directory.h"

#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using Entry = EventLog::Entry;
namespace process = azro::platform::process;

const QString newPassPhrase = QStringLiteral("Quartz-Lantern-Meadow-61");

}  // namespace

class FormatWorkerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    platform = std::make_unique<ScriptedPlatform>();
    setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
  }
  void cleanupTestCase() { platform.reset(); }
  void init() { QVERIFY(deviceList.isEmpty()); }
  void cleanup() {
    cleanDeviceList();
    QVERIFY(platform->alerts.isEmpty());
  }

  void formatsTheUnlockedDrive();
  void passPhraseReachesTheDriveAsTyped_data();
  void passPhraseReachesTheDriveAsTyped();
  void failures_data();
  void failures();
  void toolsSucceedingAtTheLastAttempt_data();
  void toolsSucceedingAtTheLastAttempt();

 private:
  // A drive whose data disk lives in the folder; the switch hides that disk from the registry.
  std::unique_ptr<SoftwareDrive> makeDrive(const azro::testing::TempDirectory& folder) {
    azro::emulator::DriveOptions options;
    options.dataImagePath = folder.File("data disk.img");
    imagePath = options.dataImagePath;
    diskHidden = std::make_shared<std::atomic<bool>>(false);
    auto hidden = diskHidden;
    return std::make_unique<SoftwareDrive>(options, [hidden](azro::wire::RegistryRecord& record) {
      if (*hidden && !record.dataImagePath.empty()) {
        record.media.clear();
        record.dataImagePath.clear();
      }
    });
  }

  // The drive's one session, logged in with the factory pass phrase and given the choices.
  AZROcryptDevice* preparedSession(int encryptionMode) {
    getDeviceList();
    if (deviceList.size() != 1) return nullptr;
    AZROcryptDevice* session = deviceList.first();
    if (session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)) != AZROconnectOk)
      return nullptr;
    session->passPhrase = newPassPhrase;
    session->encryptionMode = encryptionMode;
    return session;
  }

  static void waitForTheEnd(const EventLog& log) {
    QTRY_VERIFY_WITH_TIMEOUT(log.has(AZROeventDone) || log.has(AZROeventFormatFailed), 60000);
  }

  std::unique_ptr<ScriptedPlatform> platform;
  std::string imagePath;
  std::shared_ptr<std::atomic<bool>> diskHidden;
};

void FormatWorkerTest::formatsTheUnlockedDrive() {
  azro::testing::TempDirectory folder;
  auto drive = makeDrive(folder);
  AZROcryptDevice* session = preparedSession(1);
  QVERIFY(session);
  EventLog log;
  drive->clock.sleeps = 0;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.entries, (QList<Entry>{{AZROeventStep, AZROstepSetup},
                                      {AZROeventStep, AZROstepDiskWatch},
                                      {AZROeventStep, AZROstepWaitDisk},
                                      {AZROeventStep, AZROstepFormat},
                                      {AZROeventDone, 0}}));
  QCOMPARE(drive->clock.sleeps.load(), 0u);
  cleanDeviceList();

  // The disk: exactly one DOS partition of type FAT32, holding a FAT32 file system labelled AZRO.
  const QStringList partitions = partitionLines(imagePath);
  QCOMPARE(partitions.size(), 1);
  QVERIFY2(partitions.first().contains(QStringLiteral("type=c")), qPrintable(partitions.first()));
  const qint64 start = partitionField(partitions.first(), QStringLiteral("start"));
  const qint64 sectors = partitionField(partitions.first(), QStringLiteral("size"));
  QVERIFY(start > 0 && sectors > 0);
  const QByteArray bootSector = imageBytes(imagePath, start * 512, 512);
  QCOMPARE(bootSector.mid(82, 8), QByteArray("FAT32   "));
  QCOMPARE(bootSector.mid(71, 11), QByteArray("AZRO       "));

  // fsck.fat reads a file system file: the partition is copied out to one.
  const std::string partitionFile = folder.File("partition.img");
  {
    QFile out(QString::fromStdString(partitionFile));
    QVERIFY(out.open(QIODevice::WriteOnly));
    for (qint64 done = 0; done < sectors; done += 2048)
      out.write(imageBytes(imagePath, (start + done) * 512, std::min<qint64>(2048, sectors - done) * 512));
  }
  const process::Outcome check = azro::testing::RunCheckTool({"fsck.fat", "-n", partitionFile});
  QVERIFY2(check.Succeeded(), check.output.c_str());

  // The volume's root holds the drive icon.
  const std::string volume = partitionFile + "@@0";
  const process::Outcome icon = azro::testing::RunCheckTool({"mtype", "-i", volume, "::/.VolumeIcon.icns"});
  QVERIFY2(icon.Succeeded(), icon.output.c_str());
  QFile driveIcon(driveIconPath());
  QVERIFY(driveIcon.open(QIODevice::ReadOnly));
  QVERIFY(icon.output == driveIcon.readAll().toStdString());

  // The drive still presents a data disk, with the new mode; plugged in again it takes the new
  // pass phrase and refuses the factory one.
  {
    cObjectArray drives;
    QVERIFY(cAZRODevice::Enumerate(&drives));
    QCOMPARE(dynamic_cast<cAZRODevice*>(drives.GetAt(0))->mDiskKind, kDiskKindData);
  }
  QCOMPARE(*drive->driveServices->State().Get(azro::emulator::kModeStateKey), std::vector<std::uint8_t>{1});
  drive->drive->Replug();
  QVERIFY(!PreparingLogin().loggedIn);
  QVERIFY(PreparingLogin(newPassPhrase.toLatin1().constData()).loggedIn);
}

void FormatWorkerTest::passPhraseReachesTheDriveAsTyped_data() {
  QTest::addColumn<QString>("passPhrase");
  QTest::addColumn<bool>("set");
  QTest::addColumn<QByteArray>("marked");  // the question marks it would once have become

  const QString latin1 = QString::fromUtf8("Crème-Brûlée-Straße-ÿ123");
  QTest::newRow("Latin-1 letters") << latin1 << true << QByteArray("Cr?me-Br?l?e-Stra?e-?123");
  QTest::newRow("Cyrillic") << QString::fromUtf8("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ") << false << QByteArray(24, '?');
}

void FormatWorkerTest::passPhraseReachesTheDriveAsTyped() {
  QFETCH(QString, passPhrase);
  QFETCH(bool, set);
  QFETCH(QByteArray, marked);

  azro::testing::TempDirectory folder;
  auto drive = makeDrive(folder);
  // The data disk never shows: the worker stops once the drive has its pass phrase and is unlocked.
  *diskHidden = true;
  AZROcryptDevice* session = preparedSession(1);
  QVERIFY(session);
  session->passPhrase = passPhrase;
  EventLog log;
  session->startFormat(&log);
  waitForTheEnd(log);
  // Text the drive cannot store fails the format before anything is sent.
  QCOMPARE(log.failureTexts, QStringList{set ? QStringLiteral("The drive could not be unlocked.") : QString()});
  QCOMPARE(log.valuesOf(AZROeventStep).size(), set ? 3 : 1);
  cleanDeviceList();

  drive->drive->Replug();
  QCOMPARE(PreparingLogin().loggedIn, !set);
  QVERIFY(!PreparingLogin(marked.constData()).loggedIn);
  if (set) QVERIFY(PreparingLogin(passPhrase.toLatin1().constData()).loggedIn);
  QCOMPARE(*drive->driveServices->State().Get(azro::emulator::kModeStateKey),
           std::vector<std::uint8_t>{std::uint8_t(set ? 1 : 0)});
}

enum class Failure {
  ModeRefused,
  PassPhraseRefused,
  NoDisk,
  PartitioningFails,
  FormattingFails,
  FormattingHangs,
  EjectedThenPartitioningFails,
  EjectedWhileIconCopied
};

void FormatWorkerTest::failures_data() {
  QTest::addColumn<int>("failure");
  QTest::addColumn<int>("lastStep");  // the last step event before the failure
  QTest::addColumn<QString>("text");
  QTest::addColumn<quint64>("slept");  // on the test clock
  const QString unlocked = QStringLiteral("The drive could not be unlocked.");
  const QString launched = QStringLiteral("The formatting task could not be launched properly.");
  const QString ejected = QStringLiteral("The AZRO drive was ejected during formatting.");
  const quint64 series = quint64(formatAttempts) * formatRetryPauseMs;
  QTest::newRow("mode refused") << int(Failure::ModeRefused) << int(AZROstepSetup) << QString() << quint64(0);
  QTest::newRow("pass phrase refused") << int(Failure::PassPhraseRefused) << int(AZROstepSetup) << QString()
                                       << quint64(0);
  QTest::newRow("no disk within the wait") << int(Failure::NoDisk) << int(AZROstepWaitDisk) << unlocked << quint64(0);
  QTest::newRow("partitioning fails 20 times")
      << int(Failure::PartitioningFails) << int(AZROstepFormat) << launched << series;
  QTest::newRow("formatting fails 20 times")
      << int(Failure::FormattingFails) << int(AZROstepFormat) << launched << series;
  // Each time ended at its limit: a failed attempt like any other.
  QTest::newRow("formatting hangs 20 times")
      << int(Failure::FormattingHangs) << int(AZROstepFormat) << launched << series;
  // A disk ejected while partitioning: formatting it then fails, and that text wins.
  QTest::newRow("ejected, then a later failure")
      << int(Failure::EjectedThenPartitioningFails) << int(AZROstepFormat) << launched << series;
  // The icon is not needed for success, but the ejection still fails the format.
  QTest::newRow("ejected while the icon is copied")
      << int(Failure::EjectedWhileIconCopied) << int(AZROstepFormat) << ejected << series;
}

void FormatWorkerTest::failures() {
  QFETCH(int, failure);
  QFETCH(int, lastStep);
  QFETCH(QString, text);
  QFETCH(quint64, slept);

  azro::testing::TempDirectory folder;
  auto drive = makeDrive(folder);
  AZROcryptDevice* session = preparedSession(0);
  QVERIFY(session);
  ToolFailures tools;
  auto& faults = drive->firmware->Session().Faults();
  const auto hide = [this, &drive] {
    *diskHidden = true;
    drive->host.NotifyChange();
  };
  switch (Failure(failure)) {
    case Failure::ModeRefused:
      faults.modeReplyValue = 1;  // Triple DES reported when DES was asked for
      break;
    case Failure::PassPhraseRefused: faults.echoFault = azro::emulator::EchoFault::WrongByte; break;
    case Failure::NoDisk: *diskHidden = true; break;
    case Failure::PartitioningFails: tools.failFirst["sfdisk"] = formatAttempts; break;
    case Failure::FormattingFails: tools.failFirst["mkfs.fat"] = formatAttempts; break;
    case Failure::FormattingHangs: tools.hangFirst["mkfs.fat"] = formatAttempts; break;
    case Failure::EjectedThenPartitioningFails: tools.onFirstCall["sfdisk"] = hide; break;
    case Failure::EjectedWhileIconCopied:
      tools.onFirstCall["mcopy"] = hide;
      tools.failFirst["mcopy"] = 1;
      break;
  }

  EventLog log;
  drive->clock.sleeps = 0;
  const std::uint32_t started = drive->clock.now;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.failureTexts, QStringList{text});
  if (Failure(failure) == Failure::NoDisk) QVERIFY(drive->clock.now - started >= diskAppearWaitMs);
  QList<qint64> steps;
  for (qint64 step = AZROstepSetup; step <= lastStep; ++step) steps.append(step);
  QCOMPARE(log.valuesOf(AZROeventStep), steps);
  QCOMPARE(log.entries.last().first, int(AZROeventFormatFailed));
  QCOMPARE(quint64(drive->clock.sleeps.load()), slept);
  if (Failure(failure) == Failure::PartitioningFails) QCOMPARE(tools.calls["sfdisk"], formatAttempts);
  if (Failure(failure) == Failure::FormattingFails || Failure(failure) == Failure::FormattingHangs)
    QCOMPARE(tools.calls["mkfs.fat"], formatAttempts);
}

void FormatWorkerTest::toolsSucceedingAtTheLastAttempt_data() {
  QTest::addColumn<QString>("tool");
  QTest::newRow("partitioning") << QStringLiteral("sfdisk");
  QTest::newRow("formatting") << QStringLiteral("mkfs.fat");
  QTest::newRow("icon") << QStringLiteral("mcopy");
}

void FormatWorkerTest::toolsSucceedingAtTheLastAttempt() {
  QFETCH(QString, tool);
  azro::testing::TempDirectory folder;
  auto drive = makeDrive(folder);
  AZROcryptDevice* session = preparedSession(0);
  QVERIFY(session);
  ToolFailures tools;
  tools.failFirst[tool.toStdString()] = formatAttempts - 1;

  EventLog log;
  drive->clock.sleeps = 0;
  session->startFormat(&log);
  waitForTheEnd(log);
  QCOMPARE(log.entries.last(), Entry(AZROeventDone, 0));
  QCOMPARE(tools.calls[tool.toStdString()], formatAttempts);
  QCOMPARE(quint64(drive->clock.sleeps.load()), quint64(formatAttempts - 1) * formatRetryPauseMs);
}

QTEST_MAIN(FormatWorkerTest)
#include "format_worker_test.moc"
