#include "app/udisks_disk_tools.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QFile>

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString rootObject = QStringLiteral("/org/freedesktop/UDisks2");
const QString objectManagerInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString managerObject = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString tableInterface = QStringLiteral("org.freedesktop.UDisks2.PartitionTable");
const QString partitionInterface = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The partition starts where partitioning tools start it today, aligned to 1 MiB; size 0 takes the
// rest of the disk. Type 0x0c: FAT32 with LBA addressing.
constexpr qulonglong partitionOffset = 1024 * 1024;
constexpr qulonglong restOfTheDisk = 0;
const QString fat32Lba = QStringLiteral("0x0c");

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes)
    if (name.startsWith(QLatin1String(prefix))) return true;
  return false;
}

QStringList byteStrings(const QDBusArgument& argument) {
  QStringList texts;
  argument.beginArray();
  while (!argument.atEnd()) {
    QByteArray bytes;
    argument >> bytes;
    // udisks2 ends each path with a NUL.
    while (bytes.endsWith('\0')) bytes.chop(1);
    texts.append(QFile::decodeName(bytes));
  }
  argument.endArray();
  return texts;
}

}  // namespace

DiskStepResult UDisksDiskTools::failure(const QDBusMessage& reply) const {
  const QString name = reply.errorName();
  qDebug().noquote() << QStringLiteral("udisks2: %1: %2").arg(name, reply.errorMessage());
  // Asking again will not help: the user was refused or dismissed the authentication, or the service
  // is not there.
  if (startsWithAny(name, {"org.freedesktop.UDisks2.Error.NotAuthorized", "org.freedesktop.DBus.Error.AccessDenied"}))
    return {DiskStepResult::Refused, reply.errorMessage()};
  if (startsWithAny(name, {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NoServer",
                           "org.freedesktop.DBus.Error.Disconnected", "org.freedesktop.DBus.Error.NameHasNoOwner"}))
    return {DiskStepResult::Refused, tr("The system's disk service (udisks2) cannot be reached.")};
  // Any other error's name says nothing of the disk: an object may be away for a moment while the
  // kernel reads a new table, and a disk without its medium answers that it lacks an interface.
  if (diskGone()) return gone();
  return {DiskStepResult::Failed, reply.errorMessage()};
}

bool UDisksDiskTools::diskGone() const {
  // A lookup that fails proves nothing: the next attempt asks again.
  const QDBusMessage resolved = resolve();
  if (resolved.type() != QDBusMessage::ReplyMessage) return false;
  const auto objects = qdbus_cast<QList<QDBusObjectPath>>(resolved.arguments().value(0));
  if (objects.isEmpty()) return true;
  // udisks2 keeps the node of a disk whose medium is gone, with size 0.
  const QDBusMessage size = send(objects.first().path(), propertiesInterface, QStringLiteral("Get"),
                                 {blockInterface, QStringLiteral("Size")});
  return size.type() == QDBusMessage::ReplyMessage &&
         qdbus_cast<QDBusVariant>(size.arguments().value(0)).variant().toULongLong() == 0;
}

DiskStepResult UDisksDiskTools::gone() const {
  return {DiskStepResult::Refused, tr("The disk %1 is gone.").arg(devicePath)};
}

QDBusMessage UDisksDiskTools::send(const QString& object, const QString& interface, const QString& method,
                                   const QList<QVariant>& arguments, int timeoutMs) const {
  QDBusMessage message = QDBusMessage::createMethodCall(service, object, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::systemBus().call(message, QDBus::Block, timeoutMs);
}

UDisksDiskTools::Answer UDisksDiskTools::call(const QString& object, const QString& interface, const QString& method,
                                              const QList<QVariant>& arguments, int timeoutMs) const {
  const QDBusMessage reply = send(object, interface, method, arguments, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return {{}, failure(reply)};
  return {reply.arguments(), std::nullopt};
}

UDisksDiskTools::Answer UDisksDiskTools::property(const QString& object, const QString& interface,
                                                  const QString& name) const {
  Answer answer = call(object, propertiesInterface, QStringLiteral("Get"), {interface, name});
  if (!answer.failure && !answer.values.isEmpty())
    answer.values = {answer.values.first().value<QDBusVariant>().variant()};
  return answer;
}

QDBusMessage UDisksDiskTools::resolve() const {
  const QVariantMap device{{QStringLiteral("path"), devicePath}};
  return send(managerObject, managerInterface, QStringLiteral("ResolveDevice"), {device, QVariantMap()});
}

UDisksDiskTools::Answer UDisksDiskTools::disk() const {
  const QDBusMessage reply = resolve();
  if (reply.type() != QDBusMessage::ReplyMessage) return {{}, failure(reply)};
  const auto objects = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0));
  if (objects.isEmpty()) return {{}, gone()};
  return {{objects.first().path()}, std::nullopt};
}

