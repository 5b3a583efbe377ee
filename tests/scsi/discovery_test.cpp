// Drive and volume discovery from the registry and the mount table.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "scsi/ScsiEnvironment.h"

namespace azro::testing {
namespace {

using platform::mounts::MountEntry;
using VelmoScsiLib::DriveInfoList;
using VelmoScsiLib::ScsiEnvironment;

// Scan expects ScanDevices to succeed and returns whatever list it built.
class DiscoveryTest : public LibraryTest {
 protected:
  static DriveInfoList Scan() {
    DriveInfoList drives;
    EXPECT_TRUE(ScsiEnvironment::ScanDevices(drives));
    return drives;
  }
};

// With no drive added ScanDevices succeeds and does not clear the list it is given: the entry put
// there beforehand is still the only one.
TEST_F(DiscoveryTest, NoDriverServiceLeavesTheListAsItWas) {
  DriveInfoList drives;
  drives.push_back(VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo>(new VelmoScsiLib::DriveInfo(nullptr)));
  EXPECT_TRUE(ScsiEnvironment::ScanDevices(drives));
  EXPECT_EQ(drives.size(), 1u);
}

// Each case adds one drive and the drives come back in the order added. A non-empty USB serial
// wins over the GUID; otherwise the GUID is written in decimal with its sign, so -5 gives "-5";
// with neither the serial is empty.
TEST_F(DiscoveryTest, SerialComesFromTheUsbSerialOrElseTheGuid) {
  struct Case {
    std::string usbSerial;
    std::optional<std::int64_t> guid;
    std::string expected;
  };
  const Case cases[] = {
      {"AZ0000000042", std::nullopt, "AZ0000000042"},
      {"AZ0000000042", 77, "AZ0000000042"},
      {"", -5, "-5"},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    emulator::DriveOptions options;
    options.identity.usbSerial = c.usbSerial;
    options.identity.guid = c.guid;
    host.AddDrive(options);
  }
  DriveInfoList drives = Scan();
  ASSERT_EQ(drives.size(), std::size(cases));
  for (std::size_t i = 0; i < drives.size(); ++i) EXPECT_EQ(drives[i]->mSerial, cases[i].expected) << i;
}

// A USB serial that is not ASCII counts as absent, so the GUID 12 gives the serial "12".
TEST_F(DiscoveryTest, SerialThatIsNotAsciiIsNoSerial) {
  host.AddDrive({}, [](wire::RegistryRecord& record) {
    record.usbSerial = "caf\xC3\xA9";
    record.guid = 12;
  });
  EXPECT_EQ(Scan().at(0)->mSerial, "12");
}

// The first media name names the drive; no media, or a 512-character name, gives "noname", and a
// drive without media has no volumes.
TEST_F(DiscoveryTest, DriveIsNamedByItsFirstBsdNameOrNoname) {
  host.AddDrive();
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media.clear(); });
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {std::string(512, 'x')}; });
  DriveInfoList drives = Scan();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0]->mEntry->GetName(), "azro0");
  EXPECT_EQ(drives[1]->mEntry->GetName(), "noname");
  EXPECT_EQ(drives[2]->mEntry->GetName(), "noname");  // too long for its buffer
  EXPECT_TRUE(drives[1]->mVolumes.empty());
}

// Each media name becomes a volume at /dev/ plus that name. Rows match on the whole device path,
// so /dev/azro0s10 is not azro0s1, and of two matching rows the later wins; azro0 matches no row,
// leaving it unmounted with size 0.
TEST_F(DiscoveryTest, VolumesTakeTheirMountDataFromTheMountTable) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {"azro0", "azro0s1"}; });
  platform::mounts::InstallMountTable(std::vector<MountEntry>{
      {"/dev/azro0s1", "/media/OLD", 512, 1},
      {"/dev/sda1", "/", 4096, 999999},
      {"/dev/azro0s1", "/media/X", 4096, 1000},  // the last match wins
      {"/dev/azro0s10", "/media/Y", 4096, 5},
  });
  DriveInfoList drives = Scan();
  ASSERT_EQ(drives.size(), 1u);
  const auto& volumes = drives[0]->mVolumes;
  ASSERT_EQ(volumes.size(), 2u);

  EXPECT_EQ(volumes[0]->mDevicePath, "/dev/azro0");
  EXPECT_EQ(volumes[0]->mEntry->GetName(), "/dev/azro0");
  EXPECT_EQ(volumes[0]->mMountPoint, "");
  EXPECT_EQ(volumes[0]->mSize, 0u);
  EXPECT_FALSE(volumes[0]->mMountedBl);

  EXPECT_EQ(volumes[1]->mDevicePath, "/dev/azro0s1");
  EXPECT_EQ(volumes[1]->mMountPoint, "/media/X");
  // Size is block size times block count of the winning row: 4096 × 1000 = 4096000.
  EXPECT_EQ(volumes[1]->mSize, 4096u * 1000u);
  EXPECT_TRUE(volumes[1]->mMountedBl);
}

TEST_F(DiscoveryTest, VolumeSizeIsA64BitProduct) {
  host.AddDrive();
  // 65536 × 2^20 = 2^36 does not fit 32 bits, so the product has to be taken in 64 bits.
  platform::mounts::InstallMountTable(std::vector<MountEntry>{{"/dev/azro0", "/media/BIG", 65536, 1u << 20}});
  EXPECT_EQ(Scan().at(0)->mVolumes.at(0)->mSize, std::uint64_t{1} << 36);
}

// The scan holds two handles, the service and its medium; two rescans keep one volume and the same
// count, so each rescan gives back the handles of the volumes it replaces.
TEST_F(DiscoveryTest, RescanningVolumesReplacesThemAndGivesTheOldHandlesBack) {
  host.AddDrive();
  DriveInfoList drives = Scan();
  ASSERT_EQ(drives.size(), 1u);
  const auto handlesAfterScan = platform::registry::LiveHandles();
  EXPECT_EQ(handlesAfterScan, 2u);  // the service and its one medium
  ASSERT_TRUE(ScsiEnvironment::ScanVolumes(drives[0]));
  ASSERT_TRUE(ScsiEnvironment::ScanVolumes(drives[0]));
  EXPECT_EQ(drives[0]->mVolumes.size(), 1u);
  EXPECT_EQ(platform::registry::LiveHandles(), handlesAfterScan);
}

// Both a drive whose entry is null and an empty pointer make ScanVolumes fail.
TEST_F(DiscoveryTest, ScanVolumesOfADriveWithoutAnEntryFails) {
  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> drive(new VelmoScsiLib::DriveInfo(nullptr));
  EXPECT_FALSE(ScsiEnvironment::ScanVolumes(drive));
  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> none;
  EXPECT_FALSE(ScsiEnvironment::ScanVolumes(none));
}

// Three media plus the service make four handles; a copy of the drive keeps all four alive after
// the list is cleared, and they go only when that copy leaves the block.
TEST_F(DiscoveryTest, TheLastShareOfADriveGivesBackEveryRegistryObjectOnce) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {"azro0", "azro0s1", "azro0s2"}; });
  {
    DriveInfoList drives = Scan();
    EXPECT_EQ(platform::registry::LiveHandles(), 4u);
    auto shared = drives[0];
    drives.clear();
    EXPECT_EQ(platform::registry::LiveHandles(), 4u);
  }
  EXPECT_EQ(platform::registry::LiveHandles(), 0u);  // the fixture also checks nothing was released twice
}

}  // namespace
}  // namespace azro::testing
