// The fingerprint module's command set: each message from the host is answered at once, or starts a
// swipe capture whose sensor reports go to the host as GUI callback requests before the final answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "emulator/module/finger_store.h"
#include "emulator/module/module_clock.h"
#include "emulator/module/module_knobs.h"
#include "emulator/module/module_protocol.h"
#include "emulator/module/swipe_capture.h"

namespace azro::emulator {

class ModuleCommands {
 public:
  ModuleCommands(FingerStore& store, ModuleKnobs& knobs, ModuleClock& clock);

  // One message from the host, header first.
  void Receive(std::span<const std::uint8_t> message);
  // The next message for the host, once one is ready.
  std::optional<std::vector<std::uint8_t>> NextMessage();
  // Working with nothing to say yet (waiting for a swipe or for the clock).
  bool Busy() const;
  // Power cycle: the last enrolment and any capture are lost.
  void Reset();

 private:
  struct Pending {
    ModuleCommand command;
    SwipeCapture capture;
    bool wantSlot = false;
    bool wantTemplate = false;
    std::uint16_t identifyFlags = 0;
  };

  void Dispatch(ModuleCommand command, std::span<const std::uint8_t> message);
  void Enroll(std::span<const std::uint8_t> message);
  void Identify(std::span<const std::uint8_t> message);
  void StoreFinger(std::span<const std::uint8_t> message);
  void DeleteFinger(std::span<const std::uint8_t> message);
  void SetFingerData(std::span<const std::uint8_t> message);
  void FingerList();
  void WriteAppData(std::span<const std::uint8_t> message);
  void ReadAppData(std::span<const std::uint8_t> message);
  std::vector<std::uint8_t> FinishPending();
  std::vector<std::uint8_t> IdentifyAnswer(std::optional<std::uint32_t> slot, std::uint16_t flags) const;
  void Answer(std::int16_t status, std::span<const std::uint8_t> fields = {});

  FingerStore& mStore;
  ModuleKnobs& mKnobs;
  ModuleClock& mClock;
  std::uint16_t mCommandCode = 0;
  std::optional<std::vector<std::uint8_t>> mReady;
  std::optional<Pending> mPending;
  std::optional<std::uint32_t> mLastEnrolment;  // the finger of the last enrolment, when it succeeded
};

}  // namespace azro::emulator
