// A physical drive's data disk, worked on by the system's disk service, udisks2, over the system bus:
// the disk is found by its device path, given a DOS partition table and one FAT32 partition, which is
// formatted and mounted for the user running the tool. udisks2 asks polkit whether the user may; a
// refusal ends the step for good, as does a disk gone or a volume of the disk that stays mounted.
#pragma once

#include "app/disk_tools.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QVariant>
#include <optional>

// How long a call may take that may wait for the user to authenticate.
constexpr int udisksActionTimeoutMs = 5 * 60 * 1000;

class UDisksDiskTools final : public DiskTools {
  Q_DECLARE_TR_FUNCTIONS(UDisksDiskTools)

 public:
  // The disk's device path, e.g. "/dev/sdb".
  explicit UDisksDiskTools(QString devicePath) : devicePath(std::move(devicePath)) {}

  DiskStepResult createPartition() override;
  DiskStepResult formatPartition(const QString& label) override;
  int mountVolume() override;
  DiskStepResult copyToVolumeRoot(const QString& source, const QString& name) override;

 private:
  // A call's answer, or the step's failure.
  struct Answer {
    QList<QVariant> values;
    std::optional<DiskStepResult> failure;
  };

  // The reply as it comes; call() makes an error the step's failure.
  QDBusMessage send(const QString& object, const QString& interface, const QString& method,
                    const QList<QVariant>& arguments, int timeoutMs = -1) const;
  Answer call(const QString& object, const QString& interface, const QString& method, const QList<QVariant>& arguments,
              int timeoutMs = -1) const;
  Answer property(const QString& object, const QString& interface, const QString& name) const;
  // udisks2's lookup of the disk's path.
  QDBusMessage resolve() const;
  // The disk's object; its first partition's (number 1).
  Answer disk() const;
  Answer firstPartition() const;
  QStringList mountPoints(const QString& partition) const;
  // Unmounts each file system mounted from the disk or its partitions; the refusal when one stays.
  std::optional<DiskStepResult> unmountAll(const QString& disk) const;
  // Whether udisks2 no longer resolves the disk's path, or the disk has no medium; and the refusal then.
  bool diskGone() const;
  DiskStepResult gone() const;
  DiskStepResult failure(const QDBusMessage& reply) const;

  const QString devicePath;
};
