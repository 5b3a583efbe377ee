// A PT session with the software drive's fingerprint module, straight over its request bridge,
// on one fake clock for both ends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/PTCommands.h"
#include "byte_port.h"
#include "direct_module_comm.h"
#include "fake_clock.h"
#include "emulator/module/fingerprint_module.h"
#include "pt_test_helpers.h"
#include "emulator/core/state_store.h"

namespace azro::testing::fingerprint {

// Fixture whose SetUp opens a session on the direct comm table and registers the status recorder
// as GUI callback, and whose TearDown closes it; every test starts with an open session.
class ModuleSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PTOpen(nullptr, comm.Table(), &session), 0);
    ASSERT_EQ(PTSetGuiCallback(session, 0, 0, &StatusRecorder::Callback, &recorder), 0);
  }
  void TearDown() override { PTClose(session); }

  azro::emulator::ModuleKnobs& Knobs() { return module.Knobs(); }
  // Queues `count` swipes of one finger on the module, three by default, for the next enrolment to
  // consume.
  void ScriptSwipes(std::uint32_t finger, int count = 3) {
    for (int i = 0; i < count; ++i) Knobs().swipes.push_back(azro::emulator::Swipe{.finger = finger});
  }
  // The 120000 ms default is passed straight to PTEnroll as its timeout.
  PTResult Enroll(std::uint32_t timeoutMs = 120000) {
    return PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, timeoutMs);
  }
  PTResult IdentifyLast(std::int32_t* slot) { return PTIdentify(session, 0, 0, 0, 0, slot, 0, 0, nullptr, 0, 0); }
  // Enrols a finger, checks it is new and stores it, as the enrolment worker does.
  PTResult EnrollAndStore(std::uint32_t finger, std::uint32_t* slot) {
    ScriptSwipes(finger);
    PTResult result = Enroll();
    if (result != kPTOk) return result;
    std::int32_t found = 0;
    result = IdentifyLast(&found);
    if (result != kPTOk) return result;
    // A found slot of -1 means no match; any other slot means the finger is already stored, so the
    // helper returns kPTErrGeneral without storing.
    if (found != -1) return kPTErrGeneral;
    return PTStoreFinger(session, nullptr, slot);
  }
  // Returns an empty vector when PTFingerList leaves list null. Otherwise entries start 4 bytes
  // past list, after the count word, and each ReadFingerListEntry returns where the next entry
  // begins.
  std::vector<PTFingerListEntry> List() {
    std::vector<PTFingerListEntry> entries;
    std::uint8_t* list = nullptr;
    EXPECT_EQ(PTFingerList(session, &list), kPTOk);
    if (list == nullptr) return entries;
    const std::uint8_t* at = list + 4;
    for (std::uint32_t i = 0; i < azro::device::FingerListCount(list); ++i) {
      PTFingerListEntry entry{};
      at = azro::device::ReadFingerListEntry(at, &entry);
      entries.push_back(entry);
    }
    return entries;
  }

  // Members are built in declaration order: clock and state before module, module before comm, so
  // each is constructed from ones already built.
  FakeClock clock;
  azro::emulator::StateStore state{""};
  azro::emulator::FingerprintModule module{state, clock};
  DirectModuleComm comm{module};
  PTSession* session = nullptr;
  StatusRecorder recorder;
};

}  // namespace azro::testing::fingerprint
