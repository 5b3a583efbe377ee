// The host of physical drives: found through udev, reached on their SCSI generic nodes, their disks'
// comings and goings told by a udev monitor.
#pragma once

#include "platform/drive_host.h"

namespace azro::platform {

class SystemDriveHost : public DriveHost {
 public:
  // Reads udev afresh at every call (udev_drives.h).
  std::vector<wire::RegistryRecord> PublishedDrives() override;
  // Opens the record's SCSI generic node; null for a record without one, or a node that is gone.
  std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord& drive) override;
  // A whole disk of one of our drives added or changed (the data disk a drive presents once unlocked,
  // as a new disk or as new media of the same one) appears; one that goes is ejected. Partitions come
  // and go while the disk is partitioned: they are no news.
  std::unique_ptr<disks::DiskEventSource> WatchDisks() override;
};

}  // namespace azro::platform
