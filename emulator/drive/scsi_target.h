// The drive's SCSI command set, carried out on the disk it presents.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "emulator/drive/emulated_drive.h"
#include "emulator/core/sector_disk.h"
#include "wire/user_client_wire.h"

namespace azro::emulator {

namespace opcode {
inline constexpr std::uint8_t kTestUnitReady = 0x00;
inline constexpr std::uint8_t kInquiry = 0x12;
inline constexpr std::uint8_t kReadCapacity10 = 0x25;
inline constexpr std::uint8_t kVendorRead = 0xD8;
inline constexpr std::uint8_t kVendorWrite = 0xDA;
inline constexpr std::uint8_t kVendorMode = 0xDE;
}  // namespace opcode

// Carries out one command; dataOut holds the request's bufferLength bytes when it goes to the device.
// The request must have a CDB of at least one byte.
CommandAnswer ExecuteScsiCommand(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut,
                                 SectorDisk& disk, const FaultKnobs& faults);

}  // namespace azro::emulator
