// Answers and sense data of every command the drive knows, on the configuration disk of a locked drive.
#include <gtest/gtest.h>

#include <string>

#include "emulator/core/crc8_maxim.h"
#include "drive_test_client.h"
#include "emulator/core/echo_packet_firmware.h"

namespace azro::emulator {
namespace {

using namespace testing;
using wire::Direction;

// The SCSI status bytes for GOOD and CHECK CONDITION.
constexpr std::uint8_t kGood = 0x00;
constexpr std::uint8_t kCheck = 0x02;

// Byte 2 must be 0x12, byte 3 is the mode XORed with the guard mask, and byte 4 is a CRC-8/MAXIM
// over bytes 0 to 3. Any mismatch is refused with sense 0x05/0x24.
std::vector<std::uint8_t> VendorModeCdb(std::uint8_t mode, std::uint8_t guard) {
  std::vector<std::uint8_t> cdb = {0xDE, mode, 0x12, static_cast<std::uint8_t>(mode ^ guard), 0, 0};
  cdb[4] = Crc8Maxim(std::span(cdb).first(4));
  return cdb;
}

// bufferLength is the host's transfer length and dataLength is the number of bytes expected back.
// senseKey and asc are checked only when status is kCheck.
struct CommandCase {
  const char* name;
  std::vector<std::uint8_t> cdb;
  Direction direction;
  std::uint32_t bufferLength;
  std::uint8_t status;
  std::uint8_t senseKey;
  std::uint8_t asc;
  std::size_t dataLength;
};

// badCrc differs from a valid CDB only in the low bit of its check byte. byte2 recomputes the CRC,
// so its only fault is byte 2. mode27 has a correct guard and check byte but mode bits the drive
// does not accept, since only 0x17 and 0x07 pass. The configuration disk has 2048 sectors, so 2047
// is the last one and a 2-sector read there runs past the end. Inquiry returns the smallest of the
// allocation length, the buffer and its 96 bytes.
std::vector<CommandCase> Cases() {
  const std::uint8_t guard = settings::kVendorModeGuardMask;
  auto badCrc = VendorModeCdb(0x17, guard);
  badCrc[4] ^= 0x01;
  auto mode27 = VendorModeCdb(0x27, guard);
  auto byte2 = VendorModeCdb(0x17, guard);
  byte2[2] = 0x13;
  byte2[4] = Crc8Maxim(std::span(byte2).first(4));
  return {
      {"test unit ready", {0x00, 0, 0, 0, 0, 0}, Direction::None, 0, kGood, 0, 0, 0},
      {"test unit ready with data", {0x00, 0, 0, 0, 0, 0}, Direction::FromDevice, 1, kCheck, 0x05, 0x24, 0},
      {"inquiry 255", {0x12, 0, 0, 0, 255, 0}, Direction::FromDevice, 255, kGood, 0, 0, 96},
      {"inquiry 36", {0x12, 0, 0, 0, 36, 0}, Direction::FromDevice, 36, kGood, 0, 0, 36},
      {"inquiry buffer shorter than allocation", {0x12, 0, 0, 0, 255, 0}, Direction::FromDevice, 8, kGood, 0, 0, 8},
      {"inquiry vital product data", {0x12, 1, 0x80, 0, 255, 0}, Direction::FromDevice, 255, kCheck, 0x05, 0x24, 0},
      {"inquiry without data direction", {0x12, 0, 0, 0, 255, 0}, Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"inquiry cut CDB", {0x12, 0, 0, 0, 255}, Direction::FromDevice, 255, kCheck, 0x05, 0x24, 0},
      {"read capacity", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::FromDevice, 8, kGood, 0, 0, 8},
      {"read capacity, address without PMI",
       {0x25, 0, 0, 0, 0, 1, 0, 0, 0, 0},
       Direction::FromDevice,
       8,
       kCheck,
       0x05,
       0x24,
       0},
      {"read capacity, 6-byte CDB", {0x25, 0, 0, 0, 0, 0}, Direction::FromDevice, 8, kCheck, 0x05, 0x24, 0},
      {"unknown opcode READ(10)", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Direction::FromDevice, 512, kCheck, 0x05, 0x20, 0},
      {"unknown opcode 0xD9", {0xD9, 0, 0, 0, 0, 0}, Direction::None, 0, kCheck, 0x05, 0x20, 0},
      {"vendor read last sector", VendorCdb(0xD8, 2047, 1), Direction::FromDevice, 512, kGood, 0, 0, 512},
      {"vendor read 4 sectors", VendorCdb(0xD8, 0, 4), Direction::FromDevice, 2048, kGood, 0, 0, 2048},
      {"vendor read 0 sectors", VendorCdb(0xD8, 0, 0), Direction::None, 0, kGood, 0, 0, 0},
      {"vendor read past the end", VendorCdb(0xD8, 2047, 2), Direction::FromDevice, 1024, kCheck, 0x05, 0x21, 0},
      {"vendor read at 2^32-1", VendorCdb(0xD8, 0xFFFFFFFF, 1), Direction::FromDevice, 512, kCheck, 0x05, 0x21, 0},
      {"vendor read, buffer not count*512", VendorCdb(0xD8, 2, 1), Direction::FromDevice, 1024, kCheck, 0x05, 0x24, 0},
      {"vendor read, 6-byte CDB", {0xD8, 0, 0, 0, 0, 2}, Direction::FromDevice, 512, kCheck, 0x05, 0x24, 0},
      {"vendor read towards the device", VendorCdb(0xD8, 3, 1), Direction::ToDevice, 512, kCheck, 0x05, 0x24, 0},
      {"vendor write", VendorCdb(0xDA, 5, 1), Direction::ToDevice, 512, kGood, 0, 0, 0},
      {"vendor write of the signature sector", VendorCdb(0xDA, 1, 1), Direction::ToDevice, 512, kCheck, 0x07, 0x27, 0},
      {"vendor write past the end", VendorCdb(0xDA, 2048, 1), Direction::ToDevice, 512, kCheck, 0x05, 0x21, 0},
      {"vendor write, buffer not count*512", VendorCdb(0xDA, 5, 2), Direction::ToDevice, 512, kCheck, 0x05, 0x24, 0},
      {"vendor write from the device", VendorCdb(0xDA, 5, 1), Direction::FromDevice, 512, kCheck, 0x05, 0x24, 0},
      {"vendor mode on", VendorModeCdb(0x17, guard), Direction::None, 0, kGood, 0, 0, 0},
      {"vendor mode off", VendorModeCdb(0x07, guard), Direction::None, 0, kGood, 0, 0, 0},
      {"vendor mode, wrong guard", VendorModeCdb(0x17, guard ^ 0x01), Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"vendor mode, no guard", VendorModeCdb(0x17, 0), Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"vendor mode, wrong check byte", badCrc, Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"vendor mode, unknown mode bits", mode27, Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"vendor mode, byte 2 not 0x12", byte2, Direction::None, 0, kCheck, 0x05, 0x24, 0},
      {"vendor mode with data", VendorModeCdb(0x17, guard), Direction::FromDevice, 1, kCheck, 0x05, 0x24, 0},
  };
}

// One drive and one connection serve all cases in order, so a case that writes could change what a
// later read sees.
TEST(ScsiCommandsTest, AnswersAndSense) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  for (const auto& c : Cases()) {
    // Only writes carry data out, filled with 0x5A; the other directions send none.
    std::vector<std::uint8_t> dataOut(c.direction == Direction::ToDevice ? c.bufferLength : 0, 0x5A);
    auto result = Command(*connection, c.cdb, c.direction, c.bufferLength, dataOut);
    // A refused SCSI command is still a successful call at the transport level; the refusal shows
    // only in the status and sense.
    ASSERT_EQ(result.code, wire::kReturnSuccess) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.data.size(), c.dataLength) << c.name;
    if (c.status == kGood) {
      // A good command must leave the sense buffer entirely zero.
      EXPECT_EQ(result.sense, (std::array<std::uint8_t, wire::kSenseSize>{})) << c.name;
    } else {
      // A refusal uses fixed-format current sense (0x70) with 10 additional bytes and an ASCQ of
      // zero.
      EXPECT_EQ(result.sense[0], 0x70) << c.name;
      EXPECT_EQ(result.sense[7], 10) << c.name;
      EXPECT_EQ(result.SenseKey(), c.senseKey) << c.name;
      EXPECT_EQ(result.Asc(), c.asc) << c.name;
      EXPECT_EQ(result.Ascq(), 0) << c.name;
    }
  }
}

