// Commands on a physical drive's SCSI generic node: what SG_IO reports (SCSI status, sense data, host
// and driver status, residue, error numbers) as the library's command result, and the handshake that
// the backend checks and accepts itself.
#include <gtest/gtest.h>

#include <azro/drive_settings.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "physical_fixture.h"
#include "platform/registry.h"
#include "platform/user_client.h"
#include "scsi/ScsiEnvironment.h"
#include "scsi/ScsiGeneric.h"

namespace azro::testing {
namespace {

using VelmoScsiLib::ScsiCommand;
using VelmoScsiLib::ScsiStatusArea;

constexpr std::uint8_t kCheckCondition = 0x02;
// Used both for buffer sizes and for the expected received length, which for a short read is 512
// minus the shortfall.
constexpr std::uint32_t kSector = 512;

// A vendor transfer of one or more sectors, built by hand as the command classes do.
ScsiCommand VendorTransfer(std::uint8_t opcode, std::uint32_t lba, std::uint16_t blocks, void* buffer) {
  // Value-initialised, so every CDB byte not set below (1, 6 and 9) stays zero.
  ScsiCommand command{};
  command.sCdb[0] = opcode;
  // The LBA goes big-endian into bytes 2 to 5 and the block count into bytes 7 and 8; for example
  // LBA 40 with 2 blocks gives bytes 2 to 5 = 0,0,0,40 and bytes 7 to 8 = 0,2.
  command.sCdb[2] = static_cast<std::uint8_t>(lba >> 24);
  command.sCdb[3] = static_cast<std::uint8_t>(lba >> 16);
  command.sCdb[4] = static_cast<std::uint8_t>(lba >> 8);
  command.sCdb[5] = static_cast<std::uint8_t>(lba);
  command.sCdb[7] = static_cast<std::uint8_t>(blocks >> 8);
  command.sCdb[8] = static_cast<std::uint8_t>(blocks);
  command.sCdbLength = 10;
  // Only opcode 0xDA is flagged as a write; every other opcode, 0xD8 in these tests, goes out as a
  // read.
  command.sWriteBl = opcode == 0xDA ? 1 : 0;
  command.sBufferPt = buffer;
  // blocks is at most 65535, so blocks times 512 is at most 33,553,920, which fits in the 32-bit
  // length.
  command.sBufferLength = blocks * kSector;
  command.sKernelOption = 2;
  return command;
}

class GenericNodeTest : public PhysicalDriveTest {
 protected:
  // drive is a reference into bed and is bound here; bed is declared before drive, so it is built
  // first and the reference is valid.
  GenericNodeTest() : drive(bed.AddDrive({}, SmallDrive())) {
    VelmoScsiLib::DriveInfoList drives;
    EXPECT_TRUE(VelmoScsiLib::ScsiEnvironment::ScanDevices(drives));
    // If the scan finds no drive, command stays null; each test asserts it before use.
    if (!drives.empty()) command = std::make_unique<VelmoScsiLib::ScsiGeneric>(drives.front());
  }

