// The standard commands that drive discovery needs: INQUIRY, TEST UNIT READY, READ CAPACITY(10).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scsi/ScsiEnvironment.h"

namespace VelmoScsiLib {

inline constexpr std::size_t kInquirySize = 255;
using InquiryData = std::array<std::uint8_t, kInquirySize>;

class ScsiGeneric : public ScsiEnvironment {
 public:
  explicit ScsiGeneric(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo);

  void ClearCommand();
  bool SendCommand();
  bool Inquiry(InquiryData& buffer);
  // The flag is set only when the command came back: true exactly for status GOOD.
  bool TestUnitReady(bool& ready);
  // On failure both outputs are 0.
  bool ReadCapacity(std::uint32_t& blockCount, std::uint32_t& blockSize);
  bool SendHandshake(const std::vector<std::uint8_t>& bytes) override;

  // SCSI status byte of the last command that reached the device.
  std::uint8_t StatusByte() const { return mStatus[0]; }

 protected:
  // Clears the descriptor and sets the fields every command of the library shares.
  void PrepareCommand(std::uint32_t cdbLength, void* buffer, std::uint32_t bufferLength, bool toDevice);

  ScsiCommand mCommand;
  ScsiStatusArea mStatus;
};

}  // namespace VelmoScsiLib
