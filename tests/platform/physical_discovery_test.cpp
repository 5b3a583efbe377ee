// Physical drives found through udev on a umockdev test bed: which SCSI devices are the drive's, what
// the library learns of each (serial number, media), and drives that are odd, many or gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "device/cSCSIDiskDevice.h"
#include "physical_fixture.h"
#include "scsi/ScsiEnvironment.h"

namespace azro::testing {
namespace {

// The drive's name as the library looks it up by serial number; empty for none.
std::string BsdNameOf(const std::string& serial) {
  // The returned string belongs to the caller and is released with std::free; a null result
  // becomes an empty name.
  char* found = cSCSIDiskDevice::FindBsdNameBySerial(serial.c_str());
  const std::string name = found != nullptr ? found : "";
  std::free(found);
  return name;
}

// Lists the device path of every volume of every scanned drive, in scan order.
std::vector<std::string> VolumePaths() {
  VelmoScsiLib::DriveInfoList drives;
  EXPECT_TRUE(VelmoScsiLib::ScsiEnvironment::ScanDevices(drives));
  std::vector<std::string> paths;
  for (const auto& drive : drives) {
    for (const auto& volume : drive->mVolumes) paths.push_back(volume->mDevicePath);
  }
  return paths;
}

using PhysicalDiscoveryTest = PhysicalDriveTest;

TEST_F(PhysicalDiscoveryTest, TheDrivesOwnSysfsAttributesDecide) {
  struct Case {
    const char* what;
    PhysicalDriveLook look;
    bool found;
    std::string serial;
  };
  // Builds a default look and applies one change, so each case differs from "as it comes" in a
  // single attribute.
  const auto look = [](auto change) {
    PhysicalDriveLook made;
    change(made);
    return made;
  };
  // Vendor and model decide whether a drive is found at all. The vendor must match exactly, case
  // included and with no leading blank, though trailing padding may be missing. A bad or missing
  // serial still finds the drive but reports an empty serial; inner blanks are kept.
  const Case cases[] = {
      {"as it comes", {}, true, "AZ0000000001"},
      {"vendor without its blank padding", look([](auto& l) { l.vendor = "Velmo"; }), true, "AZ0000000001"},
      {"no vendor attribute", look([](auto& l) { l.vendor.reset(); }), false, ""},
      {"no model attribute", look([](auto& l) { l.model.reset(); }), false, ""},
      {"another vendor", look([](auto& l) { l.vendor = "Velmox  "; }), false, ""},
      {"vendor in other case", look([](auto& l) { l.vendor = "VELMO   "; }), false, ""},
      {"blank before the vendor", look([](auto& l) { l.vendor = " Velmo  "; }), false, ""},
      {"model cut short", look([](auto& l) { l.model = "AZRO crypt"; }), false, ""},
      {"no SCSI generic node", look([](auto& l) { l.genericNode = false; }), false, ""},
      {"no serial attribute", look([](auto& l) { l.serial.reset(); }), true, ""},
      {"serial holding a control character", look([](auto& l) { l.serial = "AZ\t01"; }), true, ""},
      {"serial beyond ASCII", look([](auto& l) { l.serial = "AZ\xC3\xA9"; }), true, ""},
      {"serial with inner blanks", look([](auto& l) { l.serial = "AZ 01 02"; }), true, "AZ 01 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bed per case, so drives from earlier cases are not seen.
    PhysicalTestBed bed;
    bed.AddDrive(c.look, SmallDrive());
    const std::vector<std::string> serials = EnumeratedSerials();
    if (!c.found) {
      EXPECT_TRUE(serials.empty());
      continue;
    }
    EXPECT_EQ(serials, std::vector<std::string>{c.serial});
    // A drive without a serial number is never the one looked for.
    EXPECT_EQ(BsdNameOf(c.serial), c.serial.empty() ? "" : "sdb");
  }
}

TEST_F(PhysicalDiscoveryTest, TheDiskAndItsPartitionsAreTheDrivesMediaInOrder) {
  PhysicalTestBed bed;
  PhysicalDriveLook look;
  look.partitions = 3;
  bed.AddDrive(look, SmallDrive());
  // The whole disk comes first, then its partitions by number.
  EXPECT_EQ(VolumePaths(), (std::vector<std::string>{"/dev/sdb", "/dev/sdb1", "/dev/sdb2", "/dev/sdb3"}));
  // The lookup by serial gives the whole disk's name, never a partition's.
  EXPECT_EQ(BsdNameOf("AZ0000000001"), "sdb");
}

TEST_F(PhysicalDiscoveryTest, TheDriveIsDescribedAndReadThroughItsNode) {
  PhysicalTestBed bed;
  PhysicalTestBed::Drive& drive = bed.AddDrive({}, SmallDrive());
  cObjectArray disks;
  ASSERT_TRUE(cDiskDevice::Enumerate(&disks));
  auto* info = dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(0));
  ASSERT_NE(info, nullptr);
  // The description is the vendor attribute with its blank padding, one space, then the model.
  EXPECT_EQ(info->mDescription, "Velmo    AZRO crypt drive");
  EXPECT_EQ(info->mBlockSize, 512u);
  // The capacity must exceed 33 sectors of 512 bytes.
  EXPECT_GT(info->mCapacity, 33u * 512u);

  cDiskDevice* device = cDiskDevice::CreateFromInfo(info);
  ASSERT_NE(device, nullptr);
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  EXPECT_TRUE(device->Read(sector, sizeof sector, 512, done));
  device->Release();
  EXPECT_EQ(std::memcmp(sector, "Velmo AzroDrive Configuration Disk", 35), 0);
  // The drive learnt its identity and size, then gave the sector: INQUIRY, READ CAPACITY, vendor read.
  ASSERT_FALSE(drive.cdbs.empty());
  // The last CDB the drive received is the 0xD8 vendor read, the same opcode used for reads in the
  // SCSI generic node tests.
  EXPECT_EQ(drive.cdbs.back()[0], 0xD8);
}

TEST_F(PhysicalDiscoveryTest, TwoDrivesEachReachTheirOwn) {
  PhysicalTestBed bed;
  PhysicalDriveLook left;
  left.serial = "AZ1";
  PhysicalDriveLook right;
  // Serials are matched exactly, so "AZ" and "AZ123" below find nothing even though they share a
  // prefix.
  right.serial = "AZ12";  // the other's serial is a prefix of this one
  PhysicalTestBed::Drive& first = bed.AddDrive(left, SmallDrive());
  PhysicalTestBed::Drive& second = bed.AddDrive(right, SmallDrive());
  EXPECT_EQ(EnumeratedSerials(), (std::vector<std::string>{"AZ1", "AZ12"}));
  // Names follow the order the drives were added: sdb, then sdc.
  EXPECT_EQ(BsdNameOf("AZ1"), "sdb");
  EXPECT_EQ(BsdNameOf("AZ12"), "sdc");
  EXPECT_EQ(BsdNameOf("AZ"), "");
  EXPECT_EQ(BsdNameOf("AZ123"), "");

  // A read through the second drive's description reaches the second drive only.
  cObjectArray disks;
  ASSERT_TRUE(cDiskDevice::Enumerate(&disks));
  // Both logs are cleared after enumeration, so only the Read's commands are counted: one on the
  // second drive, none on the first.
  first.cdbs.clear();
  second.cdbs.clear();
  cDiskDevice* device = cDiskDevice::CreateFromInfo(dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(1)));
  ASSERT_NE(device, nullptr);
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  EXPECT_TRUE(device->Read(sector, sizeof sector, 0, done));
  device->Release();
  EXPECT_TRUE(first.cdbs.empty());
  EXPECT_EQ(second.cdbs.size(), 1u);
}

TEST_F(PhysicalDiscoveryTest, ADriveThatGoesBetweenDiscoveryAndUseFailsItsCommands) {
  PhysicalTestBed bed;
  PhysicalTestBed::Drive& drive = bed.AddDrive({}, SmallDrive());
  cObjectArray disks;
  ASSERT_TRUE(cDiskDevice::Enumerate(&disks));
  cDiskDevice* device = cDiskDevice::CreateFromInfo(dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(0)));
  ASSERT_NE(device, nullptr);

  // The drive is unplugged after the device is created; the Read must then fail, and neither
  // enumeration nor the serial lookup finds the drive any longer.
  bed.Unplug(drive);
  std::uint8_t sector[512] = {};
  std::uint32_t done = 0;
  EXPECT_FALSE(device->Read(sector, sizeof sector, 0, done));
  device->Release();
  EXPECT_TRUE(EnumeratedSerials().empty());
  EXPECT_EQ(BsdNameOf("AZ0000000001"), "");
}

}  // namespace
}  // namespace azro::testing
