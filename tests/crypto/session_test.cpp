// The session protocol of cAZROCrypto against the software drive, through the drive object's packet sector.
#include <azro/drive_settings.h>
#include <azro/factory_pass_phrase.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "device/cAZROCrypto.h"
#include "drive_session_fixture.h"

namespace azro::testing {
namespace {

using emulator::EchoFault;
using emulator::PacketDamage;

// Exercises cAZROCrypto's session opening, pass-phrase change, mode setting and unlocking against
// the software drive, checking both each call's result and the packets the host wrote. The fixture
// binds the crypto object to its drive when it is built. Each test opens a session before anything
// else, because without a session every later call fails without sending anything. Faults are
// armed on the firmware's fault record just before the call they should hit and cleared right
// after. Replug together with a fresh OpenSession shows which pass phrase the drive now accepts. A
// separate HMAC-SHA1 helper recomputes seals and derived keys so they can be compared with what
// the drive holds and what the packets carry.
constexpr const char* kFactory = settings::kFactoryPassPhrase;
// The replacement pass phrase; its bytes and their hex form are both searched for in the drive's
// state file below.
constexpr const char* kNewPassPhrase = "Quartz-Velvet-2025-Piano";  // 24 characters, as the tool sets them

class SecureSessionTest : public DriveSessionTest {
 protected:
  // Binding in the constructor means every test starts with a crypto object tied to the fixture's
  // drive but with no session yet.
  SecureSessionTest() { crypto.SetDevice(drive); }

  // A replug: the drive forgets its session and keeps its memory.
  void Replug() { emulated->Replug(); }

  // One object per test, so key and chain state carry from one call to the next within a test,
  // including across repeated OpenSession calls.
  cAZROCrypto crypto;
};

// HMAC-SHA1 computed here with OpenSSL's one-shot call, apart from the channel's own code.
std::array<std::uint8_t, 20> Hmac(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* data,
                                  std::size_t length) {
  // Zero-filled, so if the MAC call fails the comparison sees zeros instead of leftover stack
  // bytes.
  std::array<std::uint8_t, 20> digest{};
  std::size_t written = 0;
  // EVP_Q_mac returns null on failure; EXPECT_NE records that but still lets the digest be
  // returned, so a broken helper shows up as a mismatch as well.
  EXPECT_NE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, key, keyLength, data, length, digest.data(),
                      digest.size(), &written),
            nullptr);
  return digest;
}

// The smallest happy path: SetMode can only succeed if both sides derived the same session keys
// from the factory pass phrase.
TEST_F(SecureSessionTest, FactoryPassPhraseOpensASession) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  EXPECT_TRUE(crypto.SetMode(1));
}

