/*
 * Supplies the default ModuleClock: steady_clock time in milliseconds, cut to 32 bits.
 */
#include "emulator/module/module_clock.h"

#include <chrono>

namespace azro::emulator {
namespace {

class SteadyModuleClock final : public ModuleClock {
 public:
  std::uint32_t Milliseconds() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which is where the wrap comes from.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
};

}  // namespace

ModuleClock& SystemModuleClock() {
  // A function-local static: every caller shares one clock, created on first use.
  static SteadyModuleClock clock;
  return clock;
}

}  // namespace azro::emulator
