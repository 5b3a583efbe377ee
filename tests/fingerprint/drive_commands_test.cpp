// Fingerprint commands through the whole drive: library, SCSI path, secure session and module.
#include <gtest/gtest.h>

#include "device/PTCommands.h"
#include "drive_module_fixture.h"
#include "module_session.h"

namespace azro::testing::fingerprint {
namespace {

using azro::emulator::Swipe;

// Each test starts over an attached channel with an open PT session, and every status the library
// reports is recorded.
class DriveCommandsTest : public DriveModuleTest {
 protected:
  void SetUp() override {
    DriveModuleTest::SetUp();
    OpenSession();
    ASSERT_EQ(PTSetGuiCallback(session, 0, 0, &StatusRecorder::Callback, &recorder), 0);
  }
  // Queues three swipes of one finger, enrols, and then stores. Before storing, it identifies:
  // found must stay -1, meaning no stored finger matches, and any other value gives kPTErrGeneral.
  // The first failing result is returned.
  PTResult EnrollAndStore(std::uint32_t finger, std::uint32_t* slot) {
    for (int i = 0; i < 3; ++i) Module().Knobs().swipes.push_back(Swipe{.finger = finger});
    PTResult result = PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000);
    if (result != kPTOk) return result;
    std::int32_t found = 0;
    result = PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 0, 0);
    if (result != kPTOk) return result;
    if (found != -1) return kPTErrGeneral;
    return PTStoreFinger(session, nullptr, slot);
  }
  std::uint32_t ListCount() {
    std::uint8_t* list = nullptr;
    EXPECT_EQ(PTFingerList(session, &list), kPTOk);
    // A failed list counts as empty, while the EXPECT above marks the test failed.
    return list != nullptr ? azro::device::FingerListCount(list) : 0;
  }

  StatusRecorder recorder;
};

TEST_F(DriveCommandsTest, LoginStepOnArea3) {
  std::uint16_t length = 0;
  ASSERT_NO_FATAL_FAILURE(StampLoginWordOnArea3(session, length));
  std::uint8_t* data = nullptr;
  ASSERT_EQ(PTReadAppData(session, 3, &length, &data), 0);
  // After the login stamp, bytes 24 to 27 of area 3 hold 03 00 01 00.
  EXPECT_EQ(Bytes(data + 24, data + 28), (Bytes{0x03, 0x00, 0x01, 0x00}));
}

TEST_F(DriveCommandsTest, EnrolIdentifyStoreSetListDelete) {
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollAndStore(5, &slot), 0);
  // Each of the three swipes opens with its own status (12, 13, 14), followed by 33, 32 and 0. The
  // enrolment ends with 25.
  EXPECT_EQ(recorder.statuses, (std::vector<std::uint32_t>{12, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 25}));

  const auto record = DataBlockOf(Bytes(96, 'r'));
  ASSERT_EQ(PTSetFingerData(session, slot, AsBlock(record)), 0);
  std::uint8_t* list = nullptr;
  ASSERT_EQ(PTFingerList(session, &list), 0);
  ASSERT_EQ(azro::device::FingerListCount(list), 1u);
  PTFingerListEntry entry{};
  // The entries start after the list's first 4 bytes, which FingerListCount reads.
  azro::device::ReadFingerListEntry(list + 4, &entry);
  EXPECT_EQ(entry.slot, slot);
  EXPECT_EQ(Bytes(entry.data, entry.data + entry.length), Bytes(96, 'r'));

  // The same finger again is found by the duplicate check.
  for (int i = 0; i < 3; ++i) Module().Knobs().swipes.push_back(Swipe{.finger = 5});
  ASSERT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000), 0);
  std::int32_t found = -1;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 0, 0), 0);
  // This time identify gives the stored slot, not -1.
  EXPECT_EQ(found, static_cast<std::int32_t>(slot));

  ASSERT_EQ(PTDeleteFinger(session, slot), 0);
  EXPECT_EQ(ListCount(), 0u);
}

TEST_F(DriveCommandsTest, TheEleventhStoreFindsTheMemoryFull) {
  // Ten fingers store. The eleventh store is refused as memory full, and the list still counts
  // ten.
  for (std::uint32_t finger = 1; finger <= 10; ++finger) {
    std::uint32_t slot = 0;
    ASSERT_EQ(EnrollAndStore(finger, &slot), 0) << finger;
  }
  std::uint32_t slot = 0;
  EXPECT_EQ(EnrollAndStore(11, &slot), kPTErrMemoryFull);
  EXPECT_EQ(ListCount(), 10u);
}

TEST_F(DriveCommandsTest, ImagesDifferAndTimeOut) {
  // The second swipe is a different finger from the other two, so the enrolment fails as images
  // differ.
  Module().Knobs().swipes = {Swipe{.finger = 1}, Swipe{.finger = 2}, Swipe{.finger = 1}};
  EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000), kPTErrImagesDiffer);
  Module().Knobs().swipes = {Swipe{.never = true}};
  // The swipe never comes, so after the 15 s limit the enrolment times out while the session stays
  // open.
  EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 15000), kPTErrEnrollTimeout);
  EXPECT_EQ(session->isOpen, 1u);
}

TEST_F(DriveCommandsTest, AbortFromTheCallback) {
  // Returning false at status 33 aborts at the first swipe. Nothing is enrolled, so the store then
  // finds nothing.
  recorder.goOn = [](std::uint32_t status) { return status != 33; };
  EXPECT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000), kPTErrGeneral);
  EXPECT_EQ(recorder.statuses, (std::vector<std::uint32_t>{12, 33}));
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);
}

TEST_F(DriveCommandsTest, CorruptedAnswerIsResentWithoutASecondStore) {
  ASSERT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, 120000), 0);
  // One answer is corrupted and must be resent. The store succeeds, the fault counter is used up,
  // and the module holds exactly one finger, not two.
  Module().Knobs().faults.corruptAnswers = 1;
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
  EXPECT_EQ(Module().Knobs().faults.corruptAnswers, 0u);
  EXPECT_EQ(Module().Store().Fingers().size(), 1u);
}

TEST_F(DriveCommandsTest, MultiPartFingerList) {
  for (std::uint32_t finger = 1; finger <= 3; ++finger) {
    std::uint32_t slot = 0;
    ASSERT_EQ(EnrollAndStore(finger, &slot), 0);
    const auto record = DataBlockOf(Bytes(90, static_cast<std::uint8_t>(finger)));
    ASSERT_EQ(PTSetFingerData(session, slot, AsBlock(record)), 0);
  }
  // The list answer now comes in parts of 64 bytes. After the first part, each further part is
  // asked for with a continue frame sent as 0xAB.
  Module().Knobs().faults.answerPartSize = 64;
  requests.clear();
  std::uint8_t* list = nullptr;
  ASSERT_EQ(PTFingerList(session, &list), 0);
  ASSERT_EQ(azro::device::FingerListCount(list), 3u);
  const std::uint8_t* at = list + 4;
  for (std::uint32_t finger = 1; finger <= 3; ++finger) {
    PTFingerListEntry entry{};
    at = azro::device::ReadFingerListEntry(at, &entry);
    EXPECT_EQ(Bytes(entry.data, entry.data + entry.length), Bytes(90, static_cast<std::uint8_t>(finger)));
  }
  EXPECT_GE(CountOf(0xAB), 5u);  // the command and a continue frame per further part
}

}  // namespace
}  // namespace azro::testing::fingerprint
