// One clock for both ends: the library's pauses advance it, and the module's pacing reads it.
#pragma once

#include <cstdint>

#include "emulator/module/module_clock.h"
#include "platform/clock.h"

namespace azro::testing::fingerprint {

class FakeClock final : public azro::platform::Clock, public azro::emulator::ModuleClock {
 public:
  FakeClock() { azro::platform::InstallClock(this); }
  ~FakeClock() override { azro::platform::InstallClock(nullptr); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  std::uint32_t Milliseconds() override { return mNow; }
  void Sleep(std::uint32_t milliseconds) override {
    mNow += milliseconds;
    mSlept += milliseconds;
  }
  void Advance(std::uint32_t milliseconds) { mNow += milliseconds; }
  std::uint64_t Slept() const { return mSlept; }

 private:
  std::uint32_t mNow = 5000;
  std::uint64_t mSlept = 0;
};

}  // namespace azro::testing::fingerprint
