// The inventory of drives behind the driver, identified with INQUIRY and sized with READ CAPACITY.
#pragma once

#include <string>

#include "scsi/DriveInfo.h"
#include "scsi/ScsiGeneric.h"

namespace VelmoScsiLib {

class DriveList : public DriveInfoList {
 public:
  // Registry scan, then identification of each drive. Fails when the registry scan fails, or when
  // there were drives and none of them answered INQUIRY.
  bool Scan();
  // The drives of one vendor (and product, when given), compared as whole strings; shared, not copied.
  DriveList Filter(const std::string& vendor, const std::string& product) const;

  // Fills vendor, product, vendor-specific bytes and removability from INQUIRY data, blanking NUL bytes.
  static void TakeInquiryData(InquiryData& data, DriveInfo& drive);
};

}  // namespace VelmoScsiLib
