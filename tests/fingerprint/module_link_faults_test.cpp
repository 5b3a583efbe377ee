// The link between the library and the software drive's module when frames go wrong.
#include <gtest/gtest.h>

#include "device/LinkTransport.h"
#include "module_session.h"

namespace azro::testing::fingerprint {
namespace {

class ModuleLinkFaultsTest : public ModuleSessionTest {
 protected:
  azro::emulator::ModuleFaults& Faults() { return Knobs().faults; }
  // Enrols a new finger so that a store has something to store.
  void EnrollOnce() {
    ScriptSwipes(0);
    ASSERT_EQ(Enroll(), 0);
  }
};

// One corrupted answer must leave the store successful and the fault counter at zero, and the list
// must hold exactly one entry with the returned slot, so the resent answer did not store the
// finger a second time.
TEST_F(ModuleLinkFaultsTest, CorruptedAnswerIsResentWithoutASecondStore) {
  EnrollOnce();
  Faults().corruptAnswers = 1;
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
  EXPECT_EQ(Faults().corruptAnswers, 0u);
  const auto entries = List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].slot, slot);
}

// One dropped answer must still let the store succeed, and the list must then hold one entry with
// the returned slot; the time check below compares against kLinkAnswerWaitMs on the fake clock,
// which only moves when the host waits.
TEST_F(ModuleLinkFaultsTest, LostAnswerIsAnsweredAgainAfterTheHostTimesOut) {
  EnrollOnce();
  Faults().dropAnswers = 1;
  std::uint32_t slot = 0;
  const std::uint32_t before = clock.Milliseconds();
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
  EXPECT_GT(clock.Milliseconds() - before, kLinkAnswerWaitMs);  // the host waited and sent its request again
  const auto entries = List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].slot, slot);
}

// A damaged request must be used up by the module (counter back to zero), and the list call must
// still end normally, empty because nothing was enrolled.
TEST_F(ModuleLinkFaultsTest, DamagedRequestIsAskedForAgain) {
  Faults().corruptRequests = 1;
  EXPECT_EQ(List().size(), 0u);
  EXPECT_EQ(Faults().corruptRequests, 0u);
}

// With two answers lost in a row, the first call times out and closes the session; a later call on
// the closed session reports kPTErrCommunication instead of timing out again.
TEST_F(ModuleLinkFaultsTest, AnswersLostTwiceEndTheSession) {
  Faults().dropAnswers = 2;
  std::uint8_t* list = nullptr;
  EXPECT_EQ(PTFingerList(session, &list), kPTErrTimeout);
  EXPECT_EQ(session->isOpen, 0u);
  EXPECT_EQ(PTFingerList(session, &list), kPTErrCommunication);
}

// A single out-of-order sequence number fails the call with kPTErrCommunication and also closes
// the session.
TEST_F(ModuleLinkFaultsTest, WrongSequenceEndsTheSession) {
  Faults().wrongSequence = 1;
  std::uint8_t* list = nullptr;
  EXPECT_EQ(PTFingerList(session, &list), kPTErrCommunication);
  EXPECT_EQ(session->isOpen, 0u);
}

// Fifty busy replies before the real answer must still end in a normal, empty list.
TEST_F(ModuleLinkFaultsTest, BusyStormIsWaitedOut) {
  Faults().busyBeforeAnswer = 50;
  EXPECT_EQ(List().size(), 0u);
}

TEST_F(ModuleLinkFaultsTest, EndlessBusyStormGivesUp) {
  // 0xFFFFFFFF busy replies never run out, so the host must stop waiting by itself, report
  // kPTErrTimeout and close the session.
  Faults().busyBeforeAnswer = 0xFFFFFFFF;
  std::uint8_t* list = nullptr;
  EXPECT_EQ(PTFingerList(session, &list), kPTErrTimeout);
  EXPECT_EQ(session->isOpen, 0u);
}

TEST_F(ModuleLinkFaultsTest, FingerListInManyPartsIsTheSameList) {
  for (int i = 0; i < 10; ++i) {
    std::uint32_t slot = 0;
    ASSERT_EQ(EnrollAndStore(0, &slot), 0);
    const auto block = DataBlockOf(Bytes(96, static_cast<std::uint8_t>(i)));
    ASSERT_EQ(PTSetFingerData(session, slot, AsBlock(block)), 0);
  }
  const auto whole = List();
  Bytes wholeBytes;
  for (const auto& e : whole) wholeBytes.insert(wholeBytes.end(), e.data, e.data + e.length);

  // With answers split into 100-byte parts, the list must give the same ten slots in order and the
  // same joined data bytes as the whole answer did; the chunk count of comm shows that the parted
  // path was taken.
  Faults().answerPartSize = 100;
  const auto parts = List();
  ASSERT_EQ(parts.size(), 10u);
  Bytes partBytes;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].slot, whole[i].slot);
    partBytes.insert(partBytes.end(), parts[i].data, parts[i].data + parts[i].length);
  }
  EXPECT_EQ(partBytes, wholeBytes);
  EXPECT_GT(comm.chunks, 0u);
}

// Each replaced answer is malformed in one way, and each command must return kPTErrBadAnswer; for
// the enrolment, no status may reach the recorder.
TEST_F(ModuleLinkFaultsTest, MalformedAnswersFromTheModuleEndCleanly) {
  std::uint8_t* pointer = nullptr;
  std::uint16_t length = 0;
  // A finger list whose count runs past the answer.
  Faults().replaceNextAnswer = Bytes{0, 0, 0x0D, 0x02, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(PTFingerList(session, &pointer), kPTErrBadAnswer);
  // Area data longer than the answer.
  Faults().replaceNextAnswer = Bytes{0, 0, 0x0C, 0x04, 0xFF, 0x07, 0, 0, 1, 2, 3};
  EXPECT_EQ(PTReadAppData(session, 3, &length, &pointer), kPTErrBadAnswer);
  // A GUI callback request whose data runs past its frame.
  Faults().replaceNextAnswer = Bytes{0, 0, 0x02, 0x22, 1, 0, 0, 0, 12, 0, 0, 0, 0x40, 0, 0, 0, 0};
  EXPECT_EQ(Enroll(), kPTErrBadAnswer);
  EXPECT_TRUE(recorder.statuses.empty());
  // An answer in parts larger than the work buffer.
  Faults().replaceNextAnswer = Bytes(3000, 0);
  EXPECT_EQ(PTFingerList(session, &pointer), kPTErrBadAnswer);
}

}  // namespace
}  // namespace azro::testing::fingerprint
