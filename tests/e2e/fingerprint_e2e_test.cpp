// The fingerprint module of a drive served by the daemon, reached through the drive object: attach, the
// login step on area 3, enrolments with the module's status reports, finger data, the list and deletion.
// The daemon swipes instantly; the library's pauses run on a fake clock, so the test takes no real pauses.
#include <gtest/gtest.h>

#include <azro/factory_pass_phrase.h>

#include <cstdlib>
#include <memory>

#include "device/PTCommands.h"
#include "cObjectArray.h"
#include "daemon_drive_test.h"
#include "device/cAZRODevice.h"
#include "fake_clock.h"
#include "platform/drive_host.h"
#include "platform/registry.h"
#include "platform/user_client.h"
#include "pt_test_helpers.h"

namespace azro::testing {
namespace {

using azro::testing::fingerprint::AsBlock;
using azro::testing::fingerprint::DataBlockOf;
using azro::testing::fingerprint::StatusRecorder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kEnrollTimeoutMs = 120000;
const std::vector<std::uint32_t> kGoodEnrolment = {12, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 25};

class FingerprintEndToEndTest : public DaemonDriveTest {
 protected:
  void TearDown() override {
    drives.reset();  // the drive objects close their sessions before the drive goes away
    DaemonDriveTest::TearDown();
  }

  // Plugs in a factory-fresh drive whose user swipes as the script says, logs in and attaches the module.
  void PlugInAndAttach(const std::string& swipeScript, const std::vector<std::string>& more = {}) {
    std::vector<std::string> options{"--swipe-script", swipeScript, "--swipe-pace-ms", "0"};
    options.insert(options.end(), more.begin(), more.end());
    PlugIn(directory.Path() + "/state-" + swipeScript, options);
    drives = std::make_unique<cObjectArray>();
    ASSERT_TRUE(cAZRODevice::Enumerate(drives.get()));
    drive = dynamic_cast<cAZRODevice*>(drives->GetAt(0));
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->mDiskKind, kDiskKindConfiguration);
    ASSERT_TRUE(drive->Authenticate(settings::kFactoryPassPhrase));
    session = drive->OpenFingerprintSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->isOpen, 1u);
    ASSERT_EQ(PTSetGuiCallback(session, 0, 0, &StatusRecorder::Callback, &recorder), kPTOk);
  }

  // As the enrolment worker does: enrol, check the finger is not stored yet, store it.
  PTResult EnrollNewFinger(std::uint32_t* slot) {
    recorder.statuses.clear();
    PTResult result = PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, kEnrollTimeoutMs);
    if (result != kPTOk) return result;
    std::int32_t found = 0;
    result = PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 0, 0);
    if (result != kPTOk) return result;
    if (found != kPTNoSlot) return kPTErrGeneral;
    return PTStoreFinger(session, nullptr, slot);
  }

  struct Listed {
    std::uint32_t slot;
    Bytes data;
    bool operator==(const Listed&) const = default;
  };
  std::vector<Listed> List() {
    std::vector<Listed> listed;
    std::uint8_t* list = nullptr;
    EXPECT_EQ(PTFingerList(session, &list), kPTOk);
    if (list == nullptr) return listed;
    const std::uint8_t* at = list + 4;
    for (std::uint32_t i = 0; i < azro::device::FingerListCount(list); ++i) {
      PTFingerListEntry entry{};
      at = azro::device::ReadFingerListEntry(at, &entry);
      listed.push_back({entry.slot, Bytes(entry.data, entry.data + entry.length)});
    }
    return listed;
  }

  azro::testing::fingerprint::FakeClock clock;
  std::unique_ptr<cObjectArray> drives;
  cAZRODevice* drive = nullptr;
  PTSession* session = nullptr;
  StatusRecorder recorder;
};

Bytes Pattern(std::size_t size, std::uint8_t first) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + 7 * i);
  return bytes;
}

