// The platform's handle of a drive or a volume.
#pragma once

#include <string>

#include "platform/registry.h"

namespace VelmoScsiLib {

class DriveEntry {
 public:
  DriveEntry() = default;
  virtual ~DriveEntry() = default;
  DriveEntry(const DriveEntry&) = delete;
  DriveEntry& operator=(const DriveEntry&) = delete;

  const std::string& GetName() const { return mName; }

  // A drive's BSD name ("noname" when none was found), or a volume's device path.
  std::string mName;
};

// An entry that owns one reference to a registry object and gives it back when it goes.
class DriveEntryMacOSX : public DriveEntry {
 public:
  ~DriveEntryMacOSX() override;

  // The driver service (for a drive) or the media object (for a volume); kNoObject when none.
  azro::platform::registry::Handle mService = azro::platform::registry::kNoObject;
};

}  // namespace VelmoScsiLib
