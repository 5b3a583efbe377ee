// The command descriptor a command class prepares and hands to ScsiEnvironment::Execute.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace VelmoScsiLib {

inline constexpr std::size_t kCdbCapacity = 12;

struct ScsiCommand {
  std::uint8_t sCdb[kCdbCapacity];  // bytes beyond the CDB length are 0
  std::uint32_t sCdbLength;         // never above kCdbCapacity: Execute refuses a longer one
  std::uint8_t sWriteBl;            // non-zero: the buffer goes to the device
  void* sBufferPt;                  // null for a command without data
  std::uint32_t sBufferLength;      // 0 exactly when sBufferPt is null
  std::uint32_t sKernelOption;
};

// Outcome of one command: the SCSI status byte, then 18 bytes of sense data.
inline constexpr std::size_t kStatusAreaSize = 19;
using ScsiStatusArea = std::array<std::uint8_t, kStatusAreaSize>;

inline constexpr std::uint8_t kScsiStatusGood = 0x00;

}  // namespace VelmoScsiLib
