// The drive object's first members: disk kind, state, enumeration and the packet sector.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include "cObjectArray.h"
#include "device/cAZRODevice.h"
#include "emulator/core/echo_packet_firmware.h"
#include "library_fixture.h"
#include "emulator/core/packet_firmware.h"

namespace azro::testing {
namespace {

using Sector = std::array<std::uint8_t, 512>;

// Tests cAZRODevice's disk-kind detection, its state mapping, enumeration and packet transport.
// DetectDiskKind is fed synthetic disks built from TextSector sectors through SectorDeviceInfo and
// SectorDevice, which can also make sectors unreadable or reads short. The remaining tests
// enumerate emulated drives on the fixture's host. DriveOptions::makeFirmware can swap in an
// echoing firmware or UnlockingFirmware, which unlocks the drive on any packet. A second
// enumeration then shows the data disk, and the host's recorded commands show which sector the
// packets use. TextSector copies the text to the start of a zeroed sector and puts `after` in the
// byte right after it: 0 ends the text, anything else tests that the signature must end there.
Sector TextSector(std::string_view text, std::uint8_t after = 0) {
  Sector sector{};
  std::memcpy(sector.data(), text.data(), text.size());
  sector[text.size()] = after;
  return sector;
}

// A disk of chosen sectors, for signatures the software drive never presents.
class SectorDevice final : public cDiskDevice {
 public:
  SectorDevice(std::map<std::uint64_t, Sector> sectors, std::set<std::uint64_t> unreadable, std::uint32_t shortBy)
      : mSectors(std::move(sectors)), mUnreadable(std::move(unreadable)), mShortBy(shortBy) {}
  bool Open(cDiskDeviceInfo*) override { return true; }
  // Only whole single-sector reads succeed; for example, offset 16896 reads LBA 33.
  bool Transfer(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) override {
    // done is set before any check, so even refused transfers report it; a shortBy of 1 reports
    // 511 on a 512-byte read.
    done = size - mShortBy;
    const std::uint64_t lba = offset / 512;
    if (!read || size != 512 || mUnreadable.contains(lba)) return false;
    auto it = mSectors.find(lba);
    // Sectors that were not supplied read as all zeros.
    const Sector sector = it == mSectors.end() ? Sector{} : it->second;
    std::memcpy(buffer, sector.data(), 512);
    return true;
  }

