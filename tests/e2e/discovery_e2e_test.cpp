// A factory-state drive served by the daemon is found, described and identified over its socket.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cObjectArray.h"
#include "daemon_drive_test.h"
#include "device/cAZRODevice.h"
#include "device/cSCSIDiskDevice.h"
#include "platform/drive_host.h"
#include "platform/registry.h"
#include "platform/user_client.h"

namespace azro::testing {
namespace {

// Given to the daemon on plug-in and expected back in the disk info. A serial that differs only in
// its last digit must find no BSD name.
constexpr char kSerial[] = "AZE2E0000001";

class DiscoveryEndToEndTest : public DaemonDriveTest {
 protected:
  void SetUp() override {
    DaemonDriveTest::SetUp();
    // Each test gets a new state file in its own temporary directory.
    PlugIn(directory.Path() + "/state", {"--serial", kSerial});
  }
};

TEST_F(DiscoveryEndToEndTest, FactoryDriveIsFoundAndShowsItsConfigurationDisk) {
  {
    cObjectArray disks;
    ASSERT_TRUE(cDiskDevice::Enumerate(&disks));
    auto* info = dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(0));
    ASSERT_NE(info, nullptr);
    // A null second entry shows that exactly one disk was enumerated.
    EXPECT_EQ(disks.GetAt(1), nullptr);
    EXPECT_EQ(info->mDescription, "Velmo    AZRO crypt drive");
    EXPECT_EQ(info->mSerial, kSerial);
    EXPECT_EQ(info->mBlockSize, 512u);
    // 33 sectors of 512 bytes are 16896 bytes, so the capacity must be larger than that.
    EXPECT_GT(info->mCapacity, 33u * 512u);  // holds both signature places
    EXPECT_EQ(info->mPresentBl, 1);

    cDiskDevice* device = cDiskDevice::CreateFromInfo(info);
    ASSERT_NE(device, nullptr);
    std::uint8_t sector[512] = {};
    std::uint32_t done = 0;
    ASSERT_TRUE(device->Read(sector, sizeof sector, 512, done));
    // done reports how many bytes came back, which must be the full sector.
    EXPECT_EQ(done, 512u);
    // The text is 34 characters, so comparing 35 bytes also checks the terminating zero.
    EXPECT_EQ(std::memcmp(sector, "Velmo AzroDrive Configuration Disk", 35), 0);
    device->Release();
  }

  char* bsdName = cSCSIDiskDevice::FindBsdNameBySerial(kSerial);
  ASSERT_NE(bsdName, nullptr);
  EXPECT_STREQ(bsdName, "azro0");
  // The name is a heap string that the caller frees.
  std::free(bsdName);
  EXPECT_EQ(cSCSIDiskDevice::FindBsdNameBySerial("AZE2E0000002"), nullptr);

  cObjectArray drives;
  ASSERT_TRUE(cAZRODevice::Enumerate(&drives));
  auto* drive = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->mDiskKind, kDiskKindConfiguration);
  // Still locked because nothing has authenticated yet.
  EXPECT_EQ(drive->GetState(), kDriveStateLocked);
  EXPECT_EQ(drive->mDiskInfo->mSerial, kSerial);
}

TEST_F(DiscoveryEndToEndTest, AStoppedDaemonLeavesNoDrive) {
  ASSERT_EQ(daemon->Stop(), 0);
  // With the daemon gone, Enumerate fails and leaves the array empty.
  daemon.reset();
  cObjectArray disks;
  EXPECT_FALSE(cDiskDevice::Enumerate(&disks));
  EXPECT_EQ(disks.GetAt(0), nullptr);
}

}  // namespace
}  // namespace azro::testing
