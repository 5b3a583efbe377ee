// A software drive served in this process on a Unix socket and published in a registry directory of its own,
// so that the library reaches it as it reaches the daemon's drives, through its own deadline. It can hold back
// its answer to one chosen call: give none (a drive that stops answering) or give it a byte at a time. While it
// holds an answer back, the clock it installs moves on at every look, so the host's 30 seconds pass without
// waiting for them. Every call that reaches it is recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "wire/user_client_wire.h"

namespace azro::testing {

// How a held answer comes: never, or a byte each time the host has taken the one before.
enum class HeldAnswer { Withheld, Trickled };

class HeldAnswerDrive {
 public:
  // Points AZRO_DRIVE_REGISTRY at its directory, with the default drive host and its own clock in force.
  HeldAnswerDrive();
  ~HeldAnswerDrive();
  HeldAnswerDrive(const HeldAnswerDrive&) = delete;
  HeldAnswerDrive& operator=(const HeldAnswerDrive&) = delete;

  // The answer to the next call of this selector is held back; nothing on its connection is answered after it.
  void HoldNext(wire::Selector selector, HeldAnswer how);
  // The selectors of the calls that reached the drive since the last look, once the library has given back the
  // connection it had open.
  std::vector<wire::Selector> TakeCalls();
  // The time on its clock, without moving it on.
  std::uint32_t Now() const;

  // How far the clock moves on at each look while an answer is held back.
  static constexpr std::uint32_t kStepMs = 5000;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace azro::testing
