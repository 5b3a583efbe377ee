// The drive object's own fingerprint members: the session it opens and owns, the session state it
// reports, and what happens to the session when the drive object goes.
#include <gtest/gtest.h>

#include "PTCommands.h"
#include "drive_module_fixture.h"
#include "pt_test_helpers.h"

namespace fingerprint_test {
namespace {

using azro::emulator::Swipe;

class DriveObjectTest : public DriveModuleTest {
 protected:
  // A command that only works over a live session and port table.
  PTResult ListOver(PTSession* over, std::uint32_t* count) {
    std::uint8_t* list = nullptr;
    const PTResult result = PTFingerList(over, &list);
    if (result == kPTOk) *count = PTFingerListCount(list);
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
}  // namespace fingerprint_test
