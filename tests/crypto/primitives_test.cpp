// Known answers for the primitives of the packet channel, on both sides: the library's cAZROCrypto and the
// drive's own packet code. The values come from published sources, never from our own code.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "device/cAZROCrypto.h"
#include "hex.h"
#include "emulator/firmware/secure_packet_codec.h"

namespace azro::testing {
namespace {

namespace drive = emulator::secure;

struct HmacCase {
  const char* name;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> digest;
};

// RFC 2202, section 3 (HMAC-SHA-1), test cases 1 to 7.
std::vector<HmacCase> Rfc2202Cases() {
  return {
      {"case1", std::vector<std::uint8_t>(20, 0x0b), Bytes("Hi There"),
       Hex("b617318655057264e28bc0b6fb378c8ef146be00")},
      {"case2", Bytes("Jefe"), Bytes("what do ya want for nothing?"), Hex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79")},
      {"case3", std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
       Hex("125d7342b9ac11cd91a39af48aa17b4f63f175d3")},
      {"case4", Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<std::uint8_t>(50, 0xcd),
       Hex("4c9007f4026250c6bc8414f9bf50c86c2d7235da")},
      {"case5", std::vector<std::uint8_t>(20, 0x0c), Bytes("Test With Truncation"),
       Hex("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04")},
      {"case6", std::vector<std::uint8_t>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       Hex("aa4ae5e15272d00e95705637ce8a3b55ed402112")},
      {"case7", std::vector<std::uint8_t>(80, 0xaa),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       Hex("e8e99d0f45237d786d6bbaa7965c7808bbff1a91")},
  };
}

TEST(HmacSha1, LibraryMatchesRfc2202) {
  for (const auto& c : Rfc2202Cases()) {
    std::array<std::uint8_t, 20> digest{};
    ASSERT_TRUE(cAZROCrypto::Hmac(c.data.data(), static_cast<std::uint16_t>(c.data.size()), c.key.data(),
                                  static_cast<std::uint16_t>(c.key.size()), digest.data()))
        << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()), c.digest) << c.name;
  }
}

TEST(HmacSha1, DriveMatchesRfc2202) {
  for (const auto& c : Rfc2202Cases()) {
    const auto digest = drive::HmacSha1(c.key, c.data);
    ASSERT_TRUE(digest) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(digest->begin(), digest->end()), c.digest) << c.name;
  }
}

// FIPS 81, appendix C (CBC mode): key 0123456789abcdef, IV 1234567890abcdef, "Now is the time for all ".
// Two-key Triple DES with K1 = K2 is E(K) D(K) E(K), i.e. single DES, so the single-DES answer applies.
const std::vector<std::uint8_t> kFips81Key = Hex("0123456789abcdef 0123456789abcdef");
const std::vector<std::uint8_t> kFips81Iv = Hex("1234567890abcdef");
const std::vector<std::uint8_t> kFips81Plain = Bytes("Now is the time for all ");
const std::vector<std::uint8_t> kFips81Cipher = Hex("e5c7cdde872bf27c 43e934008c389c0f 683788499a7c05f6");

TEST(TripleDesCbc, LibraryMatchesFips81WhenBothKeysAreEqual) {
  auto data = kFips81Plain;
  ASSERT_TRUE(cAZROCrypto::Encrypt(data.data(), kFips81Key.data(), kFips81Iv.data(), 24));
  EXPECT_EQ(data, kFips81Cipher);
  ASSERT_TRUE(cAZROCrypto::Decrypt(data.data(), kFips81Key.data(), kFips81Iv.data(), 24));
  EXPECT_EQ(data, kFips81Plain);
}

TEST(TripleDesCbc, DriveMatchesFips81WhenBothKeysAreEqual) {
  drive::Key key{};
  drive::Chain iv{};
  std::copy(kFips81Key.begin(), kFips81Key.end(), key.begin());
  std::copy(kFips81Iv.begin(), kFips81Iv.end(), iv.begin());
  auto data = kFips81Plain;
  ASSERT_TRUE(drive::TripleDesCbc(data, key, iv, true));
  EXPECT_EQ(data, kFips81Cipher);
  ASSERT_TRUE(drive::TripleDesCbc(data, key, iv, false));
  EXPECT_EQ(data, kFips81Plain);
}