TEST(ScsiCommandsTest, InquiryIdentifiesTheDrive) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  auto result = Command(*connection, {0x12, 0, 0, 0, 255, 0}, Direction::FromDevice, 255);
  ASSERT_EQ(result.data.size(), 96u);
  EXPECT_EQ(result.data[0], 0x00);  // direct-access block device
  EXPECT_EQ(result.data[1], 0x00);  // not removable
  EXPECT_EQ(result.data[4], 91);    // additional length: 96 - 5
  const std::string text(result.data.begin(), result.data.end());
  EXPECT_EQ(text.substr(8, 8), "Velmo   ");
  EXPECT_EQ(text.substr(16, 16), "AZRO crypt drive");
  // Bytes 8 to 41 cover the 8-byte vendor, the 16-byte product, the 4-byte revision and six more
  // bytes, and none of them may be zero.
  for (std::size_t i = 8; i < 42; ++i) EXPECT_NE(result.data[i], 0) << "byte " << i;
}

TEST(ScsiCommandsTest, ReadCapacityOfTheConfigurationDisk) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  auto result = Command(*connection, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::FromDevice, 8);
  // Last block 2047, blocks of 512 bytes, both big-endian.
  EXPECT_EQ(result.data, (std::vector<std::uint8_t>{0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x02, 0x00}));
}

