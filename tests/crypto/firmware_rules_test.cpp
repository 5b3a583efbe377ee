// The drive's firmware on its own, driven by a host written out in the test: what it refuses (requests out of
// order, damaged packets) changes nothing, and what it accepts it answers as the library expects.
#include <azro/factory_pass_phrase.h>
#include <gtest/gtest.h>

#include <string>

#include "scripted_host.h"
#include "wire/secure_messages.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "emulator/core/state_store.h"

namespace azro::testing {
namespace {

using emulator::PacketDamage;

// Unlocks are counted, and the state is held in memory, so each firmware starts with its own
// factory state.
class RecordingServices final : public emulator::DriveServices {
 public:
  emulator::StateStore& State() override { return state; }
  void Unlock() override { ++unlocks; }

  emulator::StateStore state{""};
  int unlocks = 0;
};

// The members are initialised in declaration order. factoryKeys and factoryMode are read only
// after the firmware's constructor has written the factory state into services.
class FirmwareRulesTest : public ::testing::Test {
 protected:
  // An empty packet means the firmware did not answer the last request.
  bool NothingAnswered() { return firmware.PacketToRead() == emulator::Packet{}; }
  std::optional<std::vector<std::uint8_t>> Stored(const char* key) { return services.state.Get(key); }

  RecordingServices services;
  emulator::SecureSessionFirmware firmware{services};
  ScriptedHost host{settings::kFactoryPassPhrase};
  // The memory of a drive fresh from the factory, which refused requests leave as it is.
  const std::optional<std::vector<std::uint8_t>> factoryKeys = Stored(emulator::kBaseKeysStateKey);
  const std::optional<std::vector<std::uint8_t>> factoryMode = Stored(emulator::kModeStateKey);
};

const std::vector<std::uint8_t> kNewPassPhrase = {'N', 'E', 'W', 'P', 'A', 'S', 'S'};

// Keys are agreed but the nonces are not yet confirmed, so each request below must get no answer
// and change nothing.
TEST_F(FirmwareRulesTest, RequestsBeforeTheNoncesAreRefused) {
  ASSERT_TRUE(host.AgreeOnKeys(firmware));
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> early = {
      {"new pass phrase", MakeMessage(0x04, kNewPassPhrase)}, {"commit", MakeMessage(0x06)},
      {"set mode", MakeMessage(0x0D, {1, 0, 0, 0})},          {"unlock", MakeMessage(0x1F)},
      {"module request", MakeMessage(0x22, {1, 2, 3, 4})},
  };
  for (const auto& [name, message] : early) {
    firmware.PacketWritten(host.Seal(message));
    EXPECT_TRUE(NothingAnswered()) << name;
  }
  ASSERT_TRUE(factoryKeys);
  EXPECT_EQ(Stored(emulator::kBaseKeysStateKey), factoryKeys);
  EXPECT_EQ(Stored(emulator::kModeStateKey), (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(services.unlocks, 0);

  // The session is still there to be confirmed.
  EXPECT_TRUE(host.Exchange(firmware, host.NoncesMessage()));
  // After the refused requests, the nonces and a mode request still succeed, so the refusals did
  // not break the session.
  EXPECT_TRUE(host.Exchange(firmware, MakeMessage(0x0D, {1, 0, 0, 0})));
}

TEST_F(FirmwareRulesTest, NoncesThatDoNotMatchAreRefused) {
  ASSERT_TRUE(host.AgreeOnKeys(firmware));
  auto wrong = host.NoncesMessage();
  wrong[4 + 16] ^= 0x01;  // the drive's nonce, one bit off
  firmware.PacketWritten(host.Seal(wrong));
  EXPECT_TRUE(NothingAnswered());
  // An unlock after the failed nonce check is not acted on.
  firmware.PacketWritten(host.Seal(MakeMessage(0x1F)));
  EXPECT_EQ(services.unlocks, 0);
}

TEST_F(FirmwareRulesTest, CommitWithoutAPendingChangeIsRefused) {
  ASSERT_TRUE(host.OpenSession(firmware));
  // With no pending pass-phrase change, both commit and abort are refused.
  firmware.PacketWritten(host.Seal(MakeMessage(0x06)));
  EXPECT_TRUE(NothingAnswered());
  firmware.PacketWritten(host.Seal(std::vector<std::uint8_t>(azro::wire::kAbortPassPhraseMessage.begin(),
                                                             azro::wire::kAbortPassPhraseMessage.end())));
  EXPECT_TRUE(NothingAnswered());
  EXPECT_EQ(Stored(emulator::kBaseKeysStateKey), factoryKeys);
  EXPECT_TRUE(host.Exchange(firmware, MakeMessage(0x0D, {0, 0, 0, 0})));  // still in step
}

// Each kind of damage gets a fresh firmware and host. The damage is set before each request
// because it applies only to the next one.
TEST(FirmwareRules, DamagedPacketsAreNeverActedOn) {
  for (auto damage : {PacketDamage::Signature, PacketDamage::Checksum, PacketDamage::Seal}) {
    SCOPED_TRACE(static_cast<int>(damage));
    RecordingServices services;
    emulator::SecureSessionFirmware firmware{services};
    ScriptedHost host{settings::kFactoryPassPhrase};
    ASSERT_TRUE(host.OpenSession(firmware));
    firmware.Faults().damageNextRequest = damage;
    firmware.PacketWritten(host.Seal(MakeMessage(0x0D, {1, 0, 0, 0})));
    EXPECT_EQ(firmware.PacketToRead(), emulator::Packet{});
    firmware.Faults().damageNextRequest = damage;
    firmware.PacketWritten(host.Seal(MakeMessage(0x1F)));
    EXPECT_EQ(services.state.Get(emulator::kModeStateKey),
              (std::vector<std::uint8_t>{0}));  // DES, as it left the factory
    EXPECT_EQ(services.unlocks, 0);
  }
}

TEST_F(FirmwareRulesTest, AWrongPassPhraseStartsNoExchange) {
  ScriptedHost stranger{"not the pass phrase"};
  // A host with another pass phrase fails the key agreement, and the firmware answers nothing.
  EXPECT_FALSE(stranger.AgreeOnKeys(firmware));
  EXPECT_TRUE(NothingAnswered());
}

TEST_F(FirmwareRulesTest, ModuleRequestsGoToTheHandlerOnceTheSessionIsOpen) {
  ASSERT_TRUE(host.OpenSession(firmware));
  firmware.PacketWritten(host.Seal(MakeMessage(0x22, {1, 2, 3})));
  // Until a handler is set, a module request gets no answer.
  EXPECT_TRUE(NothingAnswered());  // no module behind the firmware yet

  std::vector<std::uint8_t> seen;
  firmware.SetModuleRequestHandler([&seen](std::span<const std::uint8_t> request) {
    seen.assign(request.begin(), request.end());
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9, 8, 7, 6, 5});
  });
  // The handler receives the bytes after the message type, and its reply goes back as a message of
  // type 0x23.
  const auto answer = host.Exchange(firmware, MakeMessage(0x22, {1, 2, 3}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, MakeMessage(0x23, {9, 8, 7, 6, 5}));
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(FirmwareRulesTest, AReplugForgetsTheSession) {
  ASSERT_TRUE(host.OpenSession(firmware));
  // Reset drops the open session, so the unlock that follows is not acted on.
  firmware.Reset();
  firmware.PacketWritten(host.Seal(MakeMessage(0x1F)));
  EXPECT_EQ(services.unlocks, 0);
}

}  // namespace
}  // namespace azro::testing
