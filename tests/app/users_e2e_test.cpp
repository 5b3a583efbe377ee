// End to end against the software-drive daemon, through the users list as a person works it: a
// user is created with two enrolled fingers, edited and removed, and the drive remembers each
// step across an unplug and replug. The daemon's user swipes at once, a first attempt too fast.
#include "app/azro_crypt_device.h"
#include "app/device_list.h"
#include "app/forms/useredition.h"
#include "app/forms/userinfopage.h"
#include "app/style.h"
#include "daemon_process.h"
#include "software_drive.h"
#include "temp_directory.h"
#include "users_list_driver.h"

#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>
#include <memory>

namespace {

using azro::testing::DaemonProcess;
using azro::testing::TempDirectory;

// The one session of the drive, its finger records read, shown in a users list.
struct ListedDrive {
  ListedDrive() {
    session = driveSession();
    if (!session) return;
    list.setAZRODevice(session);
    list.show();
  }
  ~ListedDrive() { cleanDeviceList(); }

  AZROcryptDevice* session = nullptr;
  UsersList list;
};

}  // namespace

class UsersEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void createEditRemove();

 private:
  // Plugs the drive in: the daemon serves it from the state file.
  void plugIn();
  void unplug();

  TempDirectory directory;
  std::string registry;
  std::unique_ptr<DaemonProcess> daemon;
  std::unique_ptr<TestClock> clock;
  std::unique_ptr<ScriptedPlatform> platform;
};

void UsersEndToEndTest::initTestCase() {
  QVERIFY(!directory.Path().empty());
  QApplication::setStyle(new qmacazrostyle);
  registry = directory.File("registry");
  ::setenv("AZRO_DRIVE_REGISTRY", registry.c_str(), 1);
  // The library's pauses pass at once; the daemon keeps its own time.
  clock = std::make_unique<TestClock>();
  platform = std::make_unique<ScriptedPlatform>();
}

void UsersEndToEndTest::cleanupTestCase() {
  platform.reset();
  clock.reset();
  ::unsetenv("AZRO_DRIVE_REGISTRY");
}

void UsersEndToEndTest::plugIn() {
  daemon = std::make_unique<DaemonProcess>(
      AZRO_DRIVE_EMULATOR,
      std::vector<std::string>{"--registry", registry, "--socket-dir", directory.Path(), "--drive", "users", "--state",
                               directory.File("drive.state"), "--data-image", directory.File("data.img"),
                               "--swipe-pace-ms", "0", "--swipe-statuses", "28,33,32,0"});
  QCOMPARE(daemon->FirstLine(), std::string("ready\n"));
}

void UsersEndToEndTest::unplug() {
  QCOMPARE(daemon->Stop(), 0);
  daemon.reset();
}

void UsersEndToEndTest::createEditRemove() {
  plugIn();
  {
    ListedDrive drive;
    QVERIFY(drive.session);
    QVERIFY(namesOf(drive.list).isEmpty());
    addUserThroughAssistant(drive.list, *platform, QStringLiteral("Dora"), std::nullopt, {3, 8}, true);
    QCOMPARE(namesOf(drive.list), QStringList{"Dora"});
  }
  unplug();
  plugIn();
  {
    ListedDrive drive;
    QVERIFY(drive.session);
    QCOMPARE(namesOf(drive.list), QStringList{"Dora"});
    // Two records, the same but for their finger.
    const QList<FingerRecord> records = drive.session->fingerList().values();
    QCOMPARE(records.size(), 2);
    QList<int> fingers;
    std::vector<std::uint8_t> common;
    for (const FingerRecord& record : records) {
      fingers.append(record.fingerIndex());
      std::vector<std::uint8_t> bytes(record.stored().begin(), record.stored().end());
      bytes[1] = 0;
      if (common.empty()) common = bytes;
      QVERIFY(bytes == common);
    }
    std::sort(fingers.begin(), fingers.end());
    QCOMPARE(fingers, (QList<int>{3, 8}));
    QCOMPARE(records.first().rights(), 1);

    driveNextDialog<UserEdition>([](UserEdition& dialog) {
      QLineEdit* field = dialog.infoPage->nameLineEdit;
      field->selectAll();
      QTest::keyClicks(field, QStringLiteral("Dora Lind"));
      QTest::mouseClick(dialog.infoPage->ROradioButton, Qt::LeftButton);
      QTest::mouseClick(dialog.OKPushButton, Qt::LeftButton);
    });
    doubleClickRow(drive.list, QStringLiteral("Dora"));
    QCOMPARE(namesOf(drive.list), QStringList{"Dora Lind"});
  }
  unplug();
  plugIn();
  {
    ListedDrive drive;
    QVERIFY(drive.session);
    QCOMPARE(namesOf(drive.list), QStringList{"Dora Lind"});
    for (const FingerRecord& record : drive.session->fingerList()) QCOMPARE(record.rights(), 0);
    removeListedUser(drive.list, *platform, QStringLiteral("Dora Lind"));
    QVERIFY(namesOf(drive.list).isEmpty());
  }
  unplug();
  plugIn();
  {
    ListedDrive drive;
    QVERIFY(drive.session);
    QVERIFY(drive.session->fingerList().isEmpty());
  }
  unplug();
  QCOMPARE(platform->alerts.size(), 1);  // the removal's question
}

QTEST_MAIN(UsersEndToEndTest)
#include "users_e2e_test.moc"
