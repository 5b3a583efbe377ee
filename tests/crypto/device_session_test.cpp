// The drive object's session operations against the software drive: login attempts, encryption mode codes,
// pass-phrase change and unlocking.
#include <azro/factory_pass_phrase.h>
#include <gtest/gtest.h>

#include "drive_session_fixture.h"

namespace azro::testing {
namespace {

// The factory pass phrase, which the login tests try first.
constexpr const char* kFactory = settings::kFactoryPassPhrase;

class DeviceSessionTest : public DriveSessionTest {
 protected:
  // Host-key messages travel unencrypted, so each login attempt shows as one packet of type 0x01.
  std::size_t LoginAttempts() const {
    std::size_t attempts = 0;
    for (const auto& packet : WrittenPackets()) {
      // A packet counts as a login attempt only if bytes 32 to 35 match this fixed pattern.
      // WrittenPackets covers only calls since the last ClearCalls, so each case clears first.
      if (packet[32] == 0x00 && packet[33] == 0x01 && packet[34] == 0x00 && packet[35] == 148) ++attempts;
    }
    return attempts;
  }
};

TEST_F(DeviceSessionTest, LoginTakesOneAttemptWhenItSucceedsAndTwoWhenItFails) {
  struct Case {
    const char* passPhrase;
    bool accepted;
    std::size_t attempts;
  };
  // A failed login sends two attempts and a successful one sends one.
  for (const auto& c : {Case{kFactory, true, 1}, Case{"WRONG", false, 2}}) {
    SCOPED_TRACE(c.passPhrase);
    host.ClearCalls();
    EXPECT_EQ(drive->Authenticate(c.passPhrase), c.accepted);
    EXPECT_EQ(LoginAttempts(), c.attempts);
  }
}

TEST_F(DeviceSessionTest, AConfigurationDiskIsNeverTriedWithoutAPassPhrase) {
  // A null and an empty pass phrase are both refused before any packet is written.
  for (const char* passPhrase : {static_cast<const char*>(nullptr), ""}) {
    host.ClearCalls();
    EXPECT_FALSE(drive->Authenticate(passPhrase));
    EXPECT_TRUE(WrittenPackets().empty());
  }
  // The same drive listed as an authentified disk is tried.
  cAZRODevice authentified(drive->mDiskInfo, kDiskKindAuthentified);
  host.ClearCalls();
  // The authentified kind sends both attempts even with an empty pass phrase.
  EXPECT_FALSE(authentified.Authenticate(""));
  EXPECT_EQ(LoginAttempts(), 2u);
}

TEST_F(DeviceSessionTest, ADriveThatNoLongerShowsASignatureIsNotTried) {
  // Without the signature, Authenticate returns false before writing anything.
  emulated->Faults().noSignature = true;
  host.ClearCalls();
  EXPECT_FALSE(drive->Authenticate(kFactory));
  EXPECT_TRUE(WrittenPackets().empty());

  // Authenticate also returns false for a device built with no disk description.
  cAZRODevice withoutDisk(nullptr, kDiskKindConfiguration);
  EXPECT_FALSE(withoutDisk.Authenticate(kFactory));
}

TEST_F(DeviceSessionTest, ModeCodesMapToTheDrivesModeValues) {
  ASSERT_TRUE(drive->Authenticate(kFactory));
  struct Case {
    std::int32_t code;
    bool accepted;
    std::optional<std::vector<std::uint8_t>> stored;  // what the drive keeps afterwards
  };
  // The rows run in order on one drive, so each refused code must leave what the accepted 18
  // stored, and must write nothing.
  const Case cases[] = {
      {26, true, std::vector<std::uint8_t>{1}},  {18, true, std::vector<std::uint8_t>{0}},
      {0, false, std::vector<std::uint8_t>{0}},  {1, false, std::vector<std::uint8_t>{0}},
      {19, false, std::vector<std::uint8_t>{0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    host.ClearCalls();
    EXPECT_EQ(drive->SetEncryptionMode(c.code), c.accepted);
    EXPECT_EQ(WrittenPackets().empty(), !c.accepted);
    EXPECT_EQ(Stored(emulator::kModeStateKey), c.stored);
  }
}

TEST_F(DeviceSessionTest, APassPhraseChangeHoldsForTheNextLogin) {
  ASSERT_TRUE(drive->Authenticate(kFactory));
  ASSERT_TRUE(drive->ChangePassPhrase("Amber-Lantern-Quiet-4711"));
  // Replug ends the session, so the next Authenticate is a fresh login against the changed pass
  // phrase.
  emulated->Replug();
  EXPECT_FALSE(drive->Authenticate(kFactory));
  EXPECT_TRUE(drive->Authenticate("Amber-Lantern-Quiet-4711"));
}

TEST_F(DeviceSessionTest, UnlockGivesUpTheDiskDescription) {
  EXPECT_FALSE(drive->Unlock());  // no session: nothing is sent
  ASSERT_NE(drive->mDiskInfo, nullptr);

  ASSERT_TRUE(drive->Authenticate(kFactory));
  ASSERT_TRUE(drive->Unlock());
  // Unlock gives up the disk description. After it, packet reads, packet writes and mode changes
  // all fail on this object.
  EXPECT_EQ(drive->mDiskInfo, nullptr);
  EXPECT_TRUE(emulated->IsUnlocked());
  std::array<std::uint8_t, 512> packet{};
  EXPECT_FALSE(drive->WritePacket(packet));
  EXPECT_FALSE(drive->ReadPacket(packet));
  EXPECT_FALSE(drive->SetEncryptionMode(18));

  cObjectArray again;
  // A fresh enumeration lists the unlocked drive as a data disk.
  ASSERT_TRUE(cAZRODevice::Enumerate(&again));
  auto* unlocked = dynamic_cast<cAZRODevice*>(again.GetAt(0));
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(unlocked->mDiskKind, kDiskKindData);
}

}  // namespace
}  // namespace azro::testing