 private:
  std::map<std::uint64_t, Sector> mSectors;
  std::set<std::uint64_t> mUnreadable;
  std::uint32_t mShortBy;
};

class SectorDeviceInfo final : public cDiskDeviceInfo {
 public:
  SectorDeviceInfo() { mBlockSize = 512; }
  // Each device gets its own copy of the sector map and the unreadable set.
  cDiskDevice* CreateDevice() override { return new SectorDevice(sectors, unreadable, shortBy); }
  std::map<std::uint64_t, Sector> sectors;
  std::set<std::uint64_t> unreadable;
  std::uint32_t shortBy = 0;
};

TEST(DiskKindTest, SignatureTable) {
  const std::string_view data = "Velmo AzroDrive Disk";
  const std::string_view configuration = "Velmo AzroDrive Configuration Disk";
  const std::string_view authentified = "Velmo AzroDrive Authentified Disk";
  struct Case {
    const char* what;
    std::map<std::uint64_t, Sector> sectors;
    std::set<std::uint64_t> unreadable;
    std::uint32_t shortBy;
    DiskKind expected;
  };
  // Sectors 1 and 33 are the two places checked; sector 1 decides when it is readable and signed,
  // while an unreadable sector 1 stops detection even if 33 is signed.
  const Case cases[] = {
      {"data disk", {{1, TextSector(data)}}, {}, 0, kDiskKindData},
      {"configuration disk", {{1, TextSector(configuration)}}, {}, 0, kDiskKindConfiguration},
      {"authentified disk", {{1, TextSector(authentified)}}, {}, 0, kDiskKindAuthentified},
      {"second place only", {{1, TextSector("junk")}, {33, TextSector(configuration)}}, {}, 0, kDiskKindConfiguration},
      {"first place wins", {{1, TextSector(data)}, {33, TextSector(configuration)}}, {}, 0, kDiskKindData},
      {"no signature", {{1, TextSector("junk")}}, {}, 0, kDiskKindUnknown},
      {"text followed by a non-zero byte", {{1, TextSector(configuration, 'X')}}, {}, 0, kDiskKindUnknown},
      {"text cut short", {{1, TextSector("Velmo AzroDrive Configuration")}}, {}, 0, kDiskKindUnknown},
      {"unreadable first place", {{33, TextSector(configuration)}}, {1}, 0, kDiskKindUnknown},
      {"short read", {{1, TextSector(configuration)}}, {}, 1, kDiskKindUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectorDeviceInfo info;
    info.sectors = c.sectors;
    info.unreadable = c.unreadable;
    info.shortBy = c.shortBy;
    // CreateFromInfo is used rather than CreateDevice, since that is how a device is made on its
    // description.
    cDiskDevice* device = cDiskDevice::CreateFromInfo(&info);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(cAZRODevice::DetectDiskKind(device), c.expected);
    device->Release();
  }
  // A null device gives Unknown without any read.
  EXPECT_EQ(cAZRODevice::DetectDiskKind(nullptr), kDiskKindUnknown);
}

TEST(DriveStateTest, StateFollowsTheDiskKind) {
  const std::pair<DiskKind, DriveState> cases[] = {
      {kDiskKindUnknown, kDriveStateLocked},         {kDiskKindData, kDriveStateUnlocked},
      {kDiskKindConfiguration, kDriveStateLocked},   {kDiskKindAuthentified, kDriveStateAuthentified},
      {static_cast<DiskKind>(7), kDriveStateLocked},
  };
  for (const auto& [kind, state] : cases) {
    // No disk is needed: the state comes from the kind alone.
    cAZRODevice drive(nullptr, kind);
    EXPECT_EQ(drive.GetState(), state) << kind;
  }
}

// Firmware that unlocks the drive when a packet arrives, and otherwise echoes it.
class UnlockingFirmware final : public emulator::PacketFirmware {
 public:
  explicit UnlockingFirmware(emulator::DriveServices& services) : mServices(services) {}
  // Every packet written unlocks the drive; it is also stored so the next read returns it.
  void PacketWritten(const emulator::Packet& packet) override {
    mLast = packet;
    mServices.Unlock();
  }
  emulator::Packet PacketToRead() override { return mLast; }
  void Reset() override {}

 private:
  emulator::DriveServices& mServices;
  emulator::Packet mLast{};
};

class AzroDeviceTest : public LibraryTest {
 protected:
  // Enumerates into `drives` and returns the first drive object, if any.
  cAZRODevice* EnumerateFirst() {
    // EXPECT instead of ASSERT, so the helper still returns, and GetAt(0) gives null when nothing
    // was listed.
    EXPECT_TRUE(cAZRODevice::Enumerate(&drives));
    return dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  }

  cObjectArray drives;
};

TEST_F(AzroDeviceTest, ALockedDriveIsListedWithItsConfigurationDisk) {
  host.AddDrive();
  cAZRODevice* drive = EnumerateFirst();
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->mDiskKind, kDiskKindConfiguration);
  EXPECT_EQ(drive->GetState(), kDriveStateLocked);
  ASSERT_NE(drive->mDiskInfo, nullptr);
  EXPECT_EQ(drive->mDiskInfo->mSerial, "AZ0000000001");
  // Exactly one drive was added, so nothing may follow it.
  EXPECT_EQ(drives.GetAt(1), nullptr);
}

TEST_F(AzroDeviceTest, FaultsDecideWhetherAndHowADriveIsListed) {
  struct Case {
    const char* what;
    emulator::FaultKnobs faults;
    DiskKind expected;  // kDiskKindUnknown: not listed
  };
  const Case cases[] = {
      {"sector 1 unreadable", {.unreadableSector1 = true}, kDiskKindUnknown},
      {"sector 1 unreadable though sector 33 is signed",
       {.unreadableSector1 = true, .signatureOnlyInSector33 = true},
       kDiskKindUnknown},
      {"signature only in sector 33", {.signatureOnlyInSector33 = true}, kDiskKindConfiguration},
      {"no signature", {.noSignature = true}, kDiskKindUnknown},
      {"not ready", {.notReady = true}, kDiskKindUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses its own host with one faulted drive, apart from the fixture's host.
    LoopbackHost scenario;
    scenario.AddDrive().Faults() = c.faults;
    cObjectArray found;
    // Enumerate reports true here even for cases where no drive object is listed.
    EXPECT_TRUE(cAZRODevice::Enumerate(&found));  // a drive of the product is connected
    auto* drive = dynamic_cast<cAZRODevice*>(found.GetAt(0));
    if (c.expected == kDiskKindUnknown) {
      EXPECT_EQ(drive, nullptr);
    } else {
      ASSERT_NE(drive, nullptr);
      EXPECT_EQ(drive->mDiskKind, c.expected);
    }
  }
  // Reinstalls the fixture's own host after the loop, in which each case used a separate
  // LoopbackHost.
  platform::InstallDriveHost(&host);
}

TEST_F(AzroDeviceTest, NoDriveLeavesTheContainerUnchanged) {
  EXPECT_FALSE(cAZRODevice::Enumerate(nullptr));
  // The container holds its own reference after Add, so held stays alive after Release.
  cAZRODevice* held = new cAZRODevice(nullptr, kDiskKindData);
  drives.Add(held);
  held->Release();
  // With no drive connected, Enumerate fails and neither removes nor appends anything.
  EXPECT_FALSE(cAZRODevice::Enumerate(&drives));
  EXPECT_EQ(drives.GetAt(0), held);
  EXPECT_EQ(drives.GetAt(1), nullptr);
}

TEST_F(AzroDeviceTest, EveryDriveThatShowsASignatureIsListed) {
  emulator::DriveOptions second;
  second.identity.usbSerial = "AZ0000000002";
  // The first drive shows no signature and is skipped, so the second drive ends up at index 0.
  host.AddDrive().Faults().noSignature = true;
  host.AddDrive(second);
  cAZRODevice* drive = EnumerateFirst();
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->mDiskInfo->mSerial, "AZ0000000002");
  EXPECT_EQ(drives.GetAt(1), nullptr);
}

TEST_F(AzroDeviceTest, PacketsTravelThroughSector2) {
  emulator::DriveOptions options;
  options.makeFirmware = [](emulator::DriveServices&) { return std::make_unique<emulator::EchoPacketFirmware>(); };
  host.AddDrive(options);
  cAZRODevice* drive = EnumerateFirst();
  ASSERT_NE(drive, nullptr);
  // Cleared after enumeration, so Commands holds only the two packet transfers.
  host.ClearCalls();
  const auto connectionsBefore = host.ConnectionsMade();

  std::array<std::uint8_t, 512> packet;
  // The pattern i*7+1 makes a shifted or partial copy show up as a mismatch.
  for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ASSERT_TRUE(drive->WritePacket(packet));
  std::array<std::uint8_t, 512> answer{};
  ASSERT_TRUE(drive->ReadPacket(answer));
  EXPECT_EQ(answer, packet);  // this firmware answers with the packet written

  auto commands = host.Commands();
  ASSERT_EQ(commands.size(), 2u);
  // 0xDA writes and 0xD8 reads; byte 5 is the block address 2 (offset 1024 / 512) and byte 8 is a
  // count of one block.
  const std::uint8_t write[] = {0xDA, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0};
  const std::uint8_t read[] = {0xD8, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0};
  EXPECT_TRUE(std::equal(std::begin(write), std::end(write), commands[0].cdb.begin()));
  EXPECT_TRUE(std::equal(std::begin(read), std::end(read), commands[1].cdb.begin()));
  EXPECT_EQ(host.ConnectionsMade(), connectionsBefore + 2);  // a fresh device, and connection, per packet
}

TEST_F(AzroDeviceTest, WithoutADiskNoPacketMoves) {
  host.AddDrive();
  // A drive object with no disk must refuse both directions without opening any connection.
  cAZRODevice drive(nullptr, kDiskKindConfiguration);
  std::array<std::uint8_t, 512> packet{};
  EXPECT_FALSE(drive.WritePacket(packet));
  EXPECT_FALSE(drive.ReadPacket(packet));
  EXPECT_EQ(host.ConnectionsMade(), 0u);
}

TEST_F(AzroDeviceTest, AnUnlockedDriveShowsItsDataDisk) {
  emulator::DriveOptions options;
  options.makeFirmware = [](emulator::DriveServices& services) {
    return std::make_unique<UnlockingFirmware>(services);
  };
  host.AddDrive(options);
  cAZRODevice* locked = EnumerateFirst();
  ASSERT_NE(locked, nullptr);
  std::array<std::uint8_t, 512> packet{};
  // The packet's content does not matter: UnlockingFirmware unlocks on any write.
  ASSERT_TRUE(locked->WritePacket(packet));

  cObjectArray again;
  ASSERT_TRUE(cAZRODevice::Enumerate(&again));
  auto* unlocked = dynamic_cast<cAZRODevice*>(again.GetAt(0));
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(unlocked->mDiskKind, kDiskKindData);
  EXPECT_EQ(unlocked->GetState(), kDriveStateUnlocked);
  // 2048 blocks by default gives 1048576 bytes, the same capacity the disk-device test expects of
  // a ready drive.
  EXPECT_EQ(unlocked->mDiskInfo->mCapacity, std::uint64_t{emulator::DriveOptions{}.dataBlocks} * 512u);
}

}  // namespace
}  // namespace azro::testing
