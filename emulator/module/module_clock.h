// The fingerprint module's sense of time: when a swipe comes, when an enrolment times out.
// Tests put in a clock of their own so that the module's pacing costs no real time.
#pragma once

#include <cstdint>

namespace azro::emulator {

class ModuleClock {
 public:
  virtual ~ModuleClock() = default;
  // Milliseconds on a monotonic count; wraps at 2^32, so compare differences only.
  virtual std::uint32_t Milliseconds() = 0;
};

// The steady system clock.
ModuleClock& SystemModuleClock();

}  // namespace azro::emulator
