// The fingerprint module's command set as the module sees it: command codes, message classes,
// the statuses it answers with and the status codes of its sensor reports.
#pragma once

#include <cstdint>

namespace azro::emulator {

enum class ModuleCommand : std::uint16_t {
  Enroll = 0x202,
  StoreFinger = 0x205,
  DeleteFinger = 0x206,
  Identify = 0x20A,
  SetFingerData = 0x20B,
  FingerList = 0x20D,
  WriteAppData = 0x40B,
  ReadAppData = 0x40C,
};

// Bits 28-31 of a message header.
enum class MessageClass : std::uint8_t {
  Command = 0,
  GuiRequest = 2,
  GuiReply = 3,
};

// Statuses in bits 0-15 of an answer header.
namespace module_status {
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kCancelled = -1;        // the host's callback said stop
inline constexpr std::int16_t kEnrollTimeout = -500;  // no usable swipes within the time-out
inline constexpr std::int16_t kMemoryFull = -502;     // ten fingerprints stored already
inline constexpr std::int16_t kImagesDiffer = -1051;  // the swipes of one enrolment are of different fingers
inline constexpr std::int16_t kInvalidParameter = -2803;
inline constexpr std::int16_t kNotFound = -2804;
inline constexpr std::int16_t kUnknownCommand = -2802;
}  // namespace module_status

// Codes of the sensor reports sent as GUI callback requests.
namespace sensor_status {
inline constexpr std::uint32_t kAnalyzing = 0;
inline constexpr std::uint32_t kSwipeFirst = 12;
inline constexpr std::uint32_t kSwipeAgain = 13;
inline constexpr std::uint32_t kSwipeLast = 14;
inline constexpr std::uint32_t kScanned = 25;
inline constexpr std::uint32_t kScanFailed = 26;
inline constexpr std::uint32_t kProcessing = 32;
inline constexpr std::uint32_t kScanning = 33;

// A report that the swipe was unusable and must be repeated.
constexpr bool IsRetry(std::uint32_t code) {
  return (code >= 1 && code <= 11) || code == 18 || (code >= 28 && code <= 30);
}
}  // namespace sensor_status

}  // namespace azro::emulator
