// The module channel through a software drive: chunks, polls, attaching and the session state.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "drive_module_fixture.h"

namespace azro::testing::fingerprint {
namespace {

// Every module request that reaches the drive's firmware is recorded by code and size. The tests
// compare those records and the fake clock's sleep total against what the channel should cost.
class DriveChannelTest : public DriveModuleTest {
 protected:
  // Attaching polls the module itself. Clearing the record afterwards leaves only the test's own
  // traffic to count.
  void Attached() {
    ASSERT_TRUE(comm.Attach(&drive->mCrypto));
    requests.clear();
  }
  // Bytes are 0, 1, 2 and so on, wrapping past 255. Up to 4096 of them only fill the output area
  // and send nothing.
  void Put(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(comm.PutChar(static_cast<std::uint8_t>(i)));
  }
  // A finger-list command written by hand: the module then has an answer frame to give.
  void AskForTheFingerList() {
    // The bytes are used as they stand. The test relies only on the module then answering with a
    // frame that starts with 0x02.
    const std::uint8_t frame[] = {0x02, 0x00, 0x00, 0x07, 0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x10, 0x03, 0xFC, 0x6A};
    for (std::uint8_t b : frame) ASSERT_TRUE(comm.PutChar(b));
    ASSERT_TRUE(comm.Flush());
  }
};

TEST_F(DriveChannelTest, BlocksGoAsChunksOfAtMost384Bytes) {
  Attached();
  struct Case {
    std::size_t bytes;
    std::vector<ModuleRequest> chunks;
  };
  // Every chunk followed by another has code 0x1AB, and the last has 0xAB. For example, 1000 bytes
  // split as 384 + 384 + 232.
  const Case cases[] = {
      {1, {{0xAB, 1}}},
      {384, {{0xAB, 384}}},
      {385, {{0x1AB, 384}, {0xAB, 1}}},
      {768, {{0x1AB, 384}, {0xAB, 384}}},
      {1000, {{0x1AB, 384}, {0x1AB, 384}, {0xAB, 232}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    requests.clear();
    Put(c.bytes);
    const std::uint64_t sleptBefore = clock.Slept();
    ASSERT_TRUE(comm.Flush());
    ASSERT_EQ(requests.size(), c.chunks.size());
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(requests[i].code, c.chunks[i].code);
      EXPECT_EQ(requests[i].size, c.chunks[i].size);
    }
    // Each chunk costs 300 ms of the fake clock, so 1000 bytes in three chunks cost 900 ms.
    EXPECT_EQ(clock.Slept() - sleptBefore, 300u * c.chunks.size());
  }
  requests.clear();
  EXPECT_TRUE(comm.Flush());  // nothing waiting: nothing sent
  EXPECT_TRUE(requests.empty());
}

TEST_F(DriveChannelTest, PutCharOnAFullBufferSendsItFirst) {
  Attached();
  Put(4096);
  EXPECT_TRUE(requests.empty());
  ASSERT_TRUE(comm.PutChar(0xEE));
  // 4096 = 10 × 384 + 256, which makes eleven requests.
  EXPECT_EQ(requests.size(), 11u);  // 4096 bytes: ten full chunks and one of 256
  EXPECT_EQ(requests.back().code, 0xAB);
  EXPECT_EQ(requests.back().size, 256);
  requests.clear();
  // The byte that forced the send was kept after it, so the flush carries just that one byte.
  ASSERT_TRUE(comm.Flush());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].size, 1);
}

TEST_F(DriveChannelTest, AnIdleModuleIsPolled39TimesPerRead) {
  Attached();
  const std::uint64_t sleptBefore = clock.Slept();
  std::uint8_t byte = 0;
  // With nothing to read, all 39 polls of one cycle run and the read fails after 39 × 100 ms =
  // 3900 ms.
  EXPECT_FALSE(comm.GetChar(&byte));
  EXPECT_EQ(requests.size(), 39u);
  EXPECT_EQ(CountOf(0xAD), 39u);
  EXPECT_EQ(clock.Slept() - sleptBefore, 39u * 100);
}

TEST_F(DriveChannelTest, ABabblingModuleCannotOverflowTheInputArea) {
  Attached();
  Module().Knobs().faults.babble = true;
  std::uint8_t byte = 0;
  // The read fails once a poll's data would not fit, instead of writing past the 4096-byte area.
  EXPECT_FALSE(comm.GetChar(&byte));
  // Ten chunks of 384 bytes fit the 4096-byte area, the eleventh does not.
  EXPECT_EQ(CountOf(0xAD), 11u);
}

TEST_F(DriveChannelTest, AReadGoesOnWhileTheModuleHasMorePendingButNotForever) {
  Attached();
  struct Case {
    const char* what;
    std::deque<std::uint16_t> answers;  // the first polls' answer codes, without data
    bool frameWaiting;                  // the module has an answer frame to give after them
    bool read;
    std::size_t polls;
  };
  // A code of 6 marks a complete block. 0x106 marks a complete block with more to come, so it
  // opens another cycle. An endless run of 0x106 is cut off after 32 cycles of one poll each, and
  // that read fails.
  const Case cases[] = {
      {"block complete ends the read", {6}, false, true, 1},
      {"0x106: a second cycle follows and brings the frame", {0x106}, true, true, 2},
      {"0x106 then an idle module: a whole second cycle", {0x106}, false, true, 1 + 39},
      {"0x106 without end: given up after 32 cycles", std::deque<std::uint16_t>(1000, 0x106), false, false, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops anything left from the previous case in both directions, so each case starts empty.
    comm.Purge(true, true);
    if (c.frameWaiting) AskForTheFingerList();
    // The queued codes answer the first polls in place of the module's own answers.
    Module().Knobs().faults.pollAnswers = c.answers;
    requests.clear();
    EXPECT_EQ(comm.ReadBlock(), c.read);
    EXPECT_EQ(CountOf(0xAD), c.polls);
    std::uint8_t byte = 0;
    if (c.frameWaiting) {
      ASSERT_TRUE(comm.GetChar(&byte));
      EXPECT_EQ(byte, 0x02);
      EXPECT_EQ(CountOf(0xAD), c.polls);  // the byte came with the read
    }
  }
}

TEST_F(DriveChannelTest, NullByteSkipsOneInputByte) {
  Attached();
  AskForTheFingerList();
  requests.clear();
  std::uint8_t start = 0;
  ASSERT_TRUE(comm.GetChar(&start));
  EXPECT_EQ(start, 0x02);
  // The whole answer frame came back with one poll, so later bytes need no further requests.
  EXPECT_EQ(CountOf(0xAD), 1u);        // the answer came whole with the first poll
  // A null target consumes one input byte without storing it.
  ASSERT_TRUE(comm.GetChar(nullptr));  // header byte 0 skipped
  std::uint8_t second = 0;
  ASSERT_TRUE(comm.GetChar(&second));
  EXPECT_EQ(second >> 4, 0);  // header byte 1: sequence 0
}

TEST_F(DriveChannelTest, AttachWaitsForTheModule) {
  struct Case {
    std::uint32_t notReadyPolls;
    std::uint32_t cycles;
  };
  // Each wait cycle is two polls and 1200 ms. The not-ready polls use up whole cycles, and the
  // next cycle attaches. For example, 4 not-ready polls give 3 cycles, 6 polls and 3600 ms.
  for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{4, 3}}) {
    SCOPED_TRACE(c.notReadyPolls);
    firmware->Module().PowerCycle();
    Module().Knobs().faults.notReadyPolls = c.notReadyPolls;
    requests.clear();
    const std::uint64_t sleptBefore = clock.Slept();
    EXPECT_TRUE(comm.Attach(&drive->mCrypto));
    EXPECT_EQ(CountOf(0xAD), 2 * c.cycles);
    EXPECT_EQ(clock.Slept() - sleptBefore, 1200u * c.cycles);
  }
}

