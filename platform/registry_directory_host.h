// The default drive host: drives published as record files in a directory, each served on a Unix socket.
#pragma once

#include <string>

#include "platform/drive_host.h"

namespace azro::platform {

class RegistryDirectoryHost : public DriveHost {
 public:
  // Reads the directory named by AZRO_DRIVE_REGISTRY at every call; unset means no drives.
  // Each drive is a "<name>.drive" record file; other files and records that do not parse are skipped.
  std::vector<wire::RegistryRecord> PublishedDrives() override;
  std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord& drive) override;
  // Watches the directory itself (inotify): a record written, renamed into place or removed.
  std::unique_ptr<PublicationWatch> WatchPublications() override;

  static std::vector<wire::RegistryRecord> ReadDirectory(const std::string& directory);
};

}  // namespace azro::platform
