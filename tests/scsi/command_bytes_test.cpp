// What each command puts on the wire, checked byte by byte; the software drive answers every one.
#include <gtest/gtest.h>

#include <azro/drive_settings.h>

#include "library_fixture.h"
#include "scanned_drive.h"
#include "scsi/Crc8.h"
#include "scsi/ScsiCartridge.h"

namespace azro::testing {
namespace {

using VelmoScsiLib::ScsiCartridge;
using Bytes = std::vector<std::uint8_t>;

// What one command must carry; bufferLength is also the data size added to the command payload
// when direction is ToDevice.
struct ExpectedCommand {
  Bytes cdb;
  wire::Direction direction;
  std::uint32_t bufferLength;
};

// One emulated drive, the first scanned drive, and a cartridge built on first use; SetUp clears
// the calls the scan made so each check sees only the test's own commands.
class CommandBytesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    emulated = &host.AddDrive();
    drive = FirstDrive();
    host.ClearCalls();
  }

  // The one command sent since the last check, travelling on a connection of its own.
  void ExpectOneCommand(const ExpectedCommand& expected, std::uint8_t statusWanted = 0) {
    // Each command takes its own connection of handshake, command and close, so exactly three
    // calls are expected; more would mean a command shared or kept a connection.
    const auto& calls = host.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call.selector, wire::Selector::Handshake);
    EXPECT_EQ(calls[1].call.selector, wire::Selector::Command);
    EXPECT_EQ(calls[2].call.selector, wire::Selector::Close);
    auto requests = host.Commands();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    ASSERT_EQ(request.cdbLength, expected.cdb.size());
    EXPECT_EQ(Bytes(request.cdb.begin(), request.cdb.begin() + request.cdbLength), expected.cdb);
    EXPECT_EQ(request.direction, expected.direction);
    // Every command checked here must carry kernel option 2.
    EXPECT_EQ(request.kernelOption, 2);
    EXPECT_EQ(request.bufferLength, expected.bufferLength);
    // This wire carries the data inline: the buffer address field stays 0.
    EXPECT_EQ(Bytes(calls[1].call.payload.begin() + 20, calls[1].call.payload.begin() + 24), Bytes(4, 0));
    // A VendorWrite of 512 bytes gives kKernelRequestSize + 512; a VendorRead of 512 gives just
    // kKernelRequestSize, since its data comes back in the answer.
    EXPECT_EQ(calls[1].call.payload.size(),
              wire::kKernelRequestSize + (expected.direction == wire::Direction::ToDevice ? expected.bufferLength : 0));
    // The status of the command just checked: 0 unless the test passes another value, as the
    // out-of-range vendor read does with 0x02.
    EXPECT_EQ(cartridge().StatusByte(), statusWanted);
    // Clearing here lets the next call of this method see only the next command.
    host.ClearCalls();
  }

  // Built lazily so it is made only after SetUp has set drive.
  ScsiCartridge& cartridge() {
    if (!mCartridge) mCartridge = std::make_unique<ScsiCartridge>(drive);
    return *mCartridge;
  }

  emulator::EmulatedDrive* emulated = nullptr;
  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> drive;

 private:
  std::unique_ptr<ScsiCartridge> mCartridge;
};

TEST_F(CommandBytesTest, StandardCommands) {
  VelmoScsiLib::InquiryData inquiry;
  ASSERT_TRUE(cartridge().Inquiry(inquiry));
  ExpectOneCommand({{0x12, 0, 0, 0, 0xFF, 0}, wire::Direction::FromDevice, 255});

  bool ready = false;
  ASSERT_TRUE(cartridge().TestUnitReady(ready));
  ExpectOneCommand({{0, 0, 0, 0, 0, 0}, wire::Direction::None, 0});

  std::uint32_t blocks = 0, blockSize = 0;
  ASSERT_TRUE(cartridge().ReadCapacity(blocks, blockSize));
  ExpectOneCommand({{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, wire::Direction::FromDevice, 8});
}

TEST_F(CommandBytesTest, VendorReadAndWrite) {
  // SetVendorMode(1, 1) makes no call at all, unlike the (enable, 0) form checked further down,
  // yet it lets the vendor read and write below be sent.
  ASSERT_TRUE(cartridge().SetVendorMode(1, 1));
  EXPECT_TRUE(host.Calls().empty());
  std::uint8_t sector[512] = {};

  ASSERT_TRUE(cartridge().VendorRead(2, 1, sector, sizeof sector));
  ExpectOneCommand({{0xD8, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0}, wire::Direction::FromDevice, 512});

  ASSERT_TRUE(cartridge().VendorWrite(2, 1, sector, sizeof sector));
  ExpectOneCommand({{0xDA, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0}, wire::Direction::ToDevice, 512});

  // Fields are big-endian: LBA 0x01020304, 0x0506 blocks (the drive refuses the range, the bytes are what count).
  ASSERT_TRUE(cartridge().VendorRead(0x01020304, 0x0506, sector, sizeof sector));
  // LBA 0x01020304 fills bytes 2 to 5 highest byte first and the count 0x0506 fills bytes 7 and 8;
  // the drive refuses the range with status 0x02.
  ExpectOneCommand({{0xD8, 0, 0x01, 0x02, 0x03, 0x04, 0, 0x05, 0x06, 0}, wire::Direction::FromDevice, 512}, 0x02);
}

TEST_F(CommandBytesTest, VendorModeSwitchCarriesGuardAndCheckByte) {
  constexpr std::uint8_t mask = settings::kVendorModeGuardMask;
  struct Case {
    std::uint8_t enable;
    std::uint8_t modeByte;
  };
  // Enable 1 sends mode byte 0x17, enable 0 sends 0x07; byte 3 is the mode byte XORed with the
  // guard mask and byte 4 the CRC-8 of the first four bytes.
  for (const Case c : {Case{1, 0x17}, Case{0, 0x07}}) {
    ASSERT_TRUE(cartridge().SetVendorMode(c.enable, 0));
    const std::uint8_t head[] = {0xDE, c.modeByte, 0x12, static_cast<std::uint8_t>(c.modeByte ^ mask)};
    const std::uint8_t check = VelmoScsiLib::Crc8(head, 4);
    ExpectOneCommand({{0xDE, c.modeByte, 0x12, head[3], check, 0}, wire::Direction::None, 0});
  }
}

// Without vendor mode the read and write fail inside the library: no call and no connection reach
// the host.
TEST_F(CommandBytesTest, VendorCommandsWithoutVendorModeSendNothing) {
  std::uint8_t sector[512] = {};
  EXPECT_FALSE(cartridge().VendorRead(2, 1, sector, sizeof sector));
  EXPECT_FALSE(cartridge().VendorWrite(2, 1, sector, sizeof sector));
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_EQ(host.ConnectionsMade(), 0u);
}

// A switch out of vendor mode that fails on its handshake leaves vendor mode on, so the next
// VendorRead still tries to send.
TEST_F(CommandBytesTest, FailedVendorModeSwitchKeepsTheFlag) {
  ASSERT_TRUE(cartridge().SetVendorMode(1, 1));
  emulated->Faults().refuseHandshake = true;
  EXPECT_FALSE(cartridge().SetVendorMode(0, 0));
  host.ClearCalls();
  std::uint8_t sector[512] = {};
  EXPECT_FALSE(cartridge().VendorRead(2, 1, sector, sizeof sector));
  // Still in vendor mode: the read was tried, its handshake refused and its connection given back.
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].call.selector, wire::Selector::Handshake);
  // The refused handshake still gives its connection back, so none stay open.
  EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
}

}  // namespace
}  // namespace azro::testing