UDisksDiskTools::Answer UDisksDiskTools::firstPartition() const {
  const Answer whole = disk();
  if (whole.failure) return whole;
  const Answer listed = property(whole.values.first().toString(), tableInterface, QStringLiteral("Partitions"));
  if (listed.failure) return listed;
  const auto partitions = qdbus_cast<QList<QDBusObjectPath>>(listed.values.value(0));
  for (const QDBusObjectPath& partition : partitions) {
    const Answer number = property(partition.path(), partitionInterface, QStringLiteral("Number"));
    if (number.failure) return number;
    if (number.values.value(0).toUInt() == 1) return {{partition.path()}, std::nullopt};
  }
  // Partitioning has not happened, or did not last: another attempt may find it.
  return {{}, DiskStepResult{DiskStepResult::Failed, tr("The disk %1 has no first partition.").arg(devicePath)}};
}

QStringList UDisksDiskTools::mountPoints(const QString& partition) const {
  const Answer mounted = property(partition, filesystemInterface, QStringLiteral("MountPoints"));
  if (mounted.failure || mounted.values.isEmpty()) return {};
  return byteStrings(mounted.values.first().value<QDBusArgument>());
}

std::optional<DiskStepResult> UDisksDiskTools::unmountAll(const QString& disk) const {
  const Answer managed = call(rootObject, objectManagerInterface, QStringLiteral("GetManagedObjects"), {});
  if (managed.failure) return managed.failure;
  QList<QPair<QString, QString>> mounted;  // object, its first mount point
  const QDBusArgument objects = managed.values.value(0).value<QDBusArgument>();
  objects.beginMap();
  while (!objects.atEnd()) {
    QDBusObjectPath object;
    QMap<QString, QVariantMap> interfaces;
    objects.beginMapEntry();
    objects >> object >> interfaces;
    objects.endMapEntry();
    const QVariant table = interfaces.value(partitionInterface).value(QStringLiteral("Table"));
    if (object.path() != disk && qdbus_cast<QDBusObjectPath>(table).path() != disk) continue;
    if (!interfaces.contains(filesystemInterface)) continue;
    const QStringList points =
        byteStrings(interfaces.value(filesystemInterface).value(QStringLiteral("MountPoints")).value<QDBusArgument>());
    if (!points.isEmpty()) mounted.append({object.path(), points.first()});
  }
  objects.endMap();

  for (const auto& [object, mountPoint] : mounted) {
    const Answer unmounted =
        call(object, filesystemInterface, QStringLiteral("Unmount"), {QVariantMap()}, udisksActionTimeoutMs);
    // Refused (not authorised, the disk or the service gone) as any call; otherwise the volume is held.
    if (unmounted.failure && unmounted.failure->outcome == DiskStepResult::Failed)
      return DiskStepResult{DiskStepResult::Refused,
                            tr("The volume mounted at %1 could not be unmounted; it may be in use.").arg(mountPoint)};
    if (unmounted.failure) return unmounted.failure;
  }
  return std::nullopt;
}

DiskStepResult UDisksDiskTools::createPartition() {
  const Answer whole = disk();
  if (whole.failure) return *whole.failure;
  const QString object = whole.values.first().toString();
  // A new table cannot be written under a mounted volume (the desktop may have mounted the drive's):
  // udisks2 wipes the old one and then waits in vain for the kernel to take the new one.
  if (const std::optional<DiskStepResult> refused = unmountAll(object)) return *refused;
  Answer done = call(object, blockInterface, QStringLiteral("Format"), {QStringLiteral("dos"), QVariantMap()},
                     udisksActionTimeoutMs);
  if (done.failure) return *done.failure;
  done = call(object, tableInterface, QStringLiteral("CreatePartition"),
              {partitionOffset, restOfTheDisk, fat32Lba, QString(), QVariantMap()}, udisksActionTimeoutMs);
  return done.failure ? *done.failure : DiskStepResult{DiskStepResult::Done, QString()};
}

DiskStepResult UDisksDiskTools::formatPartition(const QString& label) {
  const Answer partition = firstPartition();
  if (partition.failure) return *partition.failure;
  const QVariantMap options{{QStringLiteral("label"), label}};
  const Answer done = call(partition.values.first().toString(), blockInterface, QStringLiteral("Format"),
                           {QStringLiteral("vfat"), options}, udisksActionTimeoutMs);
  return done.failure ? *done.failure : DiskStepResult{DiskStepResult::Done, QString()};
}

int UDisksDiskTools::mountVolume() {
  const Answer partition = firstPartition();
  if (partition.failure) return -1;
  const QString object = partition.values.first().toString();
  const Answer mounted =
      call(object, filesystemInterface, QStringLiteral("Mount"), {QVariantMap()}, udisksActionTimeoutMs);
  // Mounted already (by the desktop, say) is mounted.
  return !mounted.failure || !mountPoints(object).isEmpty() ? 0 : -1;
}

DiskStepResult UDisksDiskTools::copyToVolumeRoot(const QString& source, const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {DiskStepResult::Refused, QString()};
  const Answer partition = firstPartition();
  if (partition.failure) return *partition.failure;
  const QStringList mounted = mountPoints(partition.values.first().toString());
  // udisks2 mounts at once or not at all: a volume not mounted now will not be by trying again.
  if (mounted.isEmpty()) return {DiskStepResult::Refused, tr("The volume on %1 is not mounted.").arg(devicePath)};
  const QString target = mounted.first() + QLatin1Char('/') + name;
  if (QFile::exists(target) && !QFile::remove(target)) return {DiskStepResult::Failed, QString()};
  return {QFile::copy(source, target) ? DiskStepResult::Done : DiskStepResult::Failed, QString()};
}
