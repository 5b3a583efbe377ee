// One command's trip: open, handshake, command, close; refusals and failures on the way.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "scanned_drive.h"
#include "scsi/ScsiGeneric.h"

namespace azro::testing {
namespace {

using VelmoScsiLib::ScsiCommand;
using VelmoScsiLib::ScsiStatusArea;

// Keeps only each recorded call's selector, so tests compare the sequence of calls and not their
// payloads.
std::vector<wire::Selector> Selectors(const std::vector<RecordedCall>& calls) {
  std::vector<wire::Selector> selectors;
  for (const auto& recorded : calls) selectors.push_back(recorded.call.selector);
  return selectors;
}

// A handshake and a close with no command between: what a command refused by the library's own
// checks after opening leaves.
const std::vector<wire::Selector> kNoCommand = {wire::Selector::Handshake, wire::Selector::Close};
const std::vector<wire::Selector> kOneCommand = {wire::Selector::Handshake, wire::Selector::Command,
                                                 wire::Selector::Close};
// After a failed call the connection is given back without the close call.
const std::vector<wire::Selector> kRefusedHandshake = {wire::Selector::Handshake};
// The command was sent but its answer failed, so no close call follows.
const std::vector<wire::Selector> kFailedCommand = {wire::Selector::Handshake, wire::Selector::Command};

// Use adds one drive with the given options, builds the command object on the first scanned drive
// and clears the scan's calls.
class ExecuteTest : public LibraryTest {
 protected:
  void Use(emulator::DriveOptions options = {}) {
    emulated = &host.AddDrive(std::move(options));
    command = std::make_unique<VelmoScsiLib::ScsiGeneric>(FirstDrive());
    host.ClearCalls();
  }

  // A six-byte all-zero CDB with no buffer and kernel option 2, the command most tests here send.
  static ScsiCommand TestUnitReady() {
    ScsiCommand cmd{};
    cmd.sCdbLength = 6;
    cmd.sKernelOption = 2;
    return cmd;
  }