TEST_F(SecureSessionTest, KeyExchangeIsSealedWithTheSecondBaseKey) {
  struct Case {
    const char* name;
    const char* passPhrase;
    bool opens;
  };
  // Null and empty pass phrases still send the key exchange but must not open; the seal of that
  // first packet is checked in all three cases.
  const Case cases[] = {{"null", nullptr, false}, {"empty", "", false}, {"factory", kFactory, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing here makes WrittenPackets return only this opening's packets, so front() is its
    // first message.
    host.ClearCalls();
    EXPECT_EQ(crypto.OpenSession(c.passPhrase), c.opens);
    const auto packets = WrittenPackets();
    ASSERT_FALSE(packets.empty());
    // A copy, so the seal area can be zeroed below without changing the recorded packet.
    auto packet = packets.front();
    // Unencrypted: the host-key message stands in the clear at offset 32.
    EXPECT_EQ(packet[8], 0x00);
    // Bytes 8 and 9 give the sealed length, 180: a 32-byte header plus the 148-byte message.
    EXPECT_EQ(packet[9], 180);
    EXPECT_EQ(packet[32], 0x00);
    EXPECT_EQ(packet[33], 0x01);
    EXPECT_EQ(packet[34], 0x00);
    // 148 = 4 bytes of message header at 32..35 + 128-byte public value + 16-byte nonce, ending
    // exactly at 180.
    EXPECT_EQ(packet[35], 148);

    // K2 is key B itself for no pass phrase, else HMAC-SHA1 keyed with key B over the pass phrase.
    std::array<std::uint8_t, 16> k2{};
    // Null and empty are treated alike, so both are checked against a raw key B.
    if (c.passPhrase == nullptr || c.passPhrase[0] == '\0') {
      std::copy(settings::kSecureKeyB.begin(), settings::kSecureKeyB.end(), k2.begin());
    } else {
      const auto digest = Hmac(settings::kSecureKeyB.data(), 16, reinterpret_cast<const std::uint8_t*>(c.passPhrase),
                               std::strlen(c.passPhrase));
      // Only the first 16 of the 20 digest bytes form K2.
      std::copy_n(digest.begin(), 16, k2.begin());
    }
    const std::array<std::uint8_t, 20> seal = [&] {
      std::array<std::uint8_t, 20> s{};
      // The 20-byte seal sits at bytes 12..31.
      std::copy_n(packet.begin() + 12, 20, s.begin());
      return s;
    }();
    // Bytes 10..31, the seal and the two bytes before it, must be blank when the seal is computed,
    // so they are zeroed before recomputing.
    std::fill(packet.begin() + 10, packet.begin() + 32, 0);
    // The seal is HMAC-SHA1 under K2 over the first 180 bytes, which is the whole length field
    // value.
    EXPECT_EQ(Hmac(k2.data(), 16, packet.data(), 180), seal);
  }
}

// A failed opening also ends the session that was open before it.
TEST_F(SecureSessionTest, AFailedOpeningLeavesNoKeys) {
  struct Case {
    const char* name;
    const char* passPhrase;
    // A plain function pointer is enough, since the captureless lambdas below convert to it.
    void (*arrange)(emulator::SecureChannelFaults&);
  };
  const Case cases[] = {
      {"wrong pass phrase", "WRONG", [](emulator::SecureChannelFaults&) {}},
      {"answer of another type", kFactory, [](emulator::SecureChannelFaults& f) { f.keyAnswerType = 0x0E; }},
      {"damaged answer", kFactory, [](emulator::SecureChannelFaults& f) { f.damageNextAnswer = PacketDamage::Seal; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good session is opened first, so each case shows that the failure tears down keys that
    // were already live.
    ASSERT_TRUE(crypto.OpenSession(kFactory));
    c.arrange(firmware->Faults());
    EXPECT_FALSE(crypto.OpenSession(c.passPhrase));
    // Faults are cleared before the follow-up calls, so any refusal now comes from missing keys
    // and not from the armed fault.
    firmware->Faults() = {};
    host.ClearCalls();
    EXPECT_FALSE(crypto.SetMode(0));
    EXPECT_FALSE(crypto.ChangePassPhrase(kNewPassPhrase));
    EXPECT_FALSE(crypto.Unlock());
    // No keys means a local refusal: nothing reaches the drive.
    EXPECT_TRUE(WrittenPackets().empty());
  }
  // Checked once after all cases: none of the three Unlock calls reached the drive.
  EXPECT_FALSE(emulated->IsUnlocked());
}

TEST_F(SecureSessionTest, TheSessionStandsWithoutTheAnswerToTheNonces) {
  // The drive never answers the nonce message, yet the opening must still succeed and the keys
  // must still agree.
  firmware->Faults().withholdNoncesAnswer = true;
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  firmware->Faults().withholdNoncesAnswer = false;
  EXPECT_TRUE(crypto.SetMode(1));
}

TEST_F(SecureSessionTest, ASecondOpeningStartsAgainInTheClearWithANewNonce) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  host.ClearCalls();
  // After ClearCalls, second holds exactly one opening's packets.
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  const auto second = WrittenPackets();
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  // WrittenPackets is not cleared between the two openings, so third holds both;
  // third[second.size()] is therefore the third opening's first packet.
  const auto third = WrittenPackets();
  ASSERT_GE(second.size(), 2u);
  // Each opening writes at least two packets, so the third run must add at least two.
  ASSERT_GE(third.size(), second.size() + 2);
  const auto& firstOfSecond = second.front();
  const auto& firstOfThird = third[second.size()];
  // Message type 0x01, the host-key message, shows that each reopening starts again from the key
  // exchange.
  EXPECT_EQ(firstOfSecond[33], 0x01);
  EXPECT_EQ(firstOfThird[33], 0x01);
  // The host nonce follows the 128-byte public value: payload offset 128, packet offset 164.
  EXPECT_FALSE(std::equal(firstOfSecond.begin() + 164, firstOfSecond.begin() + 180, firstOfThird.begin() + 164));
  // Proves the last of the stacked sessions is the one in force.
  EXPECT_TRUE(crypto.SetMode(0));
}

TEST_F(SecureSessionTest, AChangedPassPhraseOpensTheNextSessionAndTheOldOneNoLonger) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  ASSERT_TRUE(crypto.ChangePassPhrase(kNewPassPhrase));
  EXPECT_TRUE(crypto.SetMode(1));  // the session goes on under the re-keyed keys

  // The change only becomes visible through a new opening on a drive that has forgotten its
  // session.
  Replug();
  EXPECT_FALSE(crypto.OpenSession(kFactory));
  EXPECT_TRUE(crypto.OpenSession(kNewPassPhrase));
  EXPECT_TRUE(crypto.SetMode(0));
}

// The drive keeps K1 and K2 of the new pass phrase; the pass phrase itself is nowhere in its memory.
TEST_F(SecureSessionTest, TheDriveKeepsTheDerivedKeysOnly) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  ASSERT_TRUE(crypto.ChangePassPhrase(kNewPassPhrase));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(kNewPassPhrase);
  const std::size_t length = std::strlen(kNewPassPhrase);
  // Each derived key is HMAC-SHA1 keyed with a base key over the pass phrase bytes, truncated to
  // 16 bytes.
  const auto k1 = Hmac(settings::kSecureKeyA.data(), 16, bytes, length);
  const auto k2 = Hmac(settings::kSecureKeyB.data(), 16, bytes, length);
  std::vector<std::uint8_t> expected(k1.begin(), k1.begin() + 16);
  expected.insert(expected.end(), k2.begin(), k2.begin() + 16);
  // The stored record is 32 bytes: K1 followed by K2.
  EXPECT_EQ(Stored(emulator::kBaseKeysStateKey), expected);

  std::ifstream file(StatePath(), std::ios::binary);
  // The whole state file is read raw so any copy of the pass phrase would be found, whatever its
  // position.
  const std::string memory((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string hex;
  // Lowercase hex, two digits per byte: the 24 characters become a 48-character string.
  for (std::size_t i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  // Guards against a vacuous pass: an unreadable or missing file would contain neither string.
  EXPECT_FALSE(memory.empty());
  EXPECT_EQ(memory.find(kNewPassPhrase), std::string::npos);
  EXPECT_EQ(memory.find(hex), std::string::npos);
}

TEST_F(SecureSessionTest, AWrongEchoWithdrawsTheChangeOnBothSides) {
  for (auto fault : {EchoFault::WrongByte, EchoFault::OneByteLonger}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // Replugging at the start of each pass means the second fault does not begin inside the first
    // pass's session.
    Replug();
    ASSERT_TRUE(crypto.OpenSession(kFactory));
    // The drive echoes the new pass phrase wrongly or one byte too long; either one must make the
    // change fail.
    firmware->Faults().echoFault = fault;
    EXPECT_FALSE(crypto.ChangePassPhrase(kNewPassPhrase));
    firmware->Faults().echoFault = EchoFault::None;
    EXPECT_TRUE(crypto.SetMode(1));  // the old keys are in force on both sides

    Replug();
    // After a replug, only the old pass phrase opens, so the drive did not keep the new keys
    // either.
    EXPECT_FALSE(crypto.OpenSession(kNewPassPhrase));
    EXPECT_TRUE(crypto.OpenSession(kFactory));
  }
  // Makes sure a factory value exists, so the equality below cannot pass on two missing values.
  ASSERT_TRUE(FactoryValue(emulator::kBaseKeysStateKey));
  EXPECT_EQ(Stored(emulator::kBaseKeysStateKey), FactoryValue(emulator::kBaseKeysStateKey));
}

TEST_F(SecureSessionTest, PassPhrasesThatCannotTravelAreRefusedUnsent) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  // 393 bytes, one more than the 392 that is accepted below.
  const std::string tooLong(393, 'x');
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"null", nullptr}, {"empty", ""}, {"393 bytes", tooLong.c_str()}};
  for (const auto& [name, passPhrase] : refused) {
    host.ClearCalls();
    EXPECT_FALSE(crypto.ChangePassPhrase(passPhrase)) << name;
    // A refused pass phrase is caught before sending, so no packet is written for it.
    EXPECT_TRUE(WrittenPackets().empty()) << name;
  }
  EXPECT_TRUE(crypto.SetMode(1));  // nothing was sent, the session is untouched

  const std::string longest(392, 'y');
  // 392 bytes is the longest pass phrase that goes through; it must also open a session after a
  // replug.
  ASSERT_TRUE(crypto.ChangePassPhrase(longest.c_str()));
  Replug();
  EXPECT_TRUE(crypto.OpenSession(longest.c_str()));
}

