// The fingerprint commands carried out by the software drive's module.
#include <gtest/gtest.h>

#include <algorithm>

#include "module_session.h"

namespace azro::testing::fingerprint {
namespace {

using azro::emulator::FingerprintModule;
using azro::emulator::Swipe;

class ModuleCommandsTest : public ModuleSessionTest {};

// The login word is stamped through one session. A second module on the same StateStore, opened
// through its own DirectModuleComm, then reads area 3 back with the same length and with bytes 03
// 00 01 00 at offsets 24 to 27. So what was written lives in the store and outlasts the first
// module.
TEST_F(ModuleCommandsTest, Area3ReadsFromTheFactoryAndKeepsWhatIsWritten) {
  std::uint16_t length = 0;
  ASSERT_NO_FATAL_FAILURE(StampLoginWordOnArea3(session, length));
  std::uint8_t* data = nullptr;

  FingerprintModule restarted(state, clock);
  DirectModuleComm otherComm(restarted);
  PTSession* other = nullptr;
  ASSERT_EQ(PTOpen(nullptr, otherComm.Table(), &other), 0);
  std::uint16_t again = 0;
  ASSERT_EQ(PTReadAppData(other, 3, &again, &data), 0);
  ASSERT_EQ(again, length);
  EXPECT_EQ(Bytes(data + 24, data + 28), (Bytes{0x03, 0x00, 0x01, 0x00}));
  PTClose(other);
}

// Area 999 is refused with kPTErrInvalidParameter for both reading and writing. Unlike a failure
// on the link, this refusal leaves isOpen at 1.
TEST_F(ModuleCommandsTest, AreasTheModuleDoesNotHaveAreRefused) {
  std::uint16_t length = 0;
  std::uint8_t* data = nullptr;
  EXPECT_EQ(PTReadAppData(session, 999, &length, &data), kPTErrInvalidParameter);
  const std::uint8_t byte = 1;
  EXPECT_EQ(PTWriteAppData(session, 999, 1, &byte), kPTErrInvalidParameter);
  EXPECT_EQ(session->isOpen, 1u);  // a refused command leaves the link alive
}

// Two enrolments stored in turn get different slots. List gives them in the order stored: the
// first, with no data set, has length 0, and the second carries the 96 bytes that were set. After
// the first is deleted, deleting it again or setting its data gives kPTErrNotFound.
TEST_F(ModuleCommandsTest, FingerDataIsSetListedAndDeleted) {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  ASSERT_EQ(EnrollAndStore(0, &first), 0);
  ASSERT_EQ(EnrollAndStore(0, &second), 0);
  EXPECT_NE(first, second);

  const Bytes record(96, 0xAB);
  const auto block = DataBlockOf(record);
  ASSERT_EQ(PTSetFingerData(session, second, AsBlock(block)), 0);

  auto entries = List();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].slot, first);
  EXPECT_EQ(entries[0].length, 0u);
  EXPECT_EQ(entries[1].slot, second);
  EXPECT_EQ(Bytes(entries[1].data, entries[1].data + entries[1].length), record);

  ASSERT_EQ(PTDeleteFinger(session, first), 0);
  entries = List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].slot, second);

  EXPECT_EQ(PTDeleteFinger(session, first), kPTErrNotFound);
  EXPECT_EQ(PTSetFingerData(session, first, AsBlock(block)), kPTErrNotFound);
}

// PowerCycle keeps the stored finger but drops the enrolment that was never stored, so storing it
// afterwards gives kPTErrNotFound.
TEST_F(ModuleCommandsTest, StoredFingersOutliveARestartButTheLastEnrolmentDoesNot) {
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollAndStore(0, &slot), 0);
  ScriptSwipes(0);
  ASSERT_EQ(Enroll(), 0);

  module.PowerCycle();
  EXPECT_EQ(List().size(), 1u);
  std::uint32_t again = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &again), kPTErrNotFound);
}

// The expected statuses are three prompts, 12, 13 and 14, each followed by 33, 32, 0 for its
// swipe, and then 25. Identifying the new enrolment before storing it gives -1, since no stored
// finger matches it. Storing it then yields the slot that List reports.
TEST_F(ModuleCommandsTest, EnrolmentReportsEverySwipeInOrder) {
  ASSERT_EQ(Enroll(), 0);
  const std::vector<std::uint32_t> expected{12, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 25};
  EXPECT_EQ(recorder.statuses, expected);
  std::int32_t found = 0;
  ASSERT_EQ(IdentifyLast(&found), 0);
  EXPECT_EQ(found, -1);
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].slot, slot);
}

// At least 6300 ms: 3 × (1500 + 2 × 300).
TEST_F(ModuleCommandsTest, EnrolmentTakesAsLongAsTheSwipes) {
  const std::uint32_t before = clock.Milliseconds();
  ASSERT_EQ(Enroll(), 0);
  // Three swipes 1.5 s after their prompts, and two 300 ms steps in each.
  EXPECT_GE(clock.Milliseconds() - before, 3u * (1500 + 600));
}

