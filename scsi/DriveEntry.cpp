/*
 * Gives back the entry's registry reference when it is destroyed.
 */
#include "scsi/DriveEntry.h"

namespace VelmoScsiLib {

DriveEntryMacOSX::~DriveEntryMacOSX() {
  if (mService != azro::platform::registry::kNoObject) azro::platform::registry::Release(mService);
}

}  // namespace VelmoScsiLib