TEST_F(SecureSessionTest, TheModeIsSetAndKept) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  EXPECT_FALSE(Stored(emulator::kModeStateKey));  // a factory-new drive encrypts with DES
  // The sequence 1, 0, 1 checks that setting back to 0 stores {0} and does not leave the record
  // empty.
  for (std::uint8_t mode : {1, 0, 1}) {
    EXPECT_TRUE(crypto.SetMode(mode));
    EXPECT_EQ(Stored(emulator::kModeStateKey), std::vector<std::uint8_t>{mode});
  }
}

TEST_F(SecureSessionTest, AModeReplyThatDiffersIsAFailure) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  // The drive answers 0 to a request for mode 1; the differing value alone must make SetMode fail.
  firmware->Faults().modeReplyValue = 0;
  EXPECT_FALSE(crypto.SetMode(1));
  firmware->Faults().modeReplyValue.reset();
  EXPECT_TRUE(crypto.SetMode(1));  // the reply was sealed and read: the channel stays in step
}

TEST_F(SecureSessionTest, UnlockPresentsTheDataDisk) {
  ASSERT_TRUE(crypto.OpenSession(kFactory));
  ASSERT_TRUE(crypto.Unlock());
  EXPECT_TRUE(emulated->IsUnlocked());
  cObjectArray again;
  // A fresh enumeration after unlocking finds the drive again, now presenting the data disk.
  ASSERT_TRUE(cAZRODevice::Enumerate(&again));
  auto* unlocked = dynamic_cast<cAZRODevice*>(again.GetAt(0));
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(unlocked->mDiskKind, kDiskKindData);
}

