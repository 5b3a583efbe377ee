// Diffie-Hellman on the 1024-bit MODP group of RFC 2409, on both sides: the group, the padding of values that
// start with zero bytes, agreement between the two sides, and peer values that must be refused.
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <array>
#include <memory>
#include <vector>

#include "device/key_agreement.h"
#include "emulator/firmware/drive_key_agreement.h"

namespace azro::testing {
namespace {

using Value = std::array<std::uint8_t, 128>;

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};

struct KeyPairFree {
  void operator()(evp_pkey_st* key) const { azro::device::key_agreement::FreeKeyPair(key); }
};
using HostKeyPair = std::unique_ptr<evp_pkey_st, KeyPairFree>;

Value Prime() {
  std::unique_ptr<BIGNUM, BnFree> p(BN_get_rfc2409_prime_1024(nullptr));
  Value value{};
  EXPECT_EQ(BN_bn2binpad(p.get(), value.data(), 128), 128);
  return value;
}

Value Number(std::uint8_t low) {
  Value value{};
  value[127] = low;
  return value;
}

// p + delta for a small delta (the prime ends in 0xFF bytes, so no borrow or carry crosses the last byte).
Value PrimePlus(int delta) {
  Value value = Prime();
  value[127] = static_cast<std::uint8_t>(value[127] + delta);
  return value;
}

TEST(KeyAgreement, GroupIsTheSecondOakleyGroup) {
  const Value prime = Prime();
  EXPECT_TRUE(std::equal(prime.begin(), prime.end(), azro::device::key_agreement::kGroupPrime));
  HostKeyPair pair(azro::device::key_agreement::GenerateKeyPair());
  ASSERT_TRUE(pair);
  EXPECT_EQ(azro::device::key_agreement::GroupSize(pair.get()), 128);
}

// With the generator itself as the peer's value the shared secret is the own public value, so a key pair whose
// public value starts with a zero byte also gives a shared secret that does.
TEST(KeyAgreement, LibraryPadsValuesThatStartWithZeroBytes) {
  Value publicValue{};
  HostKeyPair pair;
  for (int attempt = 0; attempt < 5000 && (!pair || publicValue[0] != 0); ++attempt) {
    pair.reset(azro::device::key_agreement::GenerateKeyPair());
    ASSERT_TRUE(pair);
    ASSERT_TRUE(azro::device::key_agreement::PublicValue(pair.get(), publicValue.data()));
  }
  ASSERT_EQ(publicValue[0], 0) << "no public value with a leading zero byte found";
  Value secret{};
  secret.fill(0xee);
  ASSERT_TRUE(azro::device::key_agreement::SharedSecret(pair.get(), Number(2).data(), secret.data()));
  EXPECT_EQ(secret, publicValue);
}

TEST(KeyAgreement, DrivePadsValuesThatStartWithZeroBytes) {
  std::optional<emulator::secure::DriveKeyPair> pair;
  for (int attempt = 0; attempt < 5000 && (!pair || pair->PublicValue()[0] != 0); ++attempt) {
    pair = emulator::secure::DriveKeyPair::Generate();
    ASSERT_TRUE(pair);
  }
  ASSERT_EQ(pair->PublicValue()[0], 0) << "no public value with a leading zero byte found";
  const auto secret = pair->SharedSecret(Number(2));
  ASSERT_TRUE(secret);
  EXPECT_EQ(*secret, pair->PublicValue());
}

TEST(KeyAgreement, HostAndDriveAgree) {
  for (int round = 0; round < 3; ++round) {
    HostKeyPair host(azro::device::key_agreement::GenerateKeyPair());
    const auto drive = emulator::secure::DriveKeyPair::Generate();
    ASSERT_TRUE(host && drive);
    Value hostValue{};
    Value hostSecret{};
    ASSERT_TRUE(azro::device::key_agreement::PublicValue(host.get(), hostValue.data()));
    ASSERT_TRUE(azro::device::key_agreement::SharedSecret(host.get(), drive->PublicValue().data(), hostSecret.data()));
    const auto driveSecret = drive->SharedSecret(hostValue);
    ASSERT_TRUE(driveSecret);
    EXPECT_EQ(hostSecret, *driveSecret);
  }
}

TEST(KeyAgreement, PeerValuesOutsideTheGroupAreRefused) {
  struct Case {
    const char* name;
    Value peer;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"0", Number(0), false},      {"1", Number(1), false},       {"2", Number(2), true},
      {"p-2", PrimePlus(-2), true}, {"p-1", PrimePlus(-1), false}, {"p", Prime(), false},
  };
  HostKeyPair host(azro::device::key_agreement::GenerateKeyPair());
  const auto drive = emulator::secure::DriveKeyPair::Generate();
  ASSERT_TRUE(host && drive);
  for (const auto& c : cases) {
    Value secret{};
    EXPECT_EQ(azro::device::key_agreement::SharedSecret(host.get(), c.peer.data(), secret.data()), c.accepted)
        << c.name;
    EXPECT_EQ(drive->SharedSecret(c.peer).has_value(), c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace azro::testing
