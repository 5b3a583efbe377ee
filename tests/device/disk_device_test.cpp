// Disk devices over the software drive: enumeration, block transfers, lookup by serial number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cObjectArray.h"
#include "device/cDiskDevice.h"
#include "device/cSCSIDiskDevice.h"
#include "device/cSCSIDiskDeviceInfo.h"
#include "library_fixture.h"

namespace azro::testing {
namespace {

// Any object a caller may already hold in a container.
class Marker final : public cObject {};

// Tests cDiskDevice enumeration, block transfers and lookup of a device name by serial number, on
// the fixture's host. DiskDeviceTest enumerates into `disks`, which keeps each description alive.
// It then opens a device on the first description with CreateFromInfo and clears the recorded
// calls, so the checks see only the transfer's own commands. TearDown releases that device.
// Scripted drives answer commands with frames built by hand to reach replies the emulated drive
// never gives, such as another maker's inquiry or a short read.
class DiskDeviceTest : public LibraryTest {
 protected:
  // The first description of a fresh enumeration; the array keeps it alive.
  cDiskDeviceInfo* EnumerateFirst() {
    // EXPECT keeps the helper returning; GetAt(0) is null when nothing was found.
    EXPECT_TRUE(cDiskDevice::Enumerate(&disks));
    return dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(0));
  }

  // A device on the first description, released when the test ends.
  cDiskDevice* OpenFirst() {
    cDiskDeviceInfo* info = EnumerateFirst();
    if (info == nullptr) return nullptr;
    device = cDiskDevice::CreateFromInfo(info);
    // Enumeration and opening traffic is cleared so Commands sees only the transfer under test.
    host.ClearCalls();
    return device;
  }

  void TearDown() override {
    // Only the device is released here; the descriptions are held by `disks`.
    if (device != nullptr) device->Release();
  }

  cObjectArray disks;
  cDiskDevice* device = nullptr;
};

TEST_F(DiskDeviceTest, EnumerateWithoutAContainerFails) { EXPECT_FALSE(cDiskDevice::Enumerate(nullptr)); }

TEST_F(DiskDeviceTest, NoDriveOfTheProductFailsWithAnEmptyContainer) {
  host.AddScriptedDrive(ScriptedRecord(), [](const wire::CallFrame& call) {
    if (call.selector != wire::Selector::Command) return wire::AnswerFrame{};
    std::vector<std::uint8_t> inquiry(36, ' ');
    // Byte 0 at 0 is a disk-type inquiry, but the blank vendor and product fields do not name this
    // product.
    inquiry[0] = 0;
    return CommandAnswer(0, inquiry);  // a drive of another maker
  });
  EXPECT_FALSE(cDiskDevice::Enumerate(&disks));
  EXPECT_EQ(disks.GetAt(0), nullptr);
}

TEST_F(DiskDeviceTest, ItemsHeldBeforeCountForTheDriveEnumeration) {
  auto* marker = new Marker;
  disks.Add(marker);
  marker->Release();
  // No drive was added, yet the result is true because the container already held an item, and
  // that item stays first.
  EXPECT_TRUE(cSCSIDiskDevice::EnumerateDrives(&disks));
  EXPECT_EQ(disks.GetAt(0), marker);
}

TEST_F(DiskDeviceTest, DescriptionsOfReadyAndNotReadyDrives) {
  host.AddDrive();
  emulator::DriveOptions second;
  second.identity.usbSerial = "AZ0000000002";
  host.AddDrive(second).Faults().notReady = true;
  ASSERT_TRUE(cDiskDevice::Enumerate(&disks));

  struct Expected {
    std::uint64_t capacity;
    std::uint32_t blockSize;
    const char* serial;
  };
  // A ready drive reports 2048 blocks × 512 = 1048576 bytes; the not-ready one reports 65536 bytes
  // and 512-byte blocks.
  const Expected expected[] = {{2048 * 512, 512, "AZ0000000001"}, {65536, 512, "AZ0000000002"}};
  for (std::uint32_t i = 0; i < 2; ++i) {
    auto* info = dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(i));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mDescription, "Velmo    AZRO crypt drive");
    EXPECT_EQ(info->mCapacity, expected[i].capacity);
    EXPECT_EQ(info->mBlockSize, expected[i].blockSize);
    EXPECT_EQ(info->mPresentBl, 1);
    EXPECT_EQ(info->mSerial, expected[i].serial);
  }
  EXPECT_EQ(disks.GetAt(2), nullptr);
}

