// Unlocking, asked by the firmware, swaps the configuration disk for the data disk; replugging swaps back.
#include <gtest/gtest.h>

#include <string>

#include "drive_test_client.h"
#include "temp_directory.h"

namespace azro::emulator {
namespace {

using namespace testing;

// Compared with the first byte of each packet written to sector 2.
constexpr std::uint8_t kUnlockRequest = 0x1F;

// Unlocks when a packet starting with 0x1F is written; counts its resets.
class UnlockingFirmware final : public PacketFirmware {
 public:
  // resets refers to the fixture's counter, which outlives every drive made in a test body.
  UnlockingFirmware(DriveServices& services, int& resets) : mServices(services), mResets(resets) {}
  void PacketWritten(const Packet& packet) override {
    if (packet[0] == kUnlockRequest) mServices.Unlock();
  }
  Packet PacketToRead() override { return {}; }
  void Reset() override { ++mResets; }

 private:
  DriveServices& mServices;
  int& mResets;
};

class UnlockTest : public ::testing::Test {
 protected:
  DriveOptions Options() {
    DriveOptions options;
    options.statePath = mDir.File("state");
    options.dataImagePath = mDir.File("data.img");
    // 4096 blocks make the data disk report 4095 (0x0FFF) as its last block.
    options.dataBlocks = 4096;
    options.identity.usbSerial = "SER42";
    options.makeFirmware = [this](DriveServices& services) {
      return std::make_unique<UnlockingFirmware>(services, mResets);
    };
    return options;
  }

  static void RequestUnlock(DriveConnection& connection) {
    std::vector<std::uint8_t> packet(512, 0);
    packet[0] = kUnlockRequest;
    ASSERT_EQ(WriteSectors(connection, 2, packet).status, 0);
  }

  // The signature ends at the first zero byte in sector 1.
  static std::string SignatureOf(DriveConnection& connection) {
    auto sector = ReadSectors(connection, 1, 1).data;
    return std::string(reinterpret_cast<const char*>(sector.data()));
  }

  azro::testing::TempDirectory mDir;
  int mResets = 0;
};

// The locked drive publishes medium azro0 with no data image path. Unlocking notifies the listener
// once and publishes azro1 with the image path. Later writes to sector 2 go to the data disk, so a
// 0x1F there neither reaches the firmware nor causes another notification.
TEST_F(UnlockTest, PresentsTheDataDiskAndPublishesIt) {
  EmulatedDrive drive(Options());
  int notifications = 0;
  drive.SetPublicationListener([&] { ++notifications; });

  auto locked = drive.Publication();
  EXPECT_EQ(locked.serviceClass, "com_Velmo_ScsiType00");
  EXPECT_EQ(locked.usbSerial, "SER42");
  EXPECT_EQ(locked.media, std::vector<std::string>{"azro0"});
  EXPECT_TRUE(locked.dataImagePath.empty());
  EXPECT_TRUE(locked.socketPath.empty());

  auto connection = Open(drive);
  EXPECT_EQ(SignatureOf(*connection), "Velmo AzroDrive Configuration Disk");
  RequestUnlock(*connection);
  EXPECT_TRUE(drive.IsUnlocked());
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(SignatureOf(*connection), "Velmo AzroDrive Disk");

  auto unlocked = drive.Publication();
  EXPECT_EQ(unlocked.media, std::vector<std::string>{"azro1"});
  EXPECT_EQ(unlocked.dataImagePath, mDir.File("data.img"));

  auto capacity = Command(*connection, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, wire::Direction::FromDevice, 8);
  EXPECT_EQ(capacity.data, (std::vector<std::uint8_t>{0x00, 0x00, 0x0F, 0xFF, 0x00, 0x00, 0x02, 0x00}));
  // On the data disk sector 2 is plain storage.
  std::vector<std::uint8_t> data(512, 0x3C);
  data[0] = kUnlockRequest;
  EXPECT_EQ(WriteSectors(*connection, 2, data).status, 0);
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, data);
  EXPECT_EQ(notifications, 1);
}

// A replug from the unlocked state resets the firmware once and notifies once more. A replug while
// already locked changes nothing and notifies no one.
TEST_F(UnlockTest, ReplugLocksAgainAndResetsTheFirmware) {
  EmulatedDrive drive(Options());
  int notifications = 0;
  drive.SetPublicationListener([&] { ++notifications; });
  auto connection = Open(drive);
  RequestUnlock(*connection);

  drive.Replug();
  EXPECT_FALSE(drive.IsUnlocked());
  EXPECT_EQ(mResets, 1);
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(drive.Publication().media, std::vector<std::string>{"azro0"});
  EXPECT_EQ(SignatureOf(*connection), "Velmo AzroDrive Configuration Disk");

  drive.Replug();  // nothing changes in the registry this time
  EXPECT_EQ(notifications, 2);
}

// The unlock takes effect only after the whole write, so sector 3 of the same write stays on the
// configuration disk. Reading sector 3 from the data disk gives zeros, and after the replug the
// configuration disk shows the 0x11 bytes.
TEST_F(UnlockTest, UnlockTakesEffectAfterTheCommandThatAskedForIt) {
  EmulatedDrive drive(Options());
  auto connection = Open(drive);
  // Sectors 2 and 3 in one write: sector 3 still lands on the configuration disk.
  std::vector<std::uint8_t> sectors(1024, 0x11);
  sectors[0] = kUnlockRequest;
  ASSERT_EQ(WriteSectors(*connection, 2, sectors).status, 0);
  ASSERT_TRUE(drive.IsUnlocked());
  EXPECT_EQ(ReadSectors(*connection, 3, 1).data, std::vector<std::uint8_t>(512, 0));
  drive.Replug();
  EXPECT_EQ(ReadSectors(*connection, 3, 1).data, std::vector<std::uint8_t>(512, 0x11));
}

TEST_F(UnlockTest, FirmwareFactoryMustMakeAFirmware) {
  DriveOptions options;
  options.makeFirmware = [](DriveServices&) { return std::unique_ptr<PacketFirmware>(); };
  // A factory that returns no firmware makes the drive's constructor throw.
  EXPECT_THROW(EmulatedDrive{options}, std::invalid_argument);
}

}  // namespace
}  // namespace azro::emulator
