// The drive object's own fingerprint members: the session it opens and owns, the session state it
// reports, and what happens to the session when the drive object goes.
#include <gtest/gtest.h>

#include <functional>

#include "device/PTCommands.h"
#include "drive_module_fixture.h"
#include "pt_test_helpers.h"

namespace azro::testing::fingerprint {
namespace {

using azro::emulator::Swipe;

class DriveObjectTest : public DriveModuleTest {
 protected:
  // A command that only works over a live session and port table.
  PTResult ListOver(PTSession* over, std::uint32_t* count) {
    std::uint8_t* list = nullptr;
    const PTResult result = PTFingerList(over, &list);
    if (result == kPTOk) *count = azro::device::FingerListCount(list);
    return result;
  }
};

TEST_F(DriveObjectTest, AfterLoginTheSessionIsOpenAndCarriesCommands) {
  PTSession* opened = drive->OpenFingerprintSession();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened, drive->mPTSession);
  EXPECT_EQ(opened->isOpen, 1u);
  EXPECT_EQ(opened->callbacks, drive->mLinkCallbacks);
  EXPECT_GE(CountOf(0xAD), 2u);  // the attach polled the module

  // A whole enrolment through the drive's own port table, status reports included.
  StatusRecorder recorder;
  ASSERT_EQ(PTSetGuiCallback(opened, 0, 0, &StatusRecorder::Callback, &recorder), 0);
  for (int i = 0; i < 3; ++i) Module().Knobs().swipes.push_back(Swipe{.finger = 7});
  ASSERT_EQ(PTEnroll(opened, 3, 0, nullptr, nullptr, nullptr, 120000), kPTOk);
  EXPECT_EQ(recorder.statuses.back(), 25u);
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(opened, nullptr, &slot), kPTOk);
  std::uint32_t count = 0;
  ASSERT_EQ(ListOver(opened, &count), kPTOk);
  EXPECT_EQ(count, 1u);
}

TEST_F(DriveObjectTest, ANewSessionStartsOpenAndEmptyOverItsOwnBuffers) {
  PTSession* opened = drive->OpenFingerprintSession();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->isOpen, 1u);
  EXPECT_EQ(opened->sequence, 0u);
  EXPECT_EQ(opened->guiCallback, nullptr);
  EXPECT_EQ(opened->queryHook, nullptr);
  EXPECT_EQ(opened->workBuffer, opened->workArea);
  EXPECT_EQ(opened->resendBuffer, opened->resendArea);
  EXPECT_EQ(PTOpen(nullptr, drive->mLinkCallbacks, nullptr), kPTErrInvalidParameter);
  EXPECT_EQ(PTClose(nullptr), kPTErrInvalidParameter);
}

// A channel whose every operation gives what it is told, for the answers the drive's own channel never gives.
class AnsweringComm final : public cFMComm {
 public:
  bool Open() override { return answer; }
  bool Close() override { return answer; }
  bool SpareHookC(std::uintptr_t) override { return answer; }
  bool GetChar(std::uint8_t*) override { return answer; }
  bool PutChar(std::uint8_t) override { return answer; }
  bool Flush() override { return answer; }
  bool answer = true;
};

cFMComm& AnsweringCommOf(PTLinkCallbacks* table) { return *static_cast<AnsweringComm*>(table->owner); }

TEST_F(DriveObjectTest, ThePortTableTurnsTheChannelsAnswersIntoResultCodes) {
  PTLinkCallbacks* port = drive->mLinkCallbacks;
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->owner, drive);

  std::uint8_t byte = 0;
  std::uint32_t line = 0;
  struct Entry {
    const char* name;
    std::function<std::int32_t(PTLinkCallbacks*)> call;
    std::int32_t onTrue;
    std::int32_t onFalse;
    bool moves = false;  // moves bytes: what the drive's channel answers depends on its state
  };
  const Entry entries[] = {
      {"trace", [](PTLinkCallbacks* t) { return t->portTrace(t, "erreur 1.\n"); }, 0, 0},
      {"open", [](PTLinkCallbacks* t) { return t->portOpen(t); }, 0, -1057},
      {"close", [](PTLinkCallbacks* t) { return t->portClose(t); }, 0, -1057},
      {"spare A", [](PTLinkCallbacks* t) { return t->portSpareA(t); }, 0, 0},
      {"spare B", [](PTLinkCallbacks* t) { return t->portSpareB(t); }, 0, 0},
      {"spare C", [](PTLinkCallbacks* t) { return t->portSpareC(t, 7); }, 0, -1057},
      {"purge", [](PTLinkCallbacks* t) { return t->portPurge(t); }, 0, 0},
      {"get char", [&](PTLinkCallbacks* t) { return t->portGetChar(t, &byte); }, 0, -1041, true},
      {"put char", [](PTLinkCallbacks* t) { return t->portPutChar(t, 0x5A); }, 0, -1041, true},
      {"flush", [](PTLinkCallbacks* t) { return t->portFlush(t); }, 0, -1057, true},
      {"get line", [&](PTLinkCallbacks* t) { return t->portGetLine(t, &line); }, -1057, -1057},
      {"set line", [](PTLinkCallbacks* t) { return t->portSetLine(t, 1); }, -1057, -1057},
  };
  AnsweringComm answering;
  PTLinkCallbacks answeringTable{};
  azro::device::port_table::Fill<&AnsweringCommOf>(answeringTable, &answering);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    answering.answer = true;
    EXPECT_EQ(e.call(&answeringTable), e.onTrue);
    answering.answer = false;
    EXPECT_EQ(e.call(&answeringTable), e.onFalse);
  }

  // The drive's own table reaches its channel. Detached, the channel can neither read nor send.
  for (const Entry& e : entries) {
    if (e.moves) continue;
    EXPECT_EQ(e.call(port), e.onTrue) << e.name;
  }
  EXPECT_EQ(port->portGetChar(port, &byte), -1041);
  EXPECT_EQ(port->portFlush(port), 0);  // nothing waiting
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(port->portPutChar(port, 0x5A), 0);
  EXPECT_EQ(port->portPutChar(port, 0x5A), -1041);  // full, and it cannot be sent
  EXPECT_EQ(port->portFlush(port), -1057);
  EXPECT_EQ(port->portPurge(port), 0);
  EXPECT_EQ(port->portFlush(port), 0);  // the purge dropped what was waiting
  EXPECT_TRUE(requests.empty());

  // Attached, a finger-list command goes out and the module's answer frame comes back.
  ASSERT_NE(drive->OpenFingerprintSession(), nullptr);
  requests.clear();
  const std::uint8_t frame[] = {0x02, 0x00, 0x00, 0x07, 0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x10, 0x03, 0xFC, 0x6A};
  for (std::uint8_t b : frame) ASSERT_EQ(port->portPutChar(port, b), 0);
  EXPECT_EQ(port->portFlush(port), 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, 0xAB);
  EXPECT_EQ(requests[0].size, sizeof(frame));
  ASSERT_EQ(port->portGetChar(port, &byte), 0);
  EXPECT_EQ(byte, 0x02);
}

