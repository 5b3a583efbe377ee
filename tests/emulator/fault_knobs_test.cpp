// Fault knobs are read on every command: a test switches them between commands.
#include <gtest/gtest.h>

#include <string>

#include "drive_test_client.h"

namespace azro::emulator {
namespace {

using namespace testing;

// TEST UNIT READY, READ CAPACITY(10), and INQUIRY with a 255-byte allocation length.
const std::vector<std::uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> kReadCapacity = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> kInquiry = {0x12, 0, 0, 0, 255, 0};

bool StartsWithSignature(const std::vector<std::uint8_t>& sector) {
  const std::string text = "Velmo AzroDrive Configuration Disk";
  // The size is checked before the first 35 bytes are read: the 34-character text and its
  // terminating zero.
  return sector.size() == 512 && std::string(sector.begin(), sector.begin() + 35) == text + '\0';
}

bool AllZero(const std::vector<std::uint8_t>& sector) {
  return sector.size() == 512 && std::all_of(sector.begin(), sector.end(), [](auto b) { return b == 0; });
}

TEST(FaultKnobsTest, NotReady) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  // The knob is set after the handshake and takes effect from the next command.
  drive.Faults().notReady = true;
  for (const auto& result :
       {Command(*connection, kTestUnitReady, wire::Direction::None, 0),
        Command(*connection, kReadCapacity, wire::Direction::FromDevice, 8), ReadSectors(*connection, 1, 1),
        WriteSectors(*connection, 5, std::vector<std::uint8_t>(512))}) {
    // Each medium command gets CHECK CONDITION with sense key NOT READY and ASC 0x04, and no data.
    EXPECT_EQ(result.status, 0x02);
    EXPECT_EQ(result.SenseKey(), 0x02);
    EXPECT_EQ(result.Asc(), 0x04);
    EXPECT_TRUE(result.data.empty());
  }
  // INQUIRY still answers GOOD while the drive is not ready.
  EXPECT_EQ(Command(*connection, kInquiry, wire::Direction::FromDevice, 255).status, 0x00);

  drive.Faults().notReady = false;
  EXPECT_EQ(Command(*connection, kTestUnitReady, wire::Direction::None, 0).status, 0x00);
}

TEST(FaultKnobsTest, UnreadableSector1IsAMediumError) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  drive.Faults().unreadableSector1 = true;
  // Any read covering sector 1 fails, so the 4-sector read from 0 fails too, with MEDIUM ERROR and
  // ASC 0x11.
  for (const auto& result : {ReadSectors(*connection, 1, 1), ReadSectors(*connection, 0, 4)}) {
    EXPECT_EQ(result.status, 0x02);
    EXPECT_EQ(result.SenseKey(), 0x03);
    EXPECT_EQ(result.Asc(), 0x11);
    EXPECT_TRUE(result.data.empty());
  }
  // Sectors other than 1 read normally.
  EXPECT_TRUE(AllZero(ReadSectors(*connection, 33, 1).data));
  EXPECT_EQ(ReadSectors(*connection, 2, 1).status, 0x00);
}

TEST(FaultKnobsTest, SignaturePlaces) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  // By default the signature sits in sector 1 and sector 33 is all zero.
  EXPECT_TRUE(StartsWithSignature(ReadSectors(*connection, 1, 1).data));
  EXPECT_TRUE(AllZero(ReadSectors(*connection, 33, 1).data));

  drive.Faults().signatureOnlyInSector33 = true;
  EXPECT_TRUE(AllZero(ReadSectors(*connection, 1, 1).data));
  EXPECT_TRUE(StartsWithSignature(ReadSectors(*connection, 33, 1).data));
  auto span = ReadSectors(*connection, 0, 34).data;  // the same seen through one long read
  // In the 34-sector read, bytes 512 to 1023 are sector 1, and the last 512 bytes, from 33 × 512 =
  // 16896, are sector 33.
  EXPECT_TRUE(AllZero({span.begin() + 512, span.begin() + 1024}));
  EXPECT_TRUE(StartsWithSignature({span.begin() + 33 * 512, span.end()}));

  drive.Faults().signatureOnlyInSector33 = false;
  // The previous knob is cleared, so noSignature alone decides here.
  drive.Faults().noSignature = true;
  EXPECT_TRUE(AllZero(ReadSectors(*connection, 1, 1).data));
  EXPECT_TRUE(AllZero(ReadSectors(*connection, 33, 1).data));
}

TEST(FaultKnobsTest, RefuseHandshake) {
  EmulatedDrive drive({});
  drive.Faults().refuseHandshake = true;
  auto connection = drive.Connect();
  // A refused handshake leaves the connection unopened; once the knob is cleared, the same
  // connection can open.
  EXPECT_EQ(Handshake(*connection, GoodHandshake()), wire::kReturnRefused);
  EXPECT_EQ(Command(*connection, kTestUnitReady, wire::Direction::None, 0).code, wire::kReturnNotOpen);
  drive.Faults().refuseHandshake = false;
  EXPECT_EQ(Handshake(*connection, GoodHandshake()), wire::kReturnSuccess);
}

}  // namespace
}  // namespace azro::emulator
