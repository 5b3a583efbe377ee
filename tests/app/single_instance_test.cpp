// One instance per application id: a second one is refused while the first lives, and the lock
// of an instance that died is taken over.
#include "app/application.h"
#include "app/single_instance_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString id = QString::fromLatin1(azroApplicationId);
constexpr int probeFoundInstance = 3;

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondInstanceIsRefused();
  void otherIdsAreOtherApplications();
  void lockIsFreedWhenTheInstanceEnds();
  void lockOfADeadInstanceIsTakenOver();
  void askingAgainKeepsTheRegistration();
  void folderWithoutLocksDoesNotStopTheTool();
  void runtimeFolderIsPerUser();
  void secondProgramIsToldAnInstanceRuns();
};

void SingleInstanceTest::secondInstanceIsRefused() {
  QTemporaryDir dir;
  SingleInstanceLock first(dir.path(), id);
  SingleInstanceLock second(dir.path(), id);
  QVERIFY(first.acquire());
  QVERIFY(!second.acquire());
  QVERIFY(QFile::exists(QDir(dir.path()).filePath(id + ".lock")));
}

void SingleInstanceTest::otherIdsAreOtherApplications() {
  QTemporaryDir dir;
  SingleInstanceLock first(dir.path(), id);
  SingleInstanceLock other(dir.path(), QStringLiteral("SomeOtherApplication"));
  QVERIFY(first.acquire());
  QVERIFY(other.acquire());
}

void SingleInstanceTest::lockIsFreedWhenTheInstanceEnds() {
  QTemporaryDir dir;
  {
    SingleInstanceLock first(dir.path(), id);
    QVERIFY(first.acquire());
  }
  SingleInstanceLock next(dir.path(), id);
  QVERIFY(next.acquire());
}

void SingleInstanceTest::lockOfADeadInstanceIsTakenOver() {
  // A process that has ended leaves its number in a lock file, as a crashed instance would.
  QProcess ended;
  ended.start(QStringLiteral("/bin/true"));
  QVERIFY(ended.waitForStarted(5000));
  const qint64 deadPid = ended.processId();
  QVERIFY(ended.waitForFinished(5000));

  QTemporaryDir dir;
  QFile stale(QDir(dir.path()).filePath(id + ".lock"));
  QVERIFY(stale.open(QIODevice::WriteOnly));
  stale.write(QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
              QSysInfo::machineHostName().toUtf8() + "\n");
  stale.close();

  SingleInstanceLock instance(dir.path(), id);
  QVERIFY(instance.acquire());
  SingleInstanceLock second(dir.path(), id);
  QVERIFY(!second.acquire());
}

void SingleInstanceTest::askingAgainKeepsTheRegistration() {
  QTemporaryDir dir;
  SingleInstanceLock instance(dir.path(), id);
  QVERIFY(instance.acquire());
  QVERIFY(instance.acquire());
}

void SingleInstanceTest::folderWithoutLocksDoesNotStopTheTool() {
  QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^single-instance lock unavailable:"));
  SingleInstanceLock instance(QStringLiteral("/proc/no-such-folder"), id);
  QVERIFY(instance.acquire());
}

void SingleInstanceTest::runtimeFolderIsPerUser() {
  // The tests run with a runtime folder of their own.
  QCOMPARE(SingleInstanceLock::userRuntimeDirectory(), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
}

void SingleInstanceTest::secondProgramIsToldAnInstanceRuns() {
  auto* app = qobject_cast<QMacAzroApplication*>(QCoreApplication::instance());
  QVERIFY(app);
  QVERIFY(!app->isRunning());  // this process registers

  QProcess second;
  second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe-instance")});
  QVERIFY(second.waitForFinished(10000));
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), probeFoundInstance);
  QCOMPARE(second.readAllStandardOutput(), QByteArray());
}

int main(int argc, char** argv) {
  // Started again by the test as a second program: tells by its status whether an instance runs.
  if (argc > 1 && qstrcmp(argv[1], "--probe-instance") == 0) {
    QMacAzroApplication app(id, argc, argv);
    return app.isRunning() ? probeFoundInstance : 0;
  }
  // A runtime folder of this run's own (the probe inherits it), so that other runs of this test at the same
  // time, which register the same application id, do not count as an instance.
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QMacAzroApplication app(id, argc, argv);
  SingleInstanceTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "single_instance_test.moc"