  emulator::EmulatedDrive* emulated = nullptr;
  std::unique_ptr<VelmoScsiLib::ScsiGeneric> command;
};

// Close on an object never opened succeeds without making a call.
TEST_F(ExecuteTest, CloseOfAClosedObjectMakesNoCall) {
  Use();
  EXPECT_TRUE(command->Close());
  EXPECT_TRUE(host.Calls().empty());
}

// Two Execute calls make two connections and six calls, three each, and leave none open.
TEST_F(ExecuteTest, EveryCommandOpensAndClosesItsOwnConnection) {
  Use();
  ScsiCommand cmd = TestUnitReady();
  ScsiStatusArea status{};
  ASSERT_TRUE(command->Execute(cmd, status));
  ASSERT_TRUE(command->Execute(cmd, status));
  EXPECT_EQ(host.ConnectionsMade(), 2u);
  EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
  EXPECT_EQ(Selectors(host.Calls()).size(), 6u);
}

// Each inconsistency is caught only after open and handshake, so the host sees handshake then
// close: a buffer with zero length, a length with a null buffer, a CDB of 13 or 16 bytes, a buffer
// past kMaxTransferBytes. Execute fails and the status area keeps its 0xEE fill.
TEST_F(ExecuteTest, InconsistentCommandsAreRefusedAfterAFullOpenAndClose) {
  Use();
  std::uint8_t buffer[16] = {};
  std::vector<std::uint8_t> huge(wire::kMaxTransferBytes + 512);
  struct Case {
    const char* what;
    void* buffer;
    std::uint32_t length;
    std::uint32_t cdbLength;
  };
  const Case cases[] = {
      {"buffer without a length", buffer, 0, 6},
      {"length without a buffer", nullptr, 16, 6},
      {"CDB longer than the descriptor holds", nullptr, 0, 13},
      {"CDB of 16 bytes", nullptr, 0, 16},
      {"buffer above the largest transfer", huge.data(), static_cast<std::uint32_t>(huge.size()), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScsiCommand cmd = TestUnitReady();
    cmd.sBufferPt = c.buffer;
    cmd.sBufferLength = c.length;
    cmd.sCdbLength = c.cdbLength;
    ScsiStatusArea status;
    status.fill(0xEE);
    EXPECT_FALSE(command->Execute(cmd, status));
    EXPECT_EQ(Selectors(host.Calls()), kNoCommand);
    EXPECT_EQ(status[0], 0xEE);  // the status area keeps what it held
    host.ClearCalls();
  }
}

// A not-ready drive answers CHECK CONDITION, yet Execute returns true. status[0] holds the status
// and the sense data starts at status[1], so sense byte 2 is status[3] and byte 12 is status[13].
TEST_F(ExecuteTest, CheckConditionStillCountsAsSentAndFillsTheStatusArea) {
  emulator::DriveOptions options;
  Use(options);
  emulated->Faults().notReady = true;
  ScsiCommand cmd = TestUnitReady();
  ScsiStatusArea status{};
  ASSERT_TRUE(command->Execute(cmd, status));
  EXPECT_EQ(status[0], 0x02);             // CHECK CONDITION
  EXPECT_EQ(status[1] & 0x7F, 0x70);      // fixed-format sense
  EXPECT_EQ(status[1 + 2] & 0x0F, 0x02);  // NOT READY
  EXPECT_EQ(status[1 + 12], 0x04);
}

// A refused handshake ends the trip: no command, no close call, and the connection is given back.
TEST_F(ExecuteTest, RefusedHandshakeFailsWithoutACommand) {
  Use();
  emulated->Faults().refuseHandshake = true;
  ScsiCommand cmd = TestUnitReady();
  ScsiStatusArea status{};
  EXPECT_FALSE(command->Execute(cmd, status));
  EXPECT_EQ(Selectors(host.Calls()), kRefusedHandshake);
  EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
}

// The close is answered with kReturnError after a successful command: Execute returns false, but
// the connection is still released.
TEST_F(ExecuteTest, AFailedCloseFailsTheCommandButGivesTheConnectionBack) {
  host.AddScriptedDrive(ScriptedRecord(), [](const wire::CallFrame& call) {
    if (call.selector == wire::Selector::Close) return wire::AnswerFrame{wire::kReturnError, {}};
    if (call.selector == wire::Selector::Command) return CommandAnswer(0);
    return wire::AnswerFrame{};
  });
  command = std::make_unique<VelmoScsiLib::ScsiGeneric>(FirstDrive());
  ScsiCommand cmd = TestUnitReady();
  ScsiStatusArea status{};
  EXPECT_FALSE(command->Execute(cmd, status));
  EXPECT_EQ(Selectors(host.Calls()), kOneCommand);
  EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
}

// Any failed command answer, including a success code with a payload of two bytes, too short for a
// reply, makes Execute fail with the status area untouched and no close call. The script reads
// answer by reference, so each case sets it before its run.
TEST_F(ExecuteTest, AFailedCommandCallLeavesTheStatusAreaUntouched) {
  struct Case {
    const char* what;
    wire::AnswerFrame answer;
  };
  const Case cases[] = {
      {"the drive failed it", {wire::kReturnError, {}}},
      {"the drive found it malformed", {wire::kReturnBadArgument, {}}},
      {"the drive took it for one before the handshake", {wire::kReturnNotOpen, {}}},
      {"an answer too short for a reply", {wire::kReturnSuccess, {0x00, 0x00}}},
  };
  wire::AnswerFrame answer;
  host.AddScriptedDrive(ScriptedRecord(), [&answer](const wire::CallFrame& call) {
    if (call.selector == wire::Selector::Command) return answer;
    return wire::AnswerFrame{};
  });
  command = std::make_unique<VelmoScsiLib::ScsiGeneric>(FirstDrive());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    host.ClearCalls();
    ScsiCommand cmd = TestUnitReady();
    ScsiStatusArea status;
    status.fill(0xEE);
    EXPECT_FALSE(command->Execute(cmd, status));
    EXPECT_EQ(status[0], 0xEE);
    EXPECT_EQ(Selectors(host.Calls()), kFailedCommand);
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
  }
}

// A service of another class is not listed by discovery, and a DriveInfo built by hand on its node
// fails Open without making any connection.
TEST_F(ExecuteTest, AServiceNotOfTheDriverClassIsNeverOpened) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.serviceClass = "SomeOtherDriver"; });
  // Discovery does not list it; a description made on its node by hand cannot open.
  auto services = platform::registry::MatchingServices("SomeOtherDriver");
  ASSERT_EQ(services.size(), 1u);
  auto* entry = new VelmoScsiLib::DriveEntryMacOSX;
  entry->mService = services[0];
  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> drive(new VelmoScsiLib::DriveInfo(entry));
  VelmoScsiLib::ScsiGeneric generic(drive);
  EXPECT_FALSE(generic.Open());
  EXPECT_EQ(host.ConnectionsMade(), 0u);
}

}  // namespace
}  // namespace azro::testing