  PhysicalTestBed bed;
  PhysicalTestBed::Drive& drive;
  std::unique_ptr<VelmoScsiLib::ScsiGeneric> command;
};

TEST_F(GenericNodeTest, WhatTheNodeReportsBecomesTheCommandsResult) {
  struct Case {
    const char* what;
    GenericNodeFault fault;
    std::uint32_t lba;
    bool reached;           // Execute's result
    std::uint8_t status;    // the status byte when it reached the drive
    std::uint8_t senseKey;  // and the sense key with its additional code
    std::uint8_t senseCode;
    std::size_t received;
  };
  // "beyond the disk" reads LBA 1 << 30 (1,073,741,824), far past the small drive, and expects
  // CHECK CONDITION with nothing received.
  const Case cases[] = {
      {"good read", {}, 1, true, 0x00, 0, 0, kSector},
      {"beyond the disk", {}, 1u << 30, true, kCheckCondition, 0x05, 0x21, 0},
      {"short read", {.shortBy = 12}, 1, true, 0x00, 0, 0, kSector - 12},
      {"sense flag alone", {.driverStatus = 0x08}, 1, true, 0x00, 0, 0, kSector},
      {"host adapter timed out", {.hostStatus = 0x03}, 1, false, 0, 0, 0, 0},
      {"host adapter lost the device", {.hostStatus = 0x01}, 1, false, 0, 0, 0, 0},
      {"host adapter error", {.hostStatus = 0x07}, 1, false, 0, 0, 0, 0},
      {"driver timed out", {.driverStatus = 0x06}, 1, false, 0, 0, 0, 0},
      {"driver error with sense", {.driverStatus = 0x08 | 0x04}, 1, false, 0, 0, 0, 0},
      {"device gone", {.ioctlErrno = ENODEV}, 1, false, 0, 0, 0, 0},
      {"no such device or address", {.ioctlErrno = ENXIO}, 1, false, 0, 0, 0, 0},
      {"input/output error", {.ioctlErrno = EIO}, 1, false, 0, 0, 0, 0},
      {"no memory", {.ioctlErrno = ENOMEM}, 1, false, 0, 0, 0, 0},
  };
  ASSERT_TRUE(command);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case installs its own fault on the drive before its command, replacing the previous
    // case's fault.
    drive.fault = c.fault;
    std::uint8_t sector[kSector] = {};
    ScsiCommand read = VendorTransfer(0xD8, c.lba, 1, sector);
    ScsiStatusArea status;
    // Prefilling with 0xEE shows whether Execute wrote the status area; cases that do not reach
    // the drive must leave it unchanged.
    status.fill(0xEE);
    EXPECT_EQ(command->Execute(read, status), c.reached);
    // Every Execute, failed or not, must leave no user-client connection open.
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
    if (!c.reached) {
      EXPECT_EQ(status[0], 0xEE) << "the status area is left as it was";
      continue;
    }
    EXPECT_EQ(status[0], c.status);
    // Sense data begins at status[1] and follows the fixed SCSI layout: the sense key is the low
    // nibble of sense byte 2, and the additional code is sense byte 12.
    EXPECT_EQ(status[1 + 2] & 0x0F, c.senseKey);
    EXPECT_EQ(status[1 + 12], c.senseCode);
    // For "short read" the drive falls 12 bytes short, so 512 − 12 = 500 bytes are reported
    // received.
    EXPECT_EQ(command->ReceivedLength(), c.received);
  }
}

TEST_F(GenericNodeTest, DataGoesToTheDriveAndComesBack) {
  ASSERT_TRUE(command);
  std::uint8_t written[2 * kSector];
  // The pattern (i*7+3) mod 256 varies across both sectors, so a misplaced or missing sector fails
  // the memcmp.
  for (std::size_t i = 0; i < sizeof written; ++i) written[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ScsiStatusArea status{};
  ScsiCommand write = VendorTransfer(0xDA, 40, 2, written);
  ASSERT_TRUE(command->Execute(write, status));
  EXPECT_EQ(status[0], 0x00);

  std::uint8_t read[2 * kSector] = {};
  ScsiCommand readBack = VendorTransfer(0xD8, 40, 2, read);
  ASSERT_TRUE(command->Execute(readBack, status));
  EXPECT_EQ(status[0], 0x00);
  EXPECT_EQ(std::memcmp(read, written, sizeof read), 0);

  // A command without data: TEST UNIT READY reaches the drive as it is.
  bool ready = false;
  ASSERT_TRUE(command->TestUnitReady(ready));
  EXPECT_TRUE(ready);
  // TEST UNIT READY must reach the drive as six zero bytes; cdbs.back() is the last CDB the drive
  // received.
  EXPECT_EQ(drive.cdbs.back(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0}));
}

// A 35-byte handshake record as the library builds it: count, key byte, data bytes XORed with the key,
// all of it whitened.
std::array<std::uint8_t, wire::kHandshakeSize> Handshake(std::uint16_t count, std::uint8_t key) {
  std::array<std::uint8_t, wire::kHandshakeSize> record{};
  // The count is stored little-endian: 262 (256+6) gives byte 0 = 6 and byte 1 = 1, and that
  // nonzero high byte is what the "count in the high byte" case relies on.
  record[0] = static_cast<std::uint8_t>(count);
  record[1] = static_cast<std::uint8_t>(count >> 8);
  record[2] = key;
  for (std::size_t i = 3; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i ^ key);
  // Whitening is applied last and to every byte, count and key included.
  for (auto& byte : record) byte ^= settings::kHandshakeWhiteningMask;
  return record;
}

TEST_F(GenericNodeTest, TheHandshakeIsCheckedForItsFormAndAcceptedHere) {
  namespace user_client = platform::user_client;
  struct Case {
    const char* what;
    std::uint16_t count;
    std::uint8_t key;
    bool accepted;
  };
  // The accepted cases have counts from 0 to 32 and odd keys below 8 (5, 1, 7, 3). A count of 33,
  // a count of 262, the even key 4 and the key 9 are refused.
  const Case cases[] = {
      {"a cartridge's", 12, 5, true},   {"a generic command's", 6, 1, true},
      {"no bytes", 0, 7, true},         {"the most bytes", 32, 3, true},
      {"too many bytes", 33, 3, false}, {"a count in the high byte", 256 + 6, 3, false},
      {"an even key", 12, 4, false},    {"a key of 8 or more", 12, 9, false},
  };
  const std::vector<platform::registry::Handle> services =
      platform::registry::MatchingServices(VelmoScsiLib::kDriverServiceClass);
  ASSERT_EQ(services.size(), 1u);
  // CDBs already recorded are counted first, so the final check counts only the commands sent in
  // this loop.
  const std::size_t commandsBefore = drive.cdbs.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user_client::Connection connection = user_client::kNoConnection;
    // Each case opens a fresh connection, so a refused handshake cannot carry over into the next
    // case.
    ASSERT_EQ(user_client::Open(services[0], 0, connection), user_client::kSuccess);
    EXPECT_EQ(user_client::Handshake(connection, Handshake(c.count, c.key)),
              c.accepted ? user_client::kSuccess : int{wire::kReturnRefused});

    // Commands go to the drive only after an accepted handshake.
    wire::KernelRequest testUnitReady;
    testUnitReady.cdbLength = 6;
    wire::KernelReply reply;
    std::size_t received = 0;
    // After a refused handshake, the connection answers commands with kReturnNotOpen and sends
    // nothing to the drive.
    EXPECT_EQ(user_client::Command(connection, testUnitReady, {}, reply, received),
              c.accepted ? user_client::kSuccess : int{wire::kReturnNotOpen});
    EXPECT_EQ(user_client::CloseCall(connection), user_client::kSuccess);
    // After CloseCall, even a connection whose handshake was accepted refuses commands again.
    EXPECT_EQ(user_client::Command(connection, testUnitReady, {}, reply, received), int{wire::kReturnNotOpen})
        << "closed again";
    EXPECT_EQ(user_client::ServiceClose(connection), user_client::kSuccess);
  }
  // Every handle returned by MatchingServices is released.
  for (auto service : services) platform::registry::Release(service);
  // Four cases are accepted, and each sends one TEST UNIT READY, so exactly four CDBs are added.
  EXPECT_EQ(drive.cdbs.size() - commandsBefore, 4u) << "one command per accepted handshake";
}

}  // namespace
}  // namespace azro::testing