// Five swipes produce three good ones. The swipes ending in 28 and in 2 are reported under the
// second prompt, 13, and each is followed by the next swipe with no new prompt.
TEST_F(ModuleCommandsTest, UnusableSwipesAreRepeatedWithoutANewPrompt) {
  Knobs().swipes.push_back(Swipe{.finger = 4});
  Knobs().swipes.push_back(Swipe{.finger = 4, .statuses = {33, 28}});
  Knobs().swipes.push_back(Swipe{.finger = 4, .statuses = {33, 2}});
  Knobs().swipes.push_back(Swipe{.finger = 4});
  Knobs().swipes.push_back(Swipe{.finger = 4});
  ASSERT_EQ(Enroll(), 0);
  const std::vector<std::uint32_t> expected{12, 33, 32, 0, 13, 33, 28, 33, 2, 33, 32, 0, 14, 33, 32, 0, 25};
  EXPECT_EQ(recorder.statuses, expected);
}

// The first swipe's statuses are split at 28 into three attempts under prompt 12: 28, then 33, 2,
// then 33, 32, 0. ScriptSwipes(4, 2) adds the other two swipes. Five tries, each at least 1500 ms,
// give the 7500 ms bound, and the finger can still be stored.
TEST_F(ModuleCommandsTest, ARetryCodeEndsAnAttemptAndTheStatusesAfterItAreTheNextAttempt) {
  Knobs().swipes.push_back(Swipe{.finger = 4, .statuses = {28, 33, 2, 33, 32, 0}});
  ScriptSwipes(4, 2);
  const std::uint32_t before = clock.Milliseconds();
  ASSERT_EQ(Enroll(), 0);
  const std::vector<std::uint32_t> expected{12, 28, 33, 2, 33, 32, 0, 13, 33, 32, 0, 14, 33, 32, 0, 25};
  EXPECT_EQ(recorder.statuses, expected);
  // The user took three tries over the first swipe, each at a person's pace.
  EXPECT_GE(clock.Milliseconds() - before, 5u * 1500);
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), 0);
}

// Each case first runs a good enrolment and does not store it, then runs one that fails. The
// failure also discards the good one, so storing and identifying both give kPTErrNotFound and the
// list keeps its size. A stopAt of 99 matches no status in these cases.
TEST_F(ModuleCommandsTest, AnEnrolmentThatFailsLeavesNothingToStore) {
  struct Case {
    const char* what;
    Swipe swipe;           // every swipe of the second enrolment
    std::uint32_t stopAt;  // the status at which the host stops the module; 99: never
    std::uint32_t timeoutMs;
    PTResult result;
  };
  const Case cases[] = {
      {"images differ", Swipe{.finger = azro::emulator::kAnotherNewFingerEachSwipe}, 99, 120000, kPTErrImagesDiffer},
      {"stopped by the host", Swipe{.finger = 8}, 13, 120000, kPTErrGeneral},
      {"timed out", Swipe{.never = true}, 99, 5000, kPTErrEnrollTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t stored = List().size();
    // A good enrolment, not stored; then another that does not end well.
    ScriptSwipes(7);
    ASSERT_EQ(Enroll(), 0);
    for (int i = 0; i < 3; ++i) Knobs().swipes.push_back(c.swipe);
    recorder.goOn = [&](std::uint32_t status) { return status != c.stopAt; };
    EXPECT_EQ(Enroll(c.timeoutMs), c.result);
    // goOn and the swipes are reset so the next case, and the fixture's later use, start clean.
    recorder.goOn = [](std::uint32_t) { return true; };
    Knobs().swipes.clear();

    std::uint32_t slot = 0;
    EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);
    std::int32_t found = 0;
    EXPECT_EQ(IdentifyLast(&found), kPTErrNotFound);
    EXPECT_EQ(List().size(), stored);
  }
}

// A second enrolment of finger 7 is identified as the stored slot. Called with a match pointer,
// PTIdentify hands back a non-null match.
TEST_F(ModuleCommandsTest, IdentifyFindsAFingerAlreadyStored) {
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollAndStore(7, &slot), 0);
  ScriptSwipes(7);
  ASSERT_EQ(Enroll(), 0);
  std::int32_t found = -1;
  ASSERT_EQ(IdentifyLast(&found), 0);
  EXPECT_EQ(found, static_cast<std::int32_t>(slot));

  std::uint8_t* match = nullptr;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, &match, 0, 0), 0);
  EXPECT_NE(match, nullptr);
}

// With a 30000 ms time-out, PTIdentify takes a swipe itself: one prompt, one swipe's 33, 32, 0,
// and then 25. The statuses are cleared first so that only these remain.
TEST_F(ModuleCommandsTest, IdentifyWithASwipe) {
  std::uint32_t slot = 0;
  ASSERT_EQ(EnrollAndStore(9, &slot), 0);
  recorder.statuses.clear();
  ScriptSwipes(9, 1);
  std::int32_t found = -1;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 30000, 0), 0);
  EXPECT_EQ(found, static_cast<std::int32_t>(slot));
  EXPECT_EQ(recorder.statuses, (std::vector<std::uint32_t>{12, 33, 32, 0, 25}));
}

