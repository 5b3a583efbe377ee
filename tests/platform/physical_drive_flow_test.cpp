// A whole configuration of a physical drive through the backend of SCSI generic nodes: found through
// udev, logged in, its pass phrase changed, a finger enrolled and stored, then unlocked, at which the
// drive presents its data disk and udev tells of it.
#include <gtest/gtest.h>

#include <azro/factory_pass_phrase.h>

#include <cstdlib>
#include <memory>

#include "device/PTCommands.h"
#include "device/cAZRODevice.h"
#include "device/cSCSIDiskDevice.h"
#include "emulator/drive/drive_firmware.h"
#include "fake_clock.h"
#include "physical_fixture.h"
#include "platform/disk_watch.h"
#include "pt_test_helpers.h"

namespace azro::testing {
namespace {

namespace disks = platform::disks;

constexpr char kSerial[] = "AZP000000001";
constexpr char kNewPassPhrase[] = "Copper-Willow-Harbour-27";
constexpr std::uint32_t kEnrollTimeoutMs = 120000;

class PhysicalDriveFlowTest : public PhysicalDriveTest {
 protected:
  PhysicalDriveFlowTest() {
    emulator::DriveOptions options = SmallDrive();
    options.makeFirmware = [this](emulator::DriveServices& services) {
      return std::make_unique<emulator::DriveFirmware>(services, clock);
    };
    PhysicalDriveLook look;
    look.serial = kSerial;
    drive = &bed.AddDrive(look, std::move(options));
  }

  // The one drive, enumerated afresh as a new session would.
  cAZRODevice* Enumerate() {
    drives = std::make_unique<cObjectArray>();
    if (!cAZRODevice::Enumerate(drives.get())) return nullptr;
    return dynamic_cast<cAZRODevice*>(drives->GetAt(0));
  }

  azro::testing::fingerprint::FakeClock clock;
  PhysicalTestBed bed;
  PhysicalTestBed::Drive* drive = nullptr;
  std::unique_ptr<cObjectArray> drives;
};

TEST_F(PhysicalDriveFlowTest, ADriveIsConfiguredAndUnlocked) {
  cAZRODevice* azro = Enumerate();
  ASSERT_NE(azro, nullptr);
  EXPECT_EQ(azro->mDiskKind, kDiskKindConfiguration);
  EXPECT_EQ(azro->GetState(), kDriveStateLocked);
  EXPECT_EQ(azro->mDiskInfo->mSerial, kSerial);

  ASSERT_TRUE(azro->Authenticate(settings::kFactoryPassPhrase));
  ASSERT_TRUE(azro->ChangePassPhrase(kNewPassPhrase));

  // A finger, enrolled with the module's status reports, checked to be new, stored.
  PTSession* session = azro->OpenFingerprintSession();
  ASSERT_NE(session, nullptr);
  azro::testing::fingerprint::StatusRecorder recorder;
  ASSERT_EQ(PTSetGuiCallback(session, 0, 0, &azro::testing::fingerprint::StatusRecorder::Callback, &recorder), kPTOk);
  ASSERT_EQ(PTEnroll(session, 3, 0, nullptr, nullptr, nullptr, kEnrollTimeoutMs), kPTOk);
  EXPECT_FALSE(recorder.statuses.empty());
  std::int32_t found = 0;
  ASSERT_EQ(PTIdentify(session, 0, 0, 0, 0, &found, 0, 0, nullptr, 0, 0), kPTOk);
  EXPECT_EQ(found, kPTNoSlot);
  std::uint32_t slot = 0;
  ASSERT_EQ(PTStoreFinger(session, nullptr, &slot), kPTOk);
  std::uint8_t* list = nullptr;
  ASSERT_EQ(PTFingerList(session, &list), kPTOk);
  EXPECT_EQ(azro::device::FingerListCount(list), 1u);

  // Unlocking: the drive presents its data disk, and the disk watch hears of it.
  auto watch = disks::DiskWatch::Start();
  ASSERT_TRUE(watch);
  ASSERT_TRUE(azro->Unlock());
  EXPECT_EQ(watch->Wait(10000), (std::vector<disks::DiskEvent>{{disks::DiskEvent::Kind::Appeared, "sdb", true}}));
  drives.reset();

  azro = Enumerate();
  ASSERT_NE(azro, nullptr);
  EXPECT_EQ(azro->mDiskKind, kDiskKindData);
  char* name = cSCSIDiskDevice::FindBsdNameBySerial(kSerial);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "sdb");
  std::free(name);
  drives.reset();

  // Plugged in again, it takes the new pass phrase and no longer the factory one.
  drive->drive->Replug();
  azro = Enumerate();
  ASSERT_NE(azro, nullptr);
  EXPECT_EQ(azro->mDiskKind, kDiskKindConfiguration);
  EXPECT_FALSE(azro->Authenticate(settings::kFactoryPassPhrase));
  drives.reset();
  azro = Enumerate();
  ASSERT_NE(azro, nullptr);
  EXPECT_TRUE(azro->Authenticate(kNewPassPhrase));
  drives.reset();
}

}  // namespace
}  // namespace azro::testing
