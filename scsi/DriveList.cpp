/*
 * Fills the list from the platform's device scan, then asks each drive for its INQUIRY data and,
 * once it is ready, for its capacity. Filter later selects drives by the vendor and product taken
 * from that data.
 */
#include "scsi/DriveList.h"

namespace VelmoScsiLib {
namespace {

// Offsets in standard INQUIRY data: the vendor is at bytes 8 to 15 and the product at 16 to 31;
// bytes 32 to 35 are blanked but not kept.
constexpr std::size_t kVendorOffset = 8;
constexpr std::size_t kVendorLength = 8;
constexpr std::size_t kProductOffset = 16;
constexpr std::size_t kProductLength = 16;
constexpr std::size_t kBlankedEnd = 36;
constexpr std::size_t kVendorSpecificOffset = 36;
constexpr std::size_t kVendorSpecificLength = 6;

std::string Field(const InquiryData& data, std::size_t offset, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(data.data() + offset), length);
}

}  // namespace

void DriveList::TakeInquiryData(InquiryData& data, DriveInfo& drive) {
  // NUL bytes become blanks, so the fields compare as space-padded text.
  for (std::size_t i = kVendorOffset; i < kBlankedEnd; ++i) {
    if (data[i] == 0) data[i] = ' ';
  }
  drive.mVendor = Field(data, kVendorOffset, kVendorLength);
  drive.mProduct = Field(data, kProductOffset, kProductLength);
  drive.mVendorSpecific = Field(data, kVendorSpecificOffset, kVendorSpecificLength);
  // The removable flag is the top bit of byte 1.
  drive.mRemovableBl = (data[1] & 0x80) != 0 ? 1 : 0;
}

bool DriveList::Scan() {
  clear();
  if (!ScsiEnvironment::ScanDevices(*this)) return false;

  bool anyIdentified = false;
  VelmoSDK::SmartPtr<ScsiGeneric> command;
  for (auto& drive : *this) {
    command = VelmoSDK::SmartPtr<ScsiGeneric>(new ScsiGeneric(drive));
    InquiryData inquiry;
    // A drive that does not answer keeps an empty vendor, so any Filter with a vendor drops it.
    if (!command->Inquiry(inquiry)) continue;
    TakeInquiryData(inquiry, *drive.operator->());
    anyIdentified = true;

    bool ready = false;
    // Widened before multiplying: 1000 blocks of 512 bytes give a capacity of 512000, with no
    // 32-bit overflow.
    if (command->TestUnitReady(ready) && ready && command->ReadCapacity(drive->mBlockCount, drive->mBlockSize)) {
      drive->mCapacity = std::uint64_t{drive->mBlockCount} * drive->mBlockSize;
    } else {
      drive->mCapacity = 0;
    }
  }
  // Fails only when drives were found and none of them answered INQUIRY.
  return empty() || anyIdentified;
}

DriveList DriveList::Filter(const std::string& vendor, const std::string& product) const {
  DriveList selected;
  for (const auto& drive : *this) {
    // An empty vendor selects every drive; an empty product matches any product of that vendor.
    // The comparison is exact, padding included.
    if (vendor.empty() || (drive->mVendor == vendor && (product.empty() || drive->mProduct == product))) {
      selected.push_back(drive);
    }
  }
  return selected;
}

}  // namespace VelmoScsiLib
