// The disk tools on a software drive's data-disk image: partitioning and formatting for real, the
// volume reached through mtools, and nothing done to a disk that is not a presented data disk. The
// results are read back with the tools themselves, independently of our own partition-table reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "check_tool.h"
#include "emulator/drive/emulated_drive.h"
#include "loopback_host.h"
#include "platform/data_disk_tools.h"
#include "platform/partition_table.h"
#include "temp_directory.h"

namespace azro::testing {
namespace {

namespace disks = platform::disks;
namespace process = platform::process;

std::string Bytes(const std::string& path, std::uint64_t offset, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

class DataDiskToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A path that means something to a shell and to mtools: the tools must still get the image.
    image = dir.File("-disk @@2 $(x) 'q'.img");
    emulator::DriveOptions unlocked;
    unlocked.dataImagePath = image;
    host.AddDrive(unlocked, [this](wire::RegistryRecord& record) {
      record.media = {"azro1"};
      record.dataImagePath = image;
    });
    emulator::DriveOptions locked;
    locked.identity.usbSerial = "AZ0000000002";
    locked.identity.configBsdName = "azro2";
    locked.dataImagePath = dir.File("locked.img");
    host.AddDrive(locked);
  }

  TempDirectory dir;
  std::string image;
  LoopbackHost host;
};

TEST_F(DataDiskToolsTest, FormatsTheImageAndFillsItsVolume) {
  ASSERT_TRUE(disks::CreatePartition("azro1"));
  ASSERT_TRUE(disks::FormatPartition("azro1", "AZRO"));
  EXPECT_EQ(disks::MountVolume("azro1"), 0);

  // sfdisk's reading of the table: one partition of type c, and ours agrees.
  const process::Outcome dump = RunCheckTool({"sfdisk", "--json", image});
  ASSERT_TRUE(dump.Succeeded()) << dump.output;
  EXPECT_NE(dump.output.find("\"label\": \"dos\""), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("\"type\": \"c\""), std::string::npos) << dump.output;
  const std::string sector = Bytes(image, 0, disks::kSectorBytes);
  const auto partitions = disks::ReadDosPartitions(std::span<const std::uint8_t, disks::kSectorBytes>(
      reinterpret_cast<const std::uint8_t*>(sector.data()), disks::kSectorBytes));
  ASSERT_TRUE(partitions);
  ASSERT_EQ(partitions->size(), 1u);
  const disks::PartitionEntry first = partitions->front();
  EXPECT_NE(dump.output.find("\"start\": " + std::to_string(first.firstSector)), std::string::npos);
  EXPECT_NE(dump.output.find("\"size\": " + std::to_string(first.sectorCount)), std::string::npos);

  // The file system, copied out for fsck.fat, which reads whole files only.
  const std::string partition = dir.File("partition");
  {
    std::ofstream out(partition, std::ios::binary);
    out << Bytes(image, std::uint64_t{first.firstSector} * 512, std::size_t{first.sectorCount} * 512);
  }
  const process::Outcome check = RunCheckTool({"fsck.fat", "-n", partition});
  EXPECT_TRUE(check.Succeeded()) << check.output;
  const process::Outcome label = RunCheckTool({"mlabel", "-s", "-i", partition, "::"});
  EXPECT_NE(label.output.find("Volume label is AZRO"), std::string::npos) << label.output;

  // A file into the root, twice: the second copy replaces the first.
  const std::string source = dir.File("-icon $(y).icns");
  for (const char* content : {"first", "second"}) {
    std::ofstream(source, std::ios::binary) << content;
    ASSERT_TRUE(disks::CopyToVolumeRoot("azro1", source, ".VolumeIcon.icns"));
  }
  std::ofstream(partition, std::ios::binary)
      << Bytes(image, std::uint64_t{first.firstSector} * 512, std::size_t{first.sectorCount} * 512);
  const process::Outcome icon = RunCheckTool({"mtype", "-i", partition, "::/.VolumeIcon.icns"});
  EXPECT_EQ(icon.output, "second");
}

TEST_F(DataDiskToolsTest, OnlyAPresentedDataDiskIsTouched) {
  // "azro2" is a locked drive's configuration disk; the others are no whole disk's name.
  for (const char* name : {"azro2", "", "azro", "azro10", "azro1s1", "/dev/azro1"}) {
    EXPECT_FALSE(disks::CreatePartition(name)) << name;
    EXPECT_FALSE(disks::FormatPartition(name, "AZRO")) << name;
    EXPECT_NE(disks::MountVolume(name), 0) << name;
    EXPECT_FALSE(disks::CopyToVolumeRoot(name, image, "x")) << name;
  }
  EXPECT_EQ(Bytes(image, 0, 512), std::string(512, '\0'));
  EXPECT_EQ(Bytes(dir.File("locked.img"), 0, 512), std::string(512, '\0'));
}

TEST_F(DataDiskToolsTest, AnUnpartitionedDiskIsNotFormatted) {
  EXPECT_FALSE(disks::FormatPartition("azro1", "AZRO"));
  EXPECT_NE(disks::MountVolume("azro1"), 0);
  ASSERT_TRUE(disks::CreatePartition("azro1"));
  // Partitioned but not formatted: nothing for mtools to reach.
  EXPECT_NE(disks::MountVolume("azro1"), 0);
  EXPECT_FALSE(disks::CopyToVolumeRoot("azro1", image, "x"));
}

TEST(PartitionTableTest, KnownSectors) {
  std::array<std::uint8_t, disks::kSectorBytes> sector{};
  EXPECT_FALSE(disks::ReadDosPartitions(sector)) << "no label without 55 AA";
  sector[510] = 0x55;
  sector[511] = 0xAA;
  EXPECT_EQ(disks::ReadDosPartitions(sector)->size(), 0u);
  // Slot 2 only: type 0x0C from sector 0x800 for 0x1F800 sectors, little-endian.
  const std::uint8_t entry[16] = {0x00, 0x20, 0x21, 0x00, 0x0C, 0xFE, 0xFF, 0xFF,
                                  0x00, 0x08, 0x00, 0x00, 0x00, 0xF8, 0x01, 0x00};
  std::copy(std::begin(entry), std::end(entry), sector.begin() + 446 + 16);
  const auto partitions = disks::ReadDosPartitions(sector);
  ASSERT_EQ(partitions->size(), 1u);
  EXPECT_EQ(partitions->front().type, 0x0C);
  EXPECT_EQ(partitions->front().firstSector, 0x800u);
  EXPECT_EQ(partitions->front().sectorCount, 0x1F800u);
}

}  // namespace
}  // namespace azro::testing