// The signature is 34 characters followed by its zero byte, 35 bytes in all. Two written sectors
// read back as written, and a sector never written reads as zeros.
TEST(ScsiCommandsTest, ConfigurationDiskSectors) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  auto signature = ReadSectors(*connection, 1, 1);
  const std::string expected = "Velmo AzroDrive Configuration Disk";
  ASSERT_EQ(signature.data.size(), 512u);
  EXPECT_EQ(std::string(signature.data.begin(), signature.data.begin() + 35), expected + '\0');

  std::vector<std::uint8_t> sectors(1024);
  for (std::size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_EQ(WriteSectors(*connection, 40, sectors).status, kGood);
  EXPECT_EQ(ReadSectors(*connection, 40, 2).data, sectors);
  EXPECT_EQ(ReadSectors(*connection, 100, 1).data, std::vector<std::uint8_t>(512, 0));
}

// The packet sector goes to the firmware; this one answers a read with the last packet written.
TEST(ScsiCommandsTest, PacketSectorGoesToTheFirmware) {
  DriveOptions options;
  options.makeFirmware = [](DriveServices&) { return std::make_unique<EchoPacketFirmware>(); };
  EmulatedDrive drive(options);
  auto connection = Open(drive);
  // Before any packet is written the firmware answers with zeros.
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, std::vector<std::uint8_t>(512, 0));
  std::vector<std::uint8_t> packet(512, 0xA7);
  EXPECT_EQ(WriteSectors(*connection, 2, packet).status, kGood);
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, packet);
  drive.Replug();
  connection = Open(drive);
  // After the replug, sector 2 reads as zeros again; the packet written before it is not returned.
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, std::vector<std::uint8_t>(512, 0));
}

struct MalformedCase {
  const char* name;
  std::vector<std::uint8_t> payload;
};

// Builds the 28-byte request header with every CDB byte zero. Byte 16 holds the CDB length, byte
// 17 the direction, and bytes 24 to 27 the transfer length in little-endian order, so 512 becomes
// 00 02 00 00.
std::vector<std::uint8_t> RawRequest(std::uint8_t cdbLength, std::uint8_t direction, std::uint32_t length) {
  std::vector<std::uint8_t> bytes(28, 0);
  bytes[0] = 0x00;
  bytes[16] = cdbLength;
  bytes[17] = direction;
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return bytes;
}

// These requests are refused at the transport level with kReturnBadArgument and never reach SCSI
// handling. The header must be 28 bytes, the CDB 1 to 16 bytes and the direction 0 to 2. A length
// must go with a direction, and exactly that many data bytes must follow a write and none a read,
// within kMaxTransferBytes.
TEST(ScsiCommandsTest, MalformedRequestsAreBadArguments) {
  // Appends extra zero bytes after the header as the data that goes along with the request.
  auto withData = [](std::vector<std::uint8_t> bytes, std::size_t extra) {
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
  };
  const std::vector<MalformedCase> cases = {
      {"27 bytes", std::vector<std::uint8_t>(27, 0)},
      {"CDB length 0", RawRequest(0, 0, 0)},
      {"CDB length 17", RawRequest(17, 0, 0)},
      {"direction 3", RawRequest(6, 3, 0)},
      {"no direction with a length", RawRequest(6, 0, 512)},
      {"from the device without a length", RawRequest(6, 1, 0)},
      {"to the device, data missing", withData(RawRequest(10, 2, 512), 511)},
      {"to the device, data too long", withData(RawRequest(10, 2, 512), 513)},
      {"from the device, data sent along", withData(RawRequest(6, 1, 36), 36)},
      {"read above the largest transfer", RawRequest(10, 1, wire::kMaxTransferBytes + 512)},
      {"write above the largest transfer",
       withData(RawRequest(10, 2, wire::kMaxTransferBytes + 512), wire::kMaxTransferBytes + 512)},
  };
  EmulatedDrive drive({});
  auto connection = Open(drive);
  for (const auto& c : cases) {
    EXPECT_EQ(connection->Call({wire::Selector::Command, c.payload}).code, wire::kReturnBadArgument) << c.name;
  }
}

}  // namespace
}  // namespace azro::emulator