TEST_F(DriveChannelTest, AttachFollowsTheModulesReadinessAnswers) {
  struct Case {
    std::vector<std::uint16_t> readiness;  // the second answer of each cycle, the one that decides
    bool attached;
  };
  // From these cases, 8 and 19 keep the wait going, 0 and 0x106 attach, and 21 or 22 end the
  // attach as failed in that cycle.
  const Case cases[] = {
      {{8, 19, 0}, true}, {{21}, false}, {{22}, false}, {{19, 8, 22}, false}, {{8, 0x106}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.readiness));
    // The first answer of a cycle is not looked at: "ready" there must not end the wait.
    std::deque<std::uint16_t> answers;
    // Each cycle takes two answers: a 0 that is ignored, then the deciding code.
    for (std::uint16_t code : c.readiness) answers.insert(answers.end(), {0, code});
    Module().Knobs().faults.pollAnswers = answers;
    requests.clear();
    const std::uint64_t sleptBefore = clock.Slept();
    EXPECT_EQ(comm.Attach(&drive->mCrypto), c.attached);
    EXPECT_EQ(CountOf(0xAD), 2 * c.readiness.size());
    EXPECT_EQ(clock.Slept() - sleptBefore, 1200u * c.readiness.size());
    requests.clear();
    // Only an attached channel sends the single 0xAF request.
    EXPECT_EQ(comm.SetSessionState(10), c.attached);  // a failed attach leaves the channel detached
    EXPECT_EQ(requests.size(), c.attached ? 1u : 0u);
  }
}

