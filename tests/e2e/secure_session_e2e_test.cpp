// A factory-state drive served by the daemon: log in, change the pass phrase and the mode, replug (restart the
// daemon on the same state file), log in with the new pass phrase, unlock, and find the data disk published.
#include <gtest/gtest.h>

#include <azro/factory_pass_phrase.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "cObjectArray.h"
#include "daemon_drive_test.h"
#include "device/cAZRODevice.h"
#include "device/cSCSIDiskDevice.h"
#include "platform/drive_host.h"
#include "platform/registry.h"
#include "platform/user_client.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "emulator/core/state_store.h"

namespace azro::testing {
namespace {

constexpr char kSerial[] = "AZE2E0000002";
constexpr char kNewPassPhrase[] = "Harbor-Maple-Cobalt-9034";

class SecureSessionEndToEndTest : public DaemonDriveTest {
 protected:
  void SetUp() override {
    DaemonDriveTest::SetUp();
    PlugIn(StatePath(), {"--serial", kSerial});
  }

  void Replug() {
    Unplug();
    PlugIn(StatePath(), {"--serial", kSerial});
  }

  std::string StatePath() const { return directory.Path() + "/state"; }
};

cAZRODevice* FirstDrive(cObjectArray& drives) {
  EXPECT_TRUE(cAZRODevice::Enumerate(&drives));
  return dynamic_cast<cAZRODevice*>(drives.GetAt(0));
}

TEST_F(SecureSessionEndToEndTest, ANewPassPhraseAndModeOutliveAReplugAndTheDriveUnlocks) {
  {
    cObjectArray drives;
    cAZRODevice* drive = FirstDrive(drives);
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->Authenticate(settings::kFactoryPassPhrase));
    ASSERT_TRUE(drive->ChangePassPhrase(kNewPassPhrase));
    ASSERT_TRUE(drive->SetEncryptionMode(26));
  }
  EXPECT_EQ(emulator::StateStore(StatePath()).Get(emulator::kModeStateKey), std::vector<std::uint8_t>{1});

  Replug();
  {
    cObjectArray drives;
    cAZRODevice* drive = FirstDrive(drives);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->mDiskKind, kDiskKindConfiguration);
    EXPECT_FALSE(drive->Authenticate(settings::kFactoryPassPhrase));
    ASSERT_TRUE(drive->Authenticate(kNewPassPhrase));
    ASSERT_TRUE(drive->Unlock());
    EXPECT_EQ(drive->mDiskInfo, nullptr);
  }

  char* bsdName = cSCSIDiskDevice::FindBsdNameBySerial(kSerial);
  ASSERT_NE(bsdName, nullptr);
  EXPECT_STREQ(bsdName, "azro1");  // the data disk, in place of the configuration disk azro0
  std::free(bsdName);
  cObjectArray drives;
  cAZRODevice* unlocked = FirstDrive(drives);
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(unlocked->mDiskKind, kDiskKindData);
  EXPECT_EQ(unlocked->GetState(), kDriveStateUnlocked);
}

// A drive set up from a pass-phrase file starts initialised: the factory pass phrase is refused, the file's
// is taken, and a later start with another file keeps the pass phrase the drive already has.
TEST_F(SecureSessionEndToEndTest, APassPhraseFileSetsUpAnInitialisedDriveOnce) {
  Unplug();
  const std::string state = directory.Path() + "/preset-state";
  const std::string file = directory.Path() + "/pass-phrase";
  std::ofstream(file) << kNewPassPhrase << "\n";
  PlugIn(state, {"--pass-phrase-file", file});
  {
    cObjectArray drives;
    cAZRODevice* drive = FirstDrive(drives);
    ASSERT_NE(drive, nullptr);
    EXPECT_FALSE(drive->Authenticate(settings::kFactoryPassPhrase));
    EXPECT_TRUE(drive->Authenticate(kNewPassPhrase));
  }
  Unplug();
  std::ofstream(file) << "Another-Pass-Phrase-0000";
  PlugIn(state, {"--pass-phrase-file", file});
  cObjectArray drives;
  cAZRODevice* drive = FirstDrive(drives);
  ASSERT_NE(drive, nullptr);
  EXPECT_TRUE(drive->Authenticate(kNewPassPhrase));
}

}  // namespace
}  // namespace azro::testing
