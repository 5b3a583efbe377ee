// The system's disk service for the application's tests: a bus of the test's own, which this process
// takes as its system bus, and on it a stand-in for udisks2 (udisks2_template.py, python3-dbusmock)
// whose calls the test reads back and whose failures it chooses.
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Children get the environment without the test bed's preload library: they are not the tool.
inline QProcessEnvironment childEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("LD_PRELOAD"));
  environment.remove(QStringLiteral("UMOCKDEV_DIR"));
  return environment;
}

// Stopped with its owner; must start before this process first uses its system bus.
class PrivateSystemBus {
 public:
  PrivateSystemBus() {
    daemon.setProcessEnvironment(childEnvironment());
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:dir=") + folder.path()});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) return;
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
  }
  ~PrivateSystemBus() {
    daemon.terminate();
    daemon.waitForFinished();
  }
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  bool isUp() const { return !address.isEmpty(); }

 private:
  QTemporaryDir folder;
  QProcess daemon;
  QString address;
};

class UDisksMock {
 public:
  static inline const QString name = QStringLiteral("org.freedesktop.UDisks2");

  // Whole disks by name (e.g. "sdb"); volumes are mounted in folders below mountRoot.
  UDisksMock(const QStringList& disks, const QString& mountRoot) {
    const QString parameters = QStringLiteral("{\"disks\": [\"%1\"], \"mount_root\": \"%2\"}")
                                   .arg(disks.join(QStringLiteral("\", \"")), mountRoot);
    mock.setProcessEnvironment(childEnvironment());
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock.setStandardOutputFile(QProcess::nullDevice());
    mock.start(QStringLiteral(AZRO_DEBIAN_PYTHON),
               {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                QStringLiteral(AZRO_UDISKS2_TEMPLATE), QStringLiteral("--parameters"), parameters});
  }
  ~UDisksMock() {
    mock.terminate();
    mock.waitForFinished();
    // The next stand-in must not meet this one's name.
    for (int i = 0; i < 100 && registered(); ++i) QTest::qWait(50);
  }
  UDisksMock(const UDisksMock&) = delete;
  UDisksMock& operator=(const UDisksMock&) = delete;

  // Waits until it serves.
  bool isReady() {
    for (int i = 0; i < 400 && !registered(); ++i) {
      if (mock.state() == QProcess::NotRunning) return false;
      QTest::qWait(25);
    }
    return registered();
  }

  QStringList callLog() const {
    const QDBusReply<QStringList> reply = control(QStringLiteral("CallLog"), {});
    return reply.isValid() ? reply.value() : QStringList{QStringLiteral("(no call log)")};
  }
  // The next call of the method on the named block device fails with that error.
  void failNext(const QString& method, const QString& device, const QString& error, const QString& message) const {
    control(QStringLiteral("FailNext"), {method, device, error, message});
  }
  void removeDisk(const QString& disk) const { control(QStringLiteral("RemoveDisk"), {disk}); }
  void mountElsewhere(const QString& partition, const QString& where) const {
    control(QStringLiteral("MountElsewhere"), {partition, where});
  }
  // A volume labelled AZRO, mounted by someone else in mountRoot/AZRO, on the disk's first partition
  // (e.g. "sdb1") or on the whole disk ("sdb").
  void mountedVolume(const QString& device) const { control(QStringLiteral("MountedVolume"), {device}); }
  // Its file system in use: it cannot be unmounted.
  void holdBusy(const QString& device) const { control(QStringLiteral("HoldBusy"), {device}); }
  // The next call of the method on the partition finds its object gone; it is back after that time.
  void vanishNext(const QString& method, const QString& partition, uint milliseconds) const {
    control(QStringLiteral("VanishNext"), {method, partition, milliseconds});
  }
  // The disk stays, without its medium.
  void removeMedium(const QString& disk) const { control(QStringLiteral("RemoveMedium"), {disk}); }

 private:
  static bool registered() { return QDBusConnection::systemBus().interface()->isServiceRegistered(name); }

  static QDBusMessage control(const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(name, QStringLiteral("/org/freedesktop/UDisks2"),
                                                          QStringLiteral("org.freedesktop.DBus.Mock"), method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message);
  }

  QProcess mock;
};