TEST_F(DriveChannelTest, ALostAnswerAfterAnAnsweredCycleCountsAsReady) {
  Module().Knobs().faults.notReadyPolls = 2;
  // The hook runs before the module answers. With two not-ready polls, request 3 is the first poll
  // of the second cycle, so its answer is lost, and the attach still ends ready after 3 polls
  // instead of 4.
  onRequest = [this](std::size_t count) {
    if (count == 3) firmware->Session().Faults().damageNextAnswer = azro::emulator::PacketDamage::Seal;
  };
  EXPECT_TRUE(comm.Attach(&drive->mCrypto));
  EXPECT_EQ(CountOf(0xAD), 3u);
}

TEST_F(DriveChannelTest, AModuleThatNeverGetsReadyIsGivenUp) {
  Module().Knobs().faults.neverReady = true;
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  // 50 cycles × 1200 ms = 60 s.
  EXPECT_EQ(CountOf(0xAD), 100u);  // fifty cycles, over a minute
  requests.clear();
  EXPECT_FALSE(comm.SetSessionState(10));  // detached
  EXPECT_TRUE(requests.empty());
}

TEST_F(DriveChannelTest, AModuleThatFailsIsNotAttached) {
  Module().Knobs().faults.reportsFailure = true;
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  // A failure reported in the first cycle ends the attach after its two polls.
  EXPECT_EQ(CountOf(0xAD), 2u);
  fmReq request{kFMReqPoll, 0, {}};
  requests.clear();
  EXPECT_FALSE(comm.SendRequest(&request));
  EXPECT_TRUE(requests.empty());
}

TEST_F(DriveChannelTest, SessionStateArrivesWithItsLowBitAndHighNibbleCleared) {
  Attached();
  // Only bits 1 to 3 survive. For example, 15 becomes 14, and 0xFC & 0x0E = 0x0C = 12.
  for (const auto& [sent, seen] : {std::pair{15, 14}, std::pair{0, 0}, std::pair{10, 10}, std::pair{0xFC, 12}}) {
    ASSERT_TRUE(comm.SetSessionState(static_cast<std::uint8_t>(sent)));
    EXPECT_EQ(Module().SessionState(), seen);
  }
  EXPECT_EQ(requests.back().code, 0xAF);
  EXPECT_EQ(requests.back().size, 1);
}

TEST_F(DriveChannelTest, DetachedChannelSendsNothing) {
  fmReq request{kFMReqPoll, 0, {}};
  EXPECT_FALSE(comm.SendRequest(&request));
  EXPECT_FALSE(comm.ReceiveResponse(&request));
  // A null crypto object is refused without any request.
  EXPECT_FALSE(comm.Attach(nullptr));
  EXPECT_TRUE(requests.empty());
}

class DriveWithoutSessionTest : public DriveModuleTest {
 protected:
  // Skips the base SetUp, so the drive has no authenticated secure session.
  void SetUp() override { ASSERT_NE(drive, nullptr); }
};

TEST_F(DriveWithoutSessionTest, AChannelWhoseSessionFailedRefusesToSend) {
  EXPECT_FALSE(drive->Authenticate("WRONG PASS PHRASE"));
  host.ClearCalls();
  // After the failed authentication, both the attach and the session-state call fail without a
  // single call reaching the host.
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(comm.SetSessionState(10));
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
}  // namespace azro::testing::fingerprint
