// Two hosts read as one: the software drive's and the physical drives, for a person who wants both.
#pragma once

#include "platform/drive_host.h"

namespace azro::platform {

class CombinedDriveHost final : public DriveHost {
 public:
  // Neither is owned; a record with a SCSI generic node belongs to the physical host.
  CombinedDriveHost(DriveHost& software, DriveHost& physical) : mSoftware(software), mPhysical(physical) {}

  // The software drive's first, then the physical ones.
  std::vector<wire::RegistryRecord> PublishedDrives() override;
  std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord& drive) override;
  // Tells of either host's data disks; null when neither can.
  std::unique_ptr<disks::DiskEventSource> WatchDisks() override;

 private:
  DriveHost& mSoftware;
  DriveHost& mPhysical;
};

}  // namespace azro::platform