TEST_F(FingerprintEndToEndTest, FingersAreEnrolledStoredWithTheirDataListedAndDeleted) {
  PlugInAndAttach("new-finger");
  ASSERT_TRUE(drive->SetSessionState(10));

  // The login step: area 3 read, written anew and read back.
  std::uint16_t length = 0;
  std::uint8_t* data = nullptr;
  ASSERT_EQ(PTReadAppData(session, 3, &length, &data), kPTOk);
  EXPECT_EQ(Bytes(data, data + length), Bytes(32, 0));  // as it left the factory
  const Bytes area = Pattern(32, 0xA0);
  ASSERT_EQ(PTWriteAppData(session, 3, static_cast<std::uint16_t>(area.size()), area.data()), kPTOk);
  ASSERT_EQ(PTReadAppData(session, 3, &length, &data), kPTOk);
  EXPECT_EQ(Bytes(data, data + length), area);

  // Two fingers, with the shortest and the longest application data the application gives.
  std::vector<Listed> stored;
  for (const Bytes& record : {Pattern(17, 1), Pattern(96, 2)}) {
    SCOPED_TRACE(record.size());
    std::uint32_t slot = 0;
    ASSERT_EQ(EnrollNewFinger(&slot), kPTOk);
    EXPECT_EQ(recorder.statuses, kGoodEnrolment);
    const auto block = DataBlockOf(record);
    ASSERT_EQ(PTSetFingerData(session, slot, AsBlock(block)), kPTOk);
    stored.push_back({slot, record});
  }
  EXPECT_NE(stored[0].slot, stored[1].slot);
  EXPECT_EQ(List(), stored);

  ASSERT_EQ(PTDeleteFinger(session, stored[0].slot), kPTOk);
  EXPECT_EQ(List(), std::vector<Listed>{stored[1]});
  EXPECT_EQ(PTDeleteFinger(session, stored[0].slot), kPTErrNotFound);
  EXPECT_EQ(session->isOpen, 1u);
  EXPECT_TRUE(drive->SetSessionState(0));
}

TEST_F(FingerprintEndToEndTest, TheSameFingerTwiceIsFoundByTheDuplicateCheck) {
  PlugInAndAttach("same-finger");
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollNewFinger(&slot), kPTOk);
  std::uint32_t again = 0;
  EXPECT_EQ(EnrollNewFinger(&again), kPTErrGeneral);
  std::int32_t found = kPTNoSlot;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 0, 0), kPTOk);
  EXPECT_EQ(found, static_cast<std::int32_t>(slot));
  EXPECT_EQ(List().size(), 1u);
}

TEST_F(FingerprintEndToEndTest, ScriptedSensorStatusesReachTheStatusCallback) {
  // Each swipe that counts comes after two unusable attempts (28, then 33 and 2).
  PlugInAndAttach("new-finger", {"--swipe-statuses", "28,33,2,33,32,0"});
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollNewFinger(&slot), kPTOk);
  const std::vector<std::uint32_t> expected = {12, 28, 33, 2,  33, 32, 0, 13, 28, 33, 2,
                                               33, 32, 0,  14, 28, 33, 2, 33, 32, 0,  25};
  EXPECT_EQ(recorder.statuses, expected);
  EXPECT_EQ(List(), (std::vector<Listed>{{slot, {}}}));
}

TEST_F(FingerprintEndToEndTest, ScriptedSwipesThatFailTheEnrolment) {
  struct Case {
    const char* script;
    std::uint32_t stopAt;  // the status at which the callback stops the module; 99: never
    PTResult expected;
    std::vector<std::uint32_t> statuses;
  };
  const Case cases[] = {
      {"different-fingers", 99, kPTErrImagesDiffer, {12, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 26}},
      {"no-swipe", 12, kPTErrGeneral, {12}},  // nobody swipes; the user stops at the first prompt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PlugInAndAttach(c.script);
    recorder.goOn = [&](std::uint32_t status) { return status != c.stopAt; };
    recorder.statuses.clear();
    EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, kEnrollTimeoutMs), c.expected);
    EXPECT_EQ(recorder.statuses, c.statuses);
    std::uint32_t slot = 0;
    EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);  // nothing to store
    EXPECT_TRUE(List().empty());
    drives.reset();
    ASSERT_EQ(daemon->Stop(), 0);
    daemon.reset();
  }
}

}  // namespace
}  // namespace azro::testing