// Key bytes 0-7 are K1 (first and third stage), bytes 8-15 are K2: one block under (K1, K2) must equal
// E(K1) then D(K2) then E(K1), each stage being the single DES checked above.
TEST(TripleDesCbc, FirstKeyHalfEncryptsTwiceAndSecondHalfDecrypts) {
  const auto k1 = Hex("0123456789abcdef");
  const auto k2 = Hex("fedcba9876543210");
  const std::vector<std::uint8_t> zeroIv(8, 0);
  auto twice = [](const std::vector<std::uint8_t>& half) {
    auto key = half;
    key.insert(key.end(), half.begin(), half.end());
    return key;
  };
  const auto block = Hex("4e6f772069732074");

  auto staged = block;
  ASSERT_TRUE(cAZROCrypto::Encrypt(staged.data(), twice(k1).data(), zeroIv.data(), 8));
  ASSERT_TRUE(cAZROCrypto::Decrypt(staged.data(), twice(k2).data(), zeroIv.data(), 8));
  ASSERT_TRUE(cAZROCrypto::Encrypt(staged.data(), twice(k1).data(), zeroIv.data(), 8));

  auto key = k1;
  key.insert(key.end(), k2.begin(), k2.end());
  auto whole = block;
  ASSERT_TRUE(cAZROCrypto::Encrypt(whole.data(), key.data(), zeroIv.data(), 8));
  EXPECT_EQ(whole, staged);

  drive::Key driveKey{};
  std::copy(key.begin(), key.end(), driveKey.begin());
  auto driveWhole = block;
  ASSERT_TRUE(drive::TripleDesCbc(driveWhole, driveKey, {}, true));
  EXPECT_EQ(driveWhole, staged);
}

TEST(TripleDesCbc, TrailingPartialBlockStaysAsItIs) {
  auto data = kFips81Plain;
  data.insert(data.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
  ASSERT_TRUE(cAZROCrypto::Encrypt(data.data(), kFips81Key.data(), kFips81Iv.data(), 29));
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 24), kFips81Cipher);
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 24, data.end()), Hex("1122334455"));
}

TEST(TripleDesCbc, MoreThanOnePacketIsRefused) {
  std::vector<std::uint8_t> data(520, 0x5a);
  EXPECT_FALSE(cAZROCrypto::Encrypt(data.data(), kFips81Key.data(), kFips81Iv.data(), 520));
  EXPECT_FALSE(cAZROCrypto::Decrypt(data.data(), kFips81Key.data(), kFips81Iv.data(), 520));
  EXPECT_EQ(data, std::vector<std::uint8_t>(520, 0x5a));
}

// RFC 1071, section 3: the bytes 00 01 f2 03 f4 f5 f6 f7 sum to ddf2, whose complement is 220d.
TEST(InternetChecksum, DriveMatchesRfc1071Example) {
  EXPECT_EQ(drive::InternetChecksum(Hex("0001f203f4f5f6f7")), 0x220d);
}

struct ChecksumCase {
  const char* name;
  std::vector<std::uint8_t> packetStart;  // the rest of the 512 bytes is 0x77
  std::uint16_t checksum;
};

// Sums worked out by hand, the total length at offset 8 being part of the sum.
TEST(InternetChecksum, LibraryCoversTotalLengthBytes) {
  const std::vector<ChecksumCase> cases = {
      // 2ddf0 (RFC 1071's sum) + 000c = 2ddfc -> ddfe, complement 2201.
      {"rfc1071 example", Hex("0001f203f4f5f6f7 000c 0000"), 0x2201},
      // total length 13: 2ddf0 + 000d + ab00 = 388fd -> 8900, complement 76ff.
      {"odd last byte is a high byte", Hex("0001f203f4f5f6f7 000d 0000 ab"), 0x76ff},
      // ffff * 3 + fff4 + 000c = 3fffd -> 10000 -> 0001, complement fffe.
      {"carries folded twice", Hex("fffffffffffffff4 000c 0000"), 0xfffe},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 512> packet{};
    packet.fill(0x77);
    std::copy(c.packetStart.begin(), c.packetStart.end(), packet.begin());
    EXPECT_EQ(cAZROCrypto::Checksum(packet.data()), c.checksum) << c.name;
    const auto total = static_cast<std::size_t>(packet[8] << 8 | packet[9]);
    EXPECT_EQ(drive::InternetChecksum(std::span(packet).first(total)), c.checksum) << c.name;
  }
}

}  // namespace
}  // namespace azro::testing