TEST_F(SecureSessionTest, DamagedAnswersAreRefused) {
  struct Case {
    PacketDamage damage;
    bool inStepAfterwards;  // a packet refused only for its seal has still moved the chain on both sides
  };
  for (const auto& c :
       {Case{PacketDamage::Signature, false}, Case{PacketDamage::Checksum, false}, Case{PacketDamage::Seal, true}}) {
    SCOPED_TRACE(static_cast<int>(c.damage));
    // Reopening at the start of each pass resets the chain left out of step by the previous pass.
    ASSERT_TRUE(crypto.OpenSession(kFactory));
    firmware->Faults().damageNextAnswer = c.damage;
    EXPECT_FALSE(crypto.SetMode(1));
    EXPECT_EQ(crypto.SetMode(0), c.inStepAfterwards);
  }
}

TEST_F(SecureSessionTest, DamagedRequestsAreNeverActedOn) {
  for (auto damage : {PacketDamage::Signature, PacketDamage::Checksum, PacketDamage::Seal}) {
    SCOPED_TRACE(static_cast<int>(damage));
    ASSERT_TRUE(crypto.OpenSession(kFactory));
    firmware->Faults().damageNextRequest = damage;
    EXPECT_FALSE(crypto.SetMode(1));
    // The failed SetMode may have left the chain out of step, so the session is reopened before
    // the unlock case.
    ASSERT_TRUE(crypto.OpenSession(kFactory));
    firmware->Faults().damageNextRequest = damage;
    EXPECT_TRUE(crypto.Unlock());  // written; what the drive makes of it is not read
    EXPECT_FALSE(emulated->IsUnlocked());
  }
  // Across all three kinds of damage, no mode was ever stored.
  EXPECT_FALSE(Stored(emulator::kModeStateKey));
}

}  // namespace
}  // namespace azro::testing
