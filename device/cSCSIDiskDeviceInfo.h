// Description of a drive reached through the SCSI library.
#pragma once

#include "device/cDiskDeviceInfo.h"
#include "scsi/DriveInfo.h"
#include "smartpointer"

class cSCSIDiskDeviceInfo : public cDiskDeviceInfo {
 public:
  cDiskDevice* CreateDevice() override;

  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> mDriveInfo;  // shared with the drive list and the devices
};
