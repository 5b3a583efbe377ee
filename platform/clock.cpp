#include "clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::uint32_t Milliseconds() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

SystemClock gSystemClock;
Clock* gInstalled = nullptr;

}  // namespace

Clock& CurrentClock() { return gInstalled ? *gInstalled : gSystemClock; }

void InstallClock(Clock* clock) { gInstalled = clock; }

}  // namespace platform
