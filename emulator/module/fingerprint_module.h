// The drive's fingerprint module as the firmware reaches it: each fingerprint-module request (the
// payload of secure message 0x22) is answered by one answer (the payload of 0x23). Chunks of the
// host's blocks go into the module's input stream, polls hand out its output with the answer
// codes, and the host's session state is recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "emulator/module/finger_store.h"
#include "emulator/module/module_clock.h"
#include "emulator/module/module_commands.h"
#include "emulator/module/module_knobs.h"
#include "emulator/module/module_link.h"
#include "emulator/core/state_store.h"

namespace azro::emulator {

// The host's last session-state code, one byte.
inline constexpr char kModuleSessionStateKey[] = "module.session-state";

class FingerprintModule {
 public:
  explicit FingerprintModule(StateStore& state, ModuleClock& clock = SystemModuleClock());

  // One request: u16 code, u16 size, data (little-endian); the answer in the same form.
  std::vector<std::uint8_t> Handle(std::span<const std::uint8_t> request);
  // The drive was unplugged: the module boots again and forgets what it was doing.
  void PowerCycle();

  ModuleKnobs& Knobs() { return mKnobs; }
  const FingerStore& Store() const { return mStore; }
  std::optional<std::uint8_t> SessionState() const;

 private:
  std::vector<std::uint8_t> Poll();
  std::vector<std::uint8_t> Answer(std::uint16_t code, std::span<const std::uint8_t> data = {}) const;

  StateStore& mState;
  ModuleKnobs mKnobs;
  FingerStore mStore;
  ModuleCommands mCommands;
  ModuleLink mLink;
  std::uint32_t mPollsSincePowerOn = 0;
};

}  // namespace azro::emulator