TEST_F(DiskDeviceTest, ReadSendsTheBlockAddressAndCount) {
  host.AddDrive();
  ASSERT_NE(OpenFirst(), nullptr);
  std::uint8_t sector[512];
  std::uint32_t done = 0;
  // Offset 1024 is LBA 2, which shows up as 0x02 in byte 5 of the 10-byte CDB, with a count of 1
  // in byte 8.
  ASSERT_TRUE(device->Read(sector, 512, 1024, done));
  EXPECT_EQ(done, 512u);
  auto commands = host.Commands();
  ASSERT_EQ(commands.size(), 1u);
  const std::uint8_t expected[] = {0xD8, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), commands[0].cdb.begin()));
  EXPECT_EQ(commands[0].cdbLength, 10);
  // Sector 1 of the configuration disk holds its signature.
  ASSERT_TRUE(device->Read(sector, 512, 512, done));
  EXPECT_STREQ(reinterpret_cast<const char*>(sector), "Velmo AzroDrive Configuration Disk");
}

TEST_F(DiskDeviceTest, MisalignedTransfersAreRefusedBeforeAnythingIsSent) {
  host.AddDrive();
  ASSERT_NE(OpenFirst(), nullptr);
  std::uint8_t buffer[1024] = {};
  struct Case {
    std::uint32_t size;
    std::uint64_t offset;
  };
  // Each case has a size or offset that is not a multiple of 512; such transfers must fail locally
  // and leave done at its sentinel 7.
  for (const Case c : {Case{511, 0}, Case{512, 100}, Case{513, 512}, Case{1024, 1}}) {
    std::uint32_t done = 7;
    EXPECT_FALSE(device->Read(buffer, c.size, c.offset, done));
    EXPECT_FALSE(device->Write(buffer, c.size, c.offset, done));
    EXPECT_EQ(done, 7u);
  }
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(DiskDeviceTest, TransfersTheDriveRefusedAreFailures) {
  auto& drive = host.AddDrive();
  ASSERT_NE(OpenFirst(), nullptr);
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  // The signature sector is write-protected: CHECK CONDITION.
  EXPECT_FALSE(device->Write(sector, 512, 512, done));
  // Even a refused transfer reports the full size as done.
  EXPECT_EQ(done, 512u);
  drive.Faults().unreadableSector1 = true;
  done = 0;
  EXPECT_FALSE(device->Read(sector, 512, 512, done));
  EXPECT_EQ(done, 512u);
  // Beyond the end of the disk.
  EXPECT_FALSE(device->Read(sector, 512, 2048 * 512, done));
  // All three failures reached the drive as commands; none was refused locally.
  EXPECT_EQ(host.Commands().size(), 3u);
}

// A drive that answers a sector read with GOOD status but fewer bytes than asked: the rest of the buffer would
// be stale, so the read is a failure.
TEST_F(DiskDeviceTest, AReadThatComesBackShortIsAFailure) {
  host.AddScriptedDrive(ScriptedRecord(), [](const wire::CallFrame& call) {
    if (call.selector != wire::Selector::Command) return wire::AnswerFrame{};
    switch (call.payload[0]) {
      case 0x12: {  // INQUIRY: our product
        std::vector<std::uint8_t> inquiry(36, ' ');
        inquiry[0] = 0;
        const std::string id = "Velmo   AZRO crypt drive";
        std::copy(id.begin(), id.end(), inquiry.begin() + 8);
        return CommandAnswer(0, inquiry);
      }
      // A read answered with GOOD status but only 100 bytes instead of 512.
      case 0xD8: return CommandAnswer(0, std::vector<std::uint8_t>(100, 0x5A));
      default:  // not ready: the defaults describe the disk
        return CommandAnswer(2);
    }
  });
  ASSERT_NE(OpenFirst(), nullptr);
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  EXPECT_FALSE(device->Read(sector, 512, 1024, done));
  EXPECT_EQ(done, 512u);
}

TEST_F(DiskDeviceTest, AWriteWhoseCommandFailsReportsTheSizeAsDone) {
  auto& drive = host.AddDrive();
  ASSERT_NE(OpenFirst(), nullptr);
  // Armed after opening, so only the write's command meets the refused handshake.
  drive.Faults().refuseHandshake = true;
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  EXPECT_FALSE(device->Write(sector, 512, 1024, done));
  EXPECT_EQ(done, 512u);
}

TEST_F(DiskDeviceTest, CountsAndAddressesBeyondTheirFieldsAreRefusedNotCut) {
  host.AddDrive();
  ASSERT_NE(OpenFirst(), nullptr);
  // 65536 blocks is one more than a 16-bit transfer count can hold, so the read must be refused
  // and not cut down to fit.
  std::vector<std::uint8_t> big(65536u * 512u);
  std::uint32_t done = 0;
  EXPECT_FALSE(device->Read(big.data(), static_cast<std::uint32_t>(big.size()), 0, done));
  std::uint8_t sector[512] = {};
  // Block 2^32 does not fit the 32-bit address field; the write below, two blocks further on, is
  // refused the same way.
  EXPECT_FALSE(device->Read(sector, 512, (std::uint64_t{1} << 32) * 512, done));
  EXPECT_FALSE(device->Write(sector, 512, (std::uint64_t{1} << 32) * 512 + 1024, done));
  // Every oversized request was refused before any call reached the host.
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(DiskDeviceTest, ADeviceMadeWithoutItsDescriptionRefusesTransfers) {
  host.AddDrive();
  cDiskDeviceInfo* info = EnumerateFirst();
  ASSERT_NE(info, nullptr);
  // A device made with CreateDevice and not through CreateFromInfo lacks its description, so
  // transfers fail.
  cDiskDevice* bare = info->CreateDevice();
  ASSERT_NE(bare, nullptr);
  std::uint8_t sector[512];
  std::uint32_t done = 0;
  EXPECT_FALSE(bare->Read(sector, 512, 0, done));
  bare->Release();
  EXPECT_EQ(cDiskDevice::CreateFromInfo(nullptr), nullptr);
}

TEST_F(DiskDeviceTest, ReleasingTheDeviceKeepsTheDescriptionTheContainerHolds) {
  host.AddDrive();
  cDiskDeviceInfo* info = EnumerateFirst();
  ASSERT_NE(info, nullptr);
  cDiskDevice* first = cDiskDevice::CreateFromInfo(info);
  ASSERT_NE(first, nullptr);
  first->Release();
  EXPECT_EQ(info->mSerial, "AZ0000000001");  // still alive (the sanitizer build would catch a use after free)
  // The container still holds the same description after the device that used it was released.
  EXPECT_EQ(disks.GetAt(0), info);
}

TEST_F(DiskDeviceTest, BsdNameIsFoundByExactSerial) {
  emulator::DriveOptions first, second, unnamed, serialless;
  first.identity.usbSerial = "AZ01";
  second.identity.usbSerial = "AZ02";
  second.identity.configBsdName = "azro7";
  unnamed.identity.usbSerial = "AZ03";
  serialless.identity.usbSerial = "";  // neither a USB serial number nor a GUID
  serialless.identity.configBsdName = "azro8";
  host.AddDrive(first);
  host.AddDrive(second);
  // This drive's media record is cleared, so the lookup falls back to the name "noname".
  host.AddDrive(unnamed, [](wire::RegistryRecord& record) { record.media.clear(); });
  host.AddDrive(serialless);

  struct Case {
    const char* serial;
    const char* expected;  // null: no drive
  };
  // Only exact matches count: the prefix "AZ0", the longer "AZ011", the empty string and null all
  // find nothing, and the empty string does not match the drive without a serial.
  const Case cases[] = {{"AZ02", "azro7"},  {"AZ01", "azro0"}, {"AZ03", "noname"}, {"AZ0", nullptr},
                        {"AZ011", nullptr}, {"", nullptr},     {nullptr, nullptr}};
  for (const auto& c : cases) {
    char* name = cSCSIDiskDevice::FindBsdNameBySerial(c.serial);
    if (c.expected == nullptr) {
      EXPECT_EQ(name, nullptr) << (c.serial ? c.serial : "(null)");
    } else {
      ASSERT_NE(name, nullptr) << c.serial;
      EXPECT_STREQ(name, c.expected);
    }
    // The caller owns the returned string and frees it; freeing null does nothing.
    std::free(name);
  }
}

}  // namespace
}  // namespace azro::testing
