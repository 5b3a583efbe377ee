/*
 * Provides the process clock: CurrentClock returns an installed Clock, or a steady-clock one when
 * none is installed, and readability waits go through poll.
 */
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace azro::platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::uint32_t Milliseconds() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncated to 32 bits, so the count wraps about every 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

SystemClock gSystemClock;
Clock* gInstalled = nullptr;

}  // namespace

bool PollReadable(int descriptor, std::uint32_t milliseconds) {
  pollfd watched{descriptor, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Recomputed on each pass, so a poll interrupted by a signal resumes with only the remainder,
    // never below 0.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    // A hangup counts as readable so the reader sees end of file; an error alone gives false.
    if (ready > 0) return (watched.revents & (POLLIN | POLLHUP)) != 0;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool Clock::WaitReadable(int descriptor, std::uint32_t milliseconds) { return PollReadable(descriptor, milliseconds); }

Clock& CurrentClock() { return gInstalled ? *gInstalled : gSystemClock; }

// Passing nullptr returns to the system clock.
void InstallClock(Clock* clock) { gInstalled = clock; }

}  // namespace azro::platform