TEST_F(DriveObjectTest, WithoutALoginTheModuleCannotBeReached) {
  auto* unlogged = new cAZRODevice(drive->mDiskInfo, kDiskKindConfiguration);
  requests.clear();
  EXPECT_EQ(unlogged->OpenFingerprintSession(), nullptr);
  EXPECT_EQ(unlogged->mPTSession, nullptr);
  EXPECT_TRUE(requests.empty());
  unlogged->Release();
}

TEST_F(DriveObjectTest, ADataDiskDriveOpensNothingAndKeepsItsSession) {
  PTSession* opened = drive->OpenFingerprintSession();
  ASSERT_NE(opened, nullptr);
  // The kind is fixed at enumeration; here the drive stands for one found showing its data disk.
  drive->mDiskKind = kDiskKindData;
  requests.clear();
  EXPECT_EQ(drive->OpenFingerprintSession(), nullptr);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(drive->mPTSession, opened);
  std::uint32_t count = 99;
  EXPECT_EQ(ListOver(opened, &count), kPTOk);
  EXPECT_EQ(count, 0u);
}

TEST_F(DriveObjectTest, ASecondCallReplacesTheFirstSession) {
  PTSession* first = drive->OpenFingerprintSession();
  ASSERT_NE(first, nullptr);
  requests.clear();
  PTSession* second = drive->OpenFingerprintSession();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(drive->mPTSession, second);
  EXPECT_EQ(second->isOpen, 1u);
  EXPECT_EQ(second->sequence, 0u);
  EXPECT_GE(CountOf(0xAD), 2u);  // attached afresh
  std::uint32_t count = 99;
  EXPECT_EQ(ListOver(second, &count), kPTOk);
  EXPECT_EQ(count, 0u);
  // The first session is freed by now: the sanitizers report a leak or a use after free otherwise.
}

TEST_F(DriveObjectTest, AFailedAttachClosesTheEarlierSessionAndGivesNone) {
  struct Case {
    const char* what;
    bool neverReady;
    bool reportsFailure;
  };
  for (const Case& c : {Case{"never ready", true, false}, Case{"failed module", false, true}}) {
    SCOPED_TRACE(c.what);
    Module().Knobs().faults = {};
    ASSERT_NE(drive->OpenFingerprintSession(), nullptr);
    Module().Knobs().faults.neverReady = c.neverReady;
    Module().Knobs().faults.reportsFailure = c.reportsFailure;
    EXPECT_EQ(drive->OpenFingerprintSession(), nullptr);
    EXPECT_EQ(drive->mPTSession, nullptr);
    // The channel was left detached: nothing more reaches the module.
    requests.clear();
    EXPECT_FALSE(drive->SetSessionState(10));
    EXPECT_TRUE(requests.empty());
  }
}

TEST_F(DriveObjectTest, SessionStateArrivesWithBitsClearedAsTheModuleRecordsIt) {
  EXPECT_FALSE(drive->SetSessionState(10));  // no module channel yet
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(Module().SessionState(), std::nullopt);

  ASSERT_NE(drive->OpenFingerprintSession(), nullptr);
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {0, 0}, {10, 10}, {12, 12}, {14, 14}, {0xFF, 0x0E}, {0x11, 0}, {0x0B, 0x0A},
  };
  for (const auto& [sent, recorded] : cases) {
    SCOPED_TRACE(static_cast<int>(sent));
    requests.clear();
    ASSERT_TRUE(drive->SetSessionState(sent));
    EXPECT_EQ(Module().SessionState(), recorded);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, 0xAF);
    EXPECT_EQ(requests[0].size, 1);
  }
}

TEST_F(DriveObjectTest, DestroyingTheDriveClosesItsSessionWithoutTraffic) {
  ASSERT_NE(drive->OpenFingerprintSession(), nullptr);
  requests.clear();
  host.ClearCalls();
  drives.RemoveAll();  // the last reference: the drive object goes, and its session with it
  drive = nullptr;
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
}  // namespace azro::testing::fingerprint
