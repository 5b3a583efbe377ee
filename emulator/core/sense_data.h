// SCSI status and fixed-format sense data as the drive reports them.
#pragma once

#include <cstdint>

#include "wire/user_client_wire.h"

namespace azro::emulator {

inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;

struct Sense {
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
};

inline constexpr Sense kSenseNotReady{0x02, 0x04, 0x00};         // logical unit not ready
inline constexpr Sense kSenseUnrecoveredRead{0x03, 0x11, 0x00};  // medium error: unrecovered read error
inline constexpr Sense kSenseWriteError{0x03, 0x0C, 0x00};       // medium error: write error
inline constexpr Sense kSenseInternalFailure{0x04, 0x44, 0x00};  // hardware error: internal target failure
inline constexpr Sense kSenseInvalidOpcode{0x05, 0x20, 0x00};    // illegal request: invalid command operation code
inline constexpr Sense kSenseLbaOutOfRange{0x05, 0x21, 0x00};    // illegal request: block address out of range
inline constexpr Sense kSenseInvalidField{0x05, 0x24, 0x00};     // illegal request: invalid field in CDB
inline constexpr Sense kSenseWriteProtected{0x07, 0x27, 0x00};   // data protect: write protected

wire::KernelReply GoodReply();
// CHECK CONDITION with 18 bytes of fixed-format sense data (response code 0x70, additional length 10).
wire::KernelReply CheckConditionReply(Sense sense);

}  // namespace azro::emulator
