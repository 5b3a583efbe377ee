// A clock for runs of the whole tool against the software-drive daemon: the library's pauses pass at
// once, as the daemon's user swipes at once; a wait for the drive's disk still waits for the event itself.
#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <cstdint>

class PausesPassAtOnce final : public azro::platform::Clock {
 public:
  PausesPassAtOnce() {
    elapsed.start();
    azro::platform::InstallClock(this);
  }
  ~PausesPassAtOnce() override { azro::platform::InstallClock(nullptr); }
  PausesPassAtOnce(const PausesPassAtOnce&) = delete;
  PausesPassAtOnce& operator=(const PausesPassAtOnce&) = delete;

  std::uint32_t Milliseconds() override { return std::uint32_t(elapsed.elapsed()) + skipped.load(); }
  void Sleep(std::uint32_t milliseconds) override { skipped += milliseconds; }

 private:
  QElapsedTimer elapsed;
  std::atomic<std::uint32_t> skipped{0};
};
