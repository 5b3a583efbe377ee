// The description of the first published drive, as discovery makes it.
#pragma once

#include <gtest/gtest.h>

#include "scsi/ScsiEnvironment.h"

namespace azro::testing {

inline VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> FirstDrive() {
  VelmoScsiLib::DriveInfoList drives;
  EXPECT_TRUE(VelmoScsiLib::ScsiEnvironment::ScanDevices(drives));
  EXPECT_FALSE(drives.empty());
  return drives.empty() ? VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo>() : drives.front();
}

}  // namespace azro::testing