// Without any enrolment there is nothing to identify.
TEST_F(ModuleCommandsTest, IdentifyWithoutAnEnrolmentIsNotFound) {
  std::int32_t found = 0;
  EXPECT_EQ(IdentifyLast(&found), kPTErrNotFound);
}

// Ten stored fingers fill the memory, so the eleventh is refused with kPTErrMemoryFull and the
// count stays at 10.
TEST_F(ModuleCommandsTest, TheEleventhFingerFindsTheMemoryFull) {
  for (int i = 0; i < 10; ++i) {
    std::uint32_t slot = 0;
    ASSERT_EQ(EnrollAndStore(0, &slot), 0) << i;
  }
  ScriptSwipes(0);
  ASSERT_EQ(Enroll(), 0);
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrMemoryFull);
  EXPECT_EQ(List().size(), 10u);
}

// Fingers 1, 1, 2: the third swipe differs, so the enrolment fails with kPTErrImagesDiffer and a
// last status of 26, and nothing is left to store.
TEST_F(ModuleCommandsTest, SwipesOfDifferentFingersDiffer) {
  Knobs().swipes = {Swipe{.finger = 1}, Swipe{.finger = 1}, Swipe{.finger = 2}};
  EXPECT_EQ(Enroll(), kPTErrImagesDiffer);
  EXPECT_EQ(recorder.statuses.back(), 26u);
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);
}

// With kAnotherNewFingerEachSwipe as the default, each swipe is a new finger, so both enrolments
// fail the same way and the list stays empty.
TEST_F(ModuleCommandsTest, AnotherNewFingerAtEachSwipeDiffersAtEveryEnrolment) {
  Knobs().defaultSwipe.finger = azro::emulator::kAnotherNewFingerEachSwipe;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    recorder.statuses.clear();
    EXPECT_EQ(Enroll(), kPTErrImagesDiffer);
    EXPECT_EQ(recorder.statuses.back(), 26u);
  }
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);
  EXPECT_TRUE(List().empty());
}

// The swipe never comes. The enrolment ends with kPTErrEnrollTimeout after at least 20000 ms on
// the clock, the link stays open, and each reported status is the prompt 12, which comes at least
// twice.
TEST_F(ModuleCommandsTest, NoSwipeTimesOut) {
  Knobs().swipes = {Swipe{.never = true}};
  const std::uint32_t before = clock.Milliseconds();
  EXPECT_EQ(Enroll(20000), kPTErrEnrollTimeout);
  EXPECT_GE(clock.Milliseconds() - before, 20000u);
  EXPECT_EQ(session->isOpen, 1u);
  // The module prompted again while it waited.
  EXPECT_GE(recorder.statuses.size(), 2u);
  EXPECT_EQ(std::count(recorder.statuses.begin(), recorder.statuses.end(), 12u),
            static_cast<std::ptrdiff_t>(recorder.statuses.size()));
}

// goOn returns false at the third prompt, and the module's cancellation comes back as
// kPTErrGeneral. The List that follows succeeds, which shows the link is still usable.
TEST_F(ModuleCommandsTest, TheCallbackStopsAWaitingModule) {
  Knobs().swipes = {Swipe{.never = true}};
  int prompts = 0;
  recorder.goOn = [&](std::uint32_t) { return ++prompts < 3; };
  EXPECT_EQ(Enroll(0), kPTErrGeneral);  // the module's "cancelled"
  EXPECT_EQ(prompts, 3);
  // The link is still good for the next command.
  EXPECT_EQ(List().size(), 0u);
}

// goOn stops the module at the second prompt, 13, after one good swipe.
TEST_F(ModuleCommandsTest, StoppingInTheMiddleOfAnEnrolmentStoresNothing) {
  recorder.goOn = [](std::uint32_t status) { return status != 13; };
  EXPECT_EQ(Enroll(), kPTErrGeneral);
  std::uint32_t slot = 0;
  EXPECT_EQ(PTStoreFinger(session, nullptr, &slot), kPTErrNotFound);
}

// PTEnroll with a template pointer and a slot pointer stores the finger (the list size is 1) and
// hands back its record. Storing that record through kPTTemplateRecord yields a slot other than
// the first and a second entry.
TEST_F(ModuleCommandsTest, EnrolmentCanHandBackASlotAndATemplate) {
  std::uint32_t slot = 0;
  std::uint8_t* templ = nullptr;
  ASSERT_EQ(PTEnroll(session, 3, 0, &templ, &slot, nullptr, 120000), 0);
  ASSERT_NE(templ, nullptr);
  const Bytes record(templ, templ + 12);  // before the next command reuses the work buffer
  EXPECT_EQ(List().size(), 1u);

  // The record stores the same finger again.
  PTTemplateRef ref{};
  ref.kind = kPTTemplateRecord;
  ref.record = record.data();
  std::uint32_t again = 0;
  ASSERT_EQ(PTStoreFinger(session, &ref, &again), 0);
  EXPECT_NE(again, slot);
  EXPECT_EQ(List().size(), 2u);
}

}  // namespace
}  // namespace azro::testing::fingerprint
