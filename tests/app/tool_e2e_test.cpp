// The whole tool end to end against the software-drive daemon, its data disk an image file: a
// drive in factory state initialised through all nine pages of the assistant, then, plugged in
// again, opened in a second run with the new pass phrase, a second user added, the first removed
// and the drive unlocked.
#include "app/application.h"
#include "app/azro_crypt_user.h"
#include "app/device_list.h"
#include "data_disk_checks.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "software_drive.h"
#include "emulator/core/state_store.h"
#include "tool_over_daemon.h"
#include "tool_walk.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString chosenPassPhrase = QStringLiteral("Saffron-Beacon-Tundra-48");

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
  std::unique_ptr<ToolOverDaemon> tool;
};

void ToolEndToEndTest::initTestCase() {
  tool = std::make_unique<ToolOverDaemon>();
  QVERIFY(!tool->directory.Path().empty());
}

void ToolEndToEndTest::cleanupTestCase() { tool.reset(); }

void ToolEndToEndTest::initialiseThenManage() {
  tool->plugIn();
  {
    DialogSequence sequence;
    walkTheAssistant(sequence, tool->platform, chosenPassPhrase, noPicture);
    QVERIFY(tool->runsOnce(sequence));
    QCOMPARE(sequence.shown, QStringList{"AZROInstallWizard"});
  }
  // Unlocked, its disk holds one FAT32 partition labelled AZRO, with the drive icon in its root.
  QVERIFY(presentsItsDataDisk());
  checkAzroVolume(tool->dataImage());
  QVERIFY(!QTest::currentTestFailed());
  tool->unplug();
  {
    azro::emulator::StateStore memory(tool->stateFile());
    QCOMPARE(*memory.Get(azro::emulator::kModeStateKey), std::vector<std::uint8_t>{1});
  }

  tool->plugIn();
  QVERIFY(!PreparingLogin().loggedIn);
  {
    DialogSequence sequence;
    walkTheManagementTool(sequence, tool->platform, chosenPassPhrase, noPicture);
    QVERIFY(tool->runsOnce(sequence));
    QCOMPARE(sequence.shown, (QStringList{"PassAuthentication", "AZROCryptTool"}));
  }
  QVERIFY(presentsItsDataDisk());
  tool->unplug();

  // Plugged in again: the second user alone, read only, with his two fingers.
  tool->plugIn();
  AZROcryptDevice* session = driveSession(chosenPassPhrase.toLatin1().constData());
  QVERIFY(session);
  const auto users = session->users();
  QCOMPARE(users.size(), 1);
  const AZROcryptUser* user = users.first();
  QCOMPARE(user->getName(), secondUser);
  QCOMPARE(user->rights, 0);
  QCOMPARE(user->getFingers().keys(), secondUserFingers);
  cleanDeviceList();
  tool->unplug();
  // The removal's question, and nothing else.
  QCOMPARE(tool->platform.alerts.size(), 1);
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
