// The module channel through a software drive: chunks, polls, attaching and the session state.
#include <gtest/gtest.h>

#include "drive_module_fixture.h"

namespace fingerprint_test {
namespace {

class DriveChannelTest : public DriveModuleTest {
 protected:
  void Attached() {
    ASSERT_TRUE(comm.Attach(&drive->mCrypto));
    requests.clear();
  }
  void Put(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(comm.PutChar(static_cast<std::uint8_t>(i)));
  }
};

TEST_F(DriveChannelTest, BlocksGoAsChunksOfAtMost384Bytes) {
  Attached();
  struct Case {
    std::size_t bytes;
    std::vector<ModuleRequest> chunks;
  };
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
  EXPECT_EQ(requests.size(), 11u);  // 4096 bytes: ten full chunks and one of 256
  EXPECT_EQ(requests.back().code, 0xAB);
  EXPECT_EQ(requests.back().size, 256);
  requests.clear();
  ASSERT_TRUE(comm.Flush());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].size, 1);
}

TEST_F(DriveChannelTest, AnIdleModuleIsPolled39TimesPerRead) {
  Attached();
  const std::uint64_t sleptBefore = clock.Slept();
  std::uint8_t byte = 0;
  EXPECT_FALSE(comm.GetChar(&byte));
  EXPECT_EQ(requests.size(), 39u);
  EXPECT_EQ(CountOf(0xAD), 39u);
  EXPECT_EQ(clock.Slept() - sleptBefore, 39u * 100);
}

TEST_F(DriveChannelTest, ABabblingModuleCannotOverflowTheInputArea) {
  Attached();
  Module().Knobs().faults.babble = true;
  std::uint8_t byte = 0;
  EXPECT_FALSE(comm.GetChar(&byte));
  // Ten chunks of 384 bytes fit the 4096-byte area, the eleventh does not.
  EXPECT_EQ(CountOf(0xAD), 11u);
}

TEST_F(DriveChannelTest, NullByteSkipsOneInputByte) {
  Attached();
  // A finger-list command written by hand makes the module answer with a frame.
  const std::uint8_t frame[] = {0x02, 0x00, 0x00, 0x07, 0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x10, 0x03, 0xFC, 0x6A};
  for (std::uint8_t b : frame) ASSERT_TRUE(comm.PutChar(b));
  ASSERT_TRUE(comm.Flush());
  requests.clear();
  std::uint8_t start = 0;
  ASSERT_TRUE(comm.GetChar(&start));
  EXPECT_EQ(start, 0x02);
  EXPECT_EQ(CountOf(0xAD), 1u);  // the answer came whole with the first poll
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

TEST_F(DriveChannelTest, ALostAnswerAfterAnAnsweredCycleCountsAsReady) {
  Module().Knobs().faults.notReadyPolls = 2;
  onRequest = [this](std::size_t count) {
    if (count == 3) firmware->Session().Faults().damageNextAnswer = azro::emulator::PacketDamage::Seal;
  };
  EXPECT_TRUE(comm.Attach(&drive->mCrypto));
  EXPECT_EQ(CountOf(0xAD), 3u);
}

TEST_F(DriveChannelTest, AModuleThatNeverGetsReadyIsGivenUp) {
  Module().Knobs().faults.neverReady = true;
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  EXPECT_EQ(CountOf(0xAD), 100u);  // fifty cycles, over a minute
  requests.clear();
  EXPECT_FALSE(comm.SetSessionState(10));  // detached
  EXPECT_TRUE(requests.empty());
}

TEST_F(DriveChannelTest, AModuleThatFailsIsNotAttached) {
  Module().Knobs().faults.reportsFailure = true;
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  EXPECT_EQ(CountOf(0xAD), 2u);
  fmReq request{kFMReqPoll, 0, {}};
  requests.clear();
  EXPECT_FALSE(comm.SendRequest(&request));
  EXPECT_TRUE(requests.empty());
}

TEST_F(DriveChannelTest, SessionStateArrivesWithItsLowBitAndHighNibbleCleared) {
  Attached();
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
  EXPECT_FALSE(comm.Attach(nullptr));
  EXPECT_TRUE(requests.empty());
}

class DriveWithoutSessionTest : public DriveModuleTest {
 protected:
  void SetUp() override { ASSERT_NE(drive, nullptr); }
};

TEST_F(DriveWithoutSessionTest, AChannelWhoseSessionFailedRefusesToSend) {
  EXPECT_FALSE(drive->Authenticate("WRONG PASS PHRASE"));
  host.ClearCalls();
  EXPECT_FALSE(comm.Attach(&drive->mCrypto));
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(comm.SetSessionState(10));
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
}  // namespace fingerprint_test
