// The way back from a failed formatting, end to end against the software-drive daemon. The assistant
// gives the drive its mode and pass phrase before it formats, so a formatting that fails leaves the
// drive initialised without a volume. Plugged in again, the drive opens with the pass phrase chosen;
// the management tool's reset, keeping the users or removing them, returns it to the factory state;
// the tool started again runs the assistant, and the drive ends with its volume and the new pass
// phrase. The fatal path is taken once per process: one case per process.
#include "app/application.h"
#include "app/azro_crypt_user.h"
#include "app/device_list.h"
#include "app/format_worker.h"
#include "data_disk_checks.h"
#include "emulator/core/state_store.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "software_drive.h"
#include "tool_failures.h"
#include "tool_over_daemon.h"
#include "tool_walk.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString failedRunPassPhrase = QStringLiteral("Saffron-Beacon-Tundra-48");
const QString newPassPhrase = QStringLiteral("Juniper-Copper-Harbor-73");

QStringList alertTexts(const ScriptedPlatform& platform) {
  QStringList texts;
  for (const AlertSpec& alert : platform.alerts) texts << alert.text + alert.informativeText;
  return texts;
}

// In the management tool, the drive reset after the question is answered Yes.
void resetTheDrive(DialogSequence& sequence, ScriptedPlatform& platform, bool removeUsers) {
  sequence.then<AZROCryptTool>([&platform, removeUsers](AZROCryptTool& manager) {
    QTRY_VERIFY(manager.UsersToolButton->isChecked());
    QCOMPARE(namesOf(*manager.usersList), QStringList{firstUser});
    QTest::mouseClick(manager.AdvancedToolButton, Qt::LeftButton);
    if (removeUsers) QTest::mouseClick(manager.AlsoRemoveFPCheckBox, Qt::LeftButton);
    platform.answers = {1};
    QTest::mouseClick(manager.ResetTheAZROPushButton, Qt::LeftButton);
    QVERIFY(!manager.isVisible());
    QCOMPARE(manager.result(), DriveReset);
  });
}

}  // namespace

class FormatRecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void resetThenInitialiseAgain_data();
  void resetThenInitialiseAgain();
};

void FormatRecoveryTest::resetThenInitialiseAgain_data() {
  QTest::addColumn<QString>("failingTool");  // each of its attempts fails in the first run
  QTest::addColumn<bool>("removeUsers");
  // Formatting failing leaves a partition behind, partitioning failing a blank disk.
  QTest::newRow("formattingFailsUsersKept") << QStringLiteral("mkfs.fat") << false;
  QTest::newRow("partitioningFailsUsersRemoved") << QStringLiteral("sfdisk") << true;
}

void FormatRecoveryTest::resetThenInitialiseAgain() {
  QFETCH(QString, failingTool);
  QFETCH(bool, removeUsers);
  ToolOverDaemon tool;
  QVERIFY(!tool.directory.Path().empty());
  ScriptedPlatform& platform = tool.platform;

  tool.plugIn();
  {
    ToolFailures failures;
    failures.failFirst[failingTool.toStdString()] = formatAttempts;
    DialogSequence sequence;
    AssistantRun failing;
    failing.formattingFails = true;
    walkTheAssistant(sequence, platform, failedRunPassPhrase, noPicture, failing);
    QVERIFY(tool.runsThrough(sequence));
    QCOMPARE(sequence.shown, QStringList{"AZROInstallWizard"});
  }
  QCOMPARE(platform.alerts.size(), 1);
  QCOMPARE(platform.alerts.first().icon, AlertCritical);
  QCOMPARE(platform.alerts.first().text, QStringLiteral("Disk initialization failed. "));
  QCOMPARE(platform.alerts.first().informativeText,
           QStringLiteral("The formatting task could not be launched properly. Please quit this application, "
                          "unplug and replug the Velmo AZRO drive. "));
  QCOMPARE(platform.exitStatuses, QList<int>{communicationFailureExitStatus});
  platform.alerts.clear();
  platform.exitStatuses.clear();
  tool.unplug();

  // Plugged in again, the drive opens with the pass phrase of the failed run and is reset.
  tool.plugIn();
  {
    DialogSequence sequence;
    logIn(sequence, failedRunPassPhrase, noPicture);
    resetTheDrive(sequence, platform, removeUsers);
    QVERIFY(tool.runsOnce(sequence));
    QCOMPARE(sequence.shown, (QStringList{"PassAuthentication", "AZROCryptTool"}));
  }
  QCOMPARE(alertTexts(platform),
           (QStringList{QStringLiteral("Are you sure you want to reset the AZRO? This can not be cancelled. "),
                        QStringLiteral("Your AZRO drive has been reset. This application will now quit. You will be "
                                       "prompted for new settings the next time you launch it. ")}));
  platform.alerts.clear();

  // Started again, as the alert says, without a replug: the assistant, the kept users listed.
  AssistantRun again;
  if (removeUsers) {
    again.added = secondUser;
    again.addedFingers = secondUserFingers;
  } else {
    again.listed = QStringList{firstUser};
    again.added.clear();
  }
  {
    DialogSequence sequence;
    walkTheAssistant(sequence, platform, newPassPhrase, noPicture, again);
    QVERIFY(tool.runsOnce(sequence));
    QCOMPARE(sequence.shown, QStringList{"AZROInstallWizard"});
  }
  QVERIFY(platform.alerts.isEmpty());
  checkAzroVolume(tool.dataImage());
  QVERIFY(!QTest::currentTestFailed());
  tool.unplug();
  {
    // The reset left DES: Triple DES comes from the second run.
    azro::emulator::StateStore memory(tool.stateFile());
    QCOMPARE(*memory.Get(azro::emulator::kModeStateKey), std::vector<std::uint8_t>{1});
  }

  // Plugged in again: the new pass phrase opens it, the one of the failed run no longer does.
  tool.plugIn();
  QVERIFY(!PreparingLogin(failedRunPassPhrase.toLatin1().constData()).loggedIn);
  AZROcryptDevice* session = driveSession(newPassPhrase.toLatin1().constData());
  QVERIFY(session);
  const auto users = session->users();
  QCOMPARE(users.size(), 1);
  QCOMPARE(users.first()->getName(), removeUsers ? secondUser : firstUser);
  QCOMPARE(users.first()->getFingers().keys(), removeUsers ? secondUserFingers : firstUserFingers);
  cleanDeviceList();
  tool.unplug();
}

int main(int argc, char** argv) {
  // Registers the tool's instance: in a runtime folder of this run's own, apart from other tests.
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
  FormatRecoveryTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "format_recovery_e2e_test.moc"
