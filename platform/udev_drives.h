// Physical drives as the system's SCSI layer presents them, found through udev: each SCSI device whose
// INQUIRY vendor and product are the drive's, with its SCSI generic node, the serial number of the USB
// device it sits on, and the media of the disk it presents (whole disk first, then its partitions).
#pragma once

#include <libudev.h>

#include <string_view>
#include <vector>

#include "wire/registry_record.h"

namespace azro::platform::udev {

// The drive's INQUIRY fields as sysfs shows them, compared without their blank padding.
inline constexpr std::string_view kDriveVendor = "Velmo";
inline constexpr std::string_view kDriveModel = "AZRO crypt drive";
// The driver service class the library looks for: the SCSI generic node and this backend take the
// driver's place.
inline constexpr char kServiceClass[] = "com_Velmo_ScsiType00";

// Every such drive now, in the order of their sysfs paths. A drive without a SCSI generic node cannot
// be reached and is left out; a serial number that is not printable ASCII counts as none.
std::vector<wire::RegistryRecord> PresentedDrives();

// The SCSI device of one of our drives that the device is or sits on, or null. Not owned: it lives as
// long as the device.
udev_device* DriveAbove(udev_device* device);

}  // namespace azro::platform::udev
