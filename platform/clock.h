// The one clock and sleep of the library. Every pause and time-out goes through it,
// so that tests can install a clock that advances instantly.
#pragma once

#include <cstdint>

namespace azro::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic count; wraps at 2^32, so compare differences only.
  virtual std::uint32_t Milliseconds() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // Waits at most that long for the descriptor to have something to read; true when it has.
  // The system clock blocks in poll; a test clock may look once and let the time pass at once.
  virtual bool WaitReadable(int descriptor, std::uint32_t milliseconds);
};

// Whether the descriptor has something to read, waiting at most that long in real time.
bool PollReadable(int descriptor, std::uint32_t milliseconds);

// The clock in force: the monotonic system clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (not owned; it must outlive its use); null restores the system clock.
void InstallClock(Clock* clock);

}  // namespace azro::platform
