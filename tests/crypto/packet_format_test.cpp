// The packet format of sector 2, byte for byte, on both sides. Expected packets were worked out from the
// format's rules with an independent HMAC-SHA1 and Triple DES, not with our code.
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
using Packet = std::array<std::uint8_t, 512>;
using Bytes8 = std::array<std::uint8_t, 8>;

// MAC key for both sides; Frame passes it to Hmac with a length of 16, so all 16 bytes key the
// seal.
const std::vector<std::uint8_t> kMacKey = Hex("000102030405060708090a0b0c0d0e0f");
const std::vector<std::uint8_t> kEncKey = Hex("0123456789abcdef fedcba9876543210");
// Starting chaining value for every test. Each seal or open that decrypts replaces it with the
// last 8 plaintext bytes within the total length.
const std::vector<std::uint8_t> kChain = Hex("1234567890abcdef");
// Set mode 1: zero, type 0x0D, length 8 big-endian, mode value 1 little-endian.
const std::vector<std::uint8_t> kSetModeMessage = Hex("000d0008 01000000");
// Header-only message of type 0x1f: its length field is 4, so its packet's total length is 36.
const std::vector<std::uint8_t> kUnlockMessage = Hex("001f0004");

// Copies bytes [from, to) so that fields compare as vectors against Hex values.
std::vector<std::uint8_t> Range(const Packet& packet, std::size_t from, std::size_t to) {
  return {packet.begin() + from, packet.begin() + to};
}

// Every call in this file passes exactly 8 bytes, so all of the chain is overwritten.
Bytes8 ToChain(const std::vector<std::uint8_t>& bytes) {
  Bytes8 chain{};
  std::copy(bytes.begin(), bytes.end(), chain.begin());
  return chain;
}

// The MAC key is always set. keys.enc is assigned only when encrypted is true, so the unencrypted
// case keeps what ChannelKeys starts with.
drive::ChannelKeys DriveKeys(bool encrypted) {
  drive::ChannelKeys keys;
  std::copy(kMacKey.begin(), kMacKey.end(), keys.mac.begin());
  if (encrypted) {
    drive::Key enc{};
    std::copy(kEncKey.begin(), kEncKey.end(), enc.begin());
    keys.enc = enc;
  }
  return keys;
}

// A packet framed from a message that may break the rules: total length and message as given, sealed over
// the first total-length bytes (at most 512), encrypted when asked, checksum stored least significant byte first.
Packet Frame(const std::vector<std::uint8_t>& message, std::size_t total, bool encrypted, const Bytes8& iv) {
  // Starts all zero, so the checksum field (10-11) and seal field (12-31) are zero when the HMAC
  // is taken.
  Packet packet{};
  const auto signature = Hex("addf57d9a1c4ff0a");
  std::copy(signature.begin(), signature.end(), packet.begin());
  packet[8] = static_cast<std::uint8_t>(total >> 8);
  packet[9] = static_cast<std::uint8_t>(total);
  std::copy(message.begin(), message.end(), packet.begin() + 32);
  // Total 429 covers 429 bytes and total 7 covers 7, so the receive cases can state lengths the
  // opener must refuse.
  const auto covered = static_cast<std::uint16_t>(std::min<std::size_t>(total, 512));
  EXPECT_TRUE(cAZROCrypto::Hmac(packet.data(), covered, kMacKey.data(), 16, packet.data() + 12));
  // 500 bytes from offset 12 are 62 whole blocks (12..507) plus 4 tail bytes, which stay in the
  // clear.
  if (encrypted) {
    EXPECT_TRUE(cAZROCrypto::Encrypt(packet.data() + 12, kEncKey.data(), iv.data(), 500));
  }
  // Taken after encryption, so it sums the bytes as sent, with its own field still zero.
  const std::uint16_t checksum = cAZROCrypto::Checksum(packet.data());
  packet[10] = static_cast<std::uint8_t>(checksum);
  packet[11] = static_cast<std::uint8_t>(checksum >> 8);
  return packet;
}

// Callers pass at least 4, because the header bytes 0-3 are written unconditionally; the body is
// filled with 0x5c.
std::vector<std::uint8_t> Message(std::uint8_t type, std::size_t length) {
  std::vector<std::uint8_t> message(length, 0x5c);
  message[0] = 0;
  message[1] = type;
  message[2] = static_cast<std::uint8_t>(length >> 8);
  message[3] = static_cast<std::uint8_t>(length);
  return message;
}

TEST(PacketFormat, UnencryptedPacketIsFramedByteForByte) {
  Packet packet{};
  auto chain = ToChain(kChain);
  // A null encryption key leaves the packet unencrypted, yet the chain still advances.
  ASSERT_TRUE(cAZROCrypto::SealPacket(kSetModeMessage.data(), kMacKey.data(), nullptr, chain.data(), packet.data()));

  EXPECT_EQ(Range(packet, 0, 8), Hex("addf57d9a1c4ff0a"));  // signature
  EXPECT_EQ(Range(packet, 8, 10), Hex("0028"));             // total length 40, big-endian
  EXPECT_EQ(Range(packet, 10, 12), Hex("19ba"));            // checksum ba19, least significant byte first
  // HMAC-SHA1 over bytes 0..39 with the checksum and seal fields zero.
  EXPECT_EQ(Range(packet, 12, 32), Hex("5b0f15a75c7c190cc7c279db5fa418f1aae852c5"));
  EXPECT_EQ(Range(packet, 32, 40), kSetModeMessage);
  EXPECT_EQ(Range(packet, 40, 512), std::vector<std::uint8_t>(472, 0));
  // The chaining value is the last 8 plaintext bytes within the total length.
  EXPECT_EQ(std::vector<std::uint8_t>(chain.begin(), chain.end()), Hex("000d000801000000"));
}

// The same message under the encryption key: 62 blocks from offset 12 to 507 encrypted with the chaining value.
const std::vector<std::uint8_t> kEncryptedArea = Hex(
    "0d21f9f3fc9aecc0c29ecaac684691e1c4da8f683868b76f0aef494a8b0745ee255eee50d7ef947500faf0065376860290d7a9535bfed12a"
    "e8208326367e03662a8639aa6860c30f4a72b0908993849d6939613b243e9c33bf35732f48701e25bb85e6f2a31f6c582267894d653bca78"
    "6ac87338485cc51b301f27d436f0fc2c085f1c8ce24e91fd3b0376a45b3cf4277aa2b023f948754164d18f496d756b25d2d00d8fb2a8d7a3"
    "a8ec4e7e5ef61c228ebbe7b8377d47b1657163c153246c309b4fe024bd736bf12d6d5fc262386900434789bd0e20f06bb2c83df8b2f65374"
    "116502e122893a13a40a2888ad7cf30a760d9223c08d6f0cc0c5763abcc4e7f734f1e132abdc14de9d66075dfee2c79fa341f37579a47fcb"
    "630a09ec2be703df4348a563c2f5b74c1e9aeb6b4fc218188698cb472e91532bb6446bc37a136020dfd86d6088bfb9ffe1841a7bdeed2b90"
    "ed52ee3298283d632c86261968a15ebe60cbb1f8759d0cda8eaf9caaa4351239c5be14b16e603b996ab84e980d01328708f61d62f63114bc"
    "ee9dcdd255d9efed71c53158f03d880743921491d09f13db352790e552c15f5acde783355d5bbd3959fe3ee1c93807e0709a8d51fd8b8aee"
    "34e8e81b971dfa714a351badc58464ef9a1e2f38736958c3567a637e85ff71cc7a53a5a442a455eec5d3d35a05babc43");

// Built independently of SealPacket, so that both sealers and both openers are held to the same
// bytes.
Packet HandBuiltEncryptedPacket() {
  Packet packet{};
  const auto head = Hex("addf57d9a1c4ff0a 0028 1649");  // checksum 4916 over the encrypted bytes 0..39
  std::copy(head.begin(), head.end(), packet.begin());
  std::copy(kEncryptedArea.begin(), kEncryptedArea.end(), packet.begin() + 12);
  return packet;  // bytes 508..511 stay as in the plaintext: zero
}

TEST(PacketFormat, EncryptedPacketKeepsHeaderAndTailInTheClear) {
  // 62 blocks of 8 bytes; a shorter or longer constant would make the copy in
  // HandBuiltEncryptedPacket overrun or leave a gap.
  ASSERT_EQ(kEncryptedArea.size(), 496u);
  Packet packet{};
  auto chain = ToChain(kChain);
  ASSERT_TRUE(
      cAZROCrypto::SealPacket(kSetModeMessage.data(), kMacKey.data(), kEncKey.data(), chain.data(), packet.data()));
  EXPECT_EQ(packet, HandBuiltEncryptedPacket());
  EXPECT_EQ(std::vector<std::uint8_t>(chain.begin(), chain.end()), Hex("000d000801000000"));

  // A fresh copy of the chain is needed because SealPacket has already advanced the first.
  // drive::Seal updates its chain argument, which is then compared with the host's.
  auto driveChain = ToChain(kChain);
  const auto sealed = drive::Seal(kSetModeMessage, DriveKeys(true), driveChain);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(*sealed, HandBuiltEncryptedPacket());
  EXPECT_EQ(driveChain, chain);
}

TEST(PacketFormat, HandBuiltPacketOpensOnBothSides) {
  // OpenPacket decrypts in place, so the message is read from this same buffer afterwards.
  auto packet = HandBuiltEncryptedPacket();
  auto chain = ToChain(kChain);
  ASSERT_TRUE(cAZROCrypto::OpenPacket(packet.data(), kMacKey.data(), kEncKey.data(), chain.data()));
  EXPECT_EQ(Range(packet, 32, 40), kSetModeMessage);
  EXPECT_EQ(std::vector<std::uint8_t>(chain.begin(), chain.end()), Hex("000d000801000000"));

  const auto opened = drive::Open(HandBuiltEncryptedPacket(), DriveKeys(true), ToChain(kChain));
  ASSERT_TRUE(opened.message);
  EXPECT_EQ(*opened.message, kSetModeMessage);
  EXPECT_EQ(opened.chain, chain);
}

TEST(PacketFormat, SecondPacketIsEncryptedWithTheLastPlaintextBytesOfTheFirst) {
  Packet first{};
  Packet second{};
  // A single chain runs through both seals, so the second packet's IV is the first one's last 8
  // plaintext bytes.
  auto chain = ToChain(kChain);
  ASSERT_TRUE(
      cAZROCrypto::SealPacket(kSetModeMessage.data(), kMacKey.data(), kEncKey.data(), chain.data(), first.data()));
  ASSERT_TRUE(
      cAZROCrypto::SealPacket(kUnlockMessage.data(), kMacKey.data(), kEncKey.data(), chain.data(), second.data()));
  EXPECT_EQ(Range(second, 0, 12), Hex("addf57d9a1c4ff0a 0024 4087"));
  // Seal c2649bf48330597d8b1215c2e2b59e800a2e58ef and message 001f0004, encrypted with IV 000d000801000000.
  EXPECT_EQ(Range(second, 12, 44), Hex("f79887082c840547a6eb2cf6343e564deae4ef3e52a39671991cddf82d25e3b9"));
  // With a 36-byte packet the chain takes the last four seal bytes and the message header.
  EXPECT_EQ(std::vector<std::uint8_t>(chain.begin(), chain.end()), Hex("0a2e58ef001f0004"));
}

TEST(PacketFormat, ChecksumAndSealCoverExactlyTheTotalLength) {
  // A host-key message: 144 payload bytes, length 148, total length 180.
  const auto message = Message(0x01, 148);
  Packet packet{};
  auto chain = ToChain(kChain);
  ASSERT_TRUE(cAZROCrypto::SealPacket(message.data(), kMacKey.data(), nullptr, chain.data(), packet.data()));
  // Total 0x00b4 = 180 = 32 + 148.
  EXPECT_EQ(Range(packet, 8, 10), Hex("00b4"));

  auto beyond = packet;
  // Offset 180 is the first byte past the total length, and 511 is the last byte. Neither is
  // summed nor sealed, so the packet still opens.
  beyond[180] ^= 0xff;
  beyond[511] ^= 0xff;
  auto openChain = ToChain(kChain);
  EXPECT_TRUE(cAZROCrypto::OpenPacket(beyond.data(), kMacKey.data(), nullptr, openChain.data()));
  EXPECT_TRUE(drive::Open(packet, DriveKeys(false), ToChain(kChain)).message);

  auto within = packet;
  // Offset 179 is the low byte of the 16-bit word at 178, so flipping its low bit changes the sum,
  // and the packet is refused at the checksum.
  within[179] ^= 0x01;  // changes the checksum's sum
  openChain = ToChain(kChain);
  EXPECT_FALSE(cAZROCrypto::OpenPacket(within.data(), kMacKey.data(), nullptr, openChain.data()));
  EXPECT_FALSE(drive::Open(within, DriveKeys(false), ToChain(kChain)).message);
}

TEST(PacketFormat, MessagesThatDoNotFitArePassedOverUnwritten) {
  struct Case {
    const char* name;
    std::size_t length;
    bool sealed;
  };
  // 396 is the largest length this test holds to be sealed (total 428). Lengths 3 and 0 are below
  // the 4-byte header.
  const Case cases[] = {
      {"header only", 4, true},          {"largest", 396, true},    {"one byte too long", 397, false},
      {"shorter than header", 3, false}, {"zero length", 0, false},
  };
  for (const auto& c : cases) {
    // The vector keeps at least 4 bytes so that Message can write the header. The length field is
    // then overwritten with the case's length, even when that is smaller than the vector.
    auto message = Message(0x22, std::max<std::size_t>(c.length, 4));
    message[2] = static_cast<std::uint8_t>(c.length >> 8);
    message[3] = static_cast<std::uint8_t>(c.length);
    Packet untouched{};
    // A 0xee fill shows any byte that a refused seal wrote, since a zero-filled buffer could hide
    // zero writes.
    untouched.fill(0xee);
    auto packet = untouched;
    auto chain = ToChain(kChain);
    EXPECT_EQ(cAZROCrypto::SealPacket(message.data(), kMacKey.data(), kEncKey.data(), chain.data(), packet.data()),
              c.sealed)
        << c.name;
    if (!c.sealed) {
      EXPECT_EQ(chain, ToChain(kChain)) << c.name;
      EXPECT_EQ(packet, untouched) << c.name;
    }
  }
}

// driveAccepts and hostAccepts differ only in the last case below. chainAdvances is true wherever
// the opener got far enough to decrypt.
struct ReceiveCase {
  const char* name;
  std::vector<std::uint8_t> message;
  std::size_t total;
  // Applied to the packet after framing, encryption and checksum, to break exactly one check.
  void (*damage)(Packet&);
  bool hostAccepts;
  bool driveAccepts;  // the drive also wants the total length to be exactly 32 + the message's length
  bool chainAdvances;
};

void NoDamage(Packet&) {}
void LastSignatureByte(Packet& p) { p[7] ^= 0x01; }
void ChecksumByte(Packet& p) { p[10] ^= 0x01; }
// The seal lies in the first encrypted block (12..19), so CBC garbles only plaintext 12..27. The
// checksum is recomputed with its field zeroed first, so the packet fails only at the seal, after
// the chain has taken bytes 32..39.
void SealByteWithChecksumRight(Packet& p) {
  p[12] ^= 0x01;
  p[10] = p[11] = 0;
  const std::uint16_t checksum = cAZROCrypto::Checksum(p.data());
  p[10] = static_cast<std::uint8_t>(checksum);
  p[11] = static_cast<std::uint8_t>(checksum >> 8);
}
// 0x0201 is 513, one past the 512-byte packet.
void TotalLength513(Packet& p) {
  p[8] = 0x02;
  p[9] = 0x01;
  p[7] ^= 0x01;  // refused for its length before the signature is looked at
}

// Keeps the message bytes and changes only the length it claims.
std::vector<std::uint8_t> WithLengthField(std::vector<std::uint8_t> message, std::size_t field) {
  message[2] = static_cast<std::uint8_t>(field >> 8);
  message[3] = static_cast<std::uint8_t>(field);
  return message;
}

TEST(PacketFormat, ReceivedPacketsAreCheckedInOrder) {
  const auto mode = kSetModeMessage;
  const std::vector<ReceiveCase> cases = {
      {"valid", mode, 40, NoDamage, true, true, true},
      {"total length 513", mode, 40, TotalLength513, false, false, false},
      {"total length 7", mode, 7, NoDamage, false, false, false},
      {"total length 0", mode, 0, NoDamage, false, false, false},
      {"total length 35", mode, 35, NoDamage, false, false, false},
      {"signature differs in its last byte", mode, 40, LastSignatureByte, false, false, false},
      {"checksum wrong", mode, 40, ChecksumByte, false, false, false},
      {"seal wrong, checksum right", mode, 40, SealByteWithChecksumRight, false, false, true},
      {"message length equals total length", WithLengthField(Message(0x23, 40), 40), 40, NoDamage, false, false, true},
      {"message length 397", WithLengthField(Message(0x23, 397), 397), 429, NoDamage, false, false, true},
      {"message length 396", Message(0x23, 396), 428, NoDamage, true, true, true},
      {"message shorter than the packet", WithLengthField(Message(0x23, 40), 8), 72, NoDamage, true, false, true},
  };
  for (const auto& c : cases) {
    auto sent = Frame(c.message, c.total, true, ToChain(kChain));
    c.damage(sent);
    // The same clamp as Frame's covered length, so the expected chain ends where the sealed range
    // ends.
    const std::size_t total = std::min<std::size_t>(c.total, 512);
    // What the chain becomes once the packet has been decrypted: its last 8 plaintext bytes.
    Packet plain{};
    std::copy(c.message.begin(), c.message.end(), plain.begin() + 32);
    // For total 40 this is plain[32..40), the 8 bytes of the set-mode message. With a total below
    // 8 there is no 8-byte tail, but those cases never advance the chain.
    const std::vector<std::uint8_t> advanced =
        total >= 8 ? Range(plain, total - 8, total) : std::vector<std::uint8_t>(8, 0);

    // The host decrypts in place, so it works on a copy, and the drive still gets the packet as
    // sent.
    auto packet = sent;
    auto chain = ToChain(kChain);
    EXPECT_EQ(cAZROCrypto::OpenPacket(packet.data(), kMacKey.data(), kEncKey.data(), chain.data()), c.hostAccepts)
        << c.name;
    const auto expectedChain = c.chainAdvances ? ToChain(advanced) : ToChain(kChain);
    EXPECT_EQ(chain, expectedChain) << c.name;

    const auto opened = drive::Open(sent, DriveKeys(true), ToChain(kChain));
    EXPECT_EQ(opened.message.has_value(), c.driveAccepts) << c.name;
    EXPECT_EQ(opened.chainAdvanced, c.chainAdvances) << c.name;
    if (c.chainAdvances) {
      EXPECT_EQ(opened.chain, expectedChain) << c.name;
    }
  }
}

TEST(PacketFormat, HostAndDriveKeepOneChainAcrossDirections) {
  Bytes8 hostChain = ToChain(kChain);
  Bytes8 driveChain = ToChain(kChain);
  for (int round = 0; round < 4; ++round) {
    // Request lengths 12, 49, 86 and 123 (and answers of 9, 62, 115 and 168) move the 8-byte tail
    // that becomes the next IV to different offsets.
    const auto request = Message(0x22, 12 + 37 * round);
    Packet packet{};
    ASSERT_TRUE(
        cAZROCrypto::SealPacket(request.data(), kMacKey.data(), kEncKey.data(), hostChain.data(), packet.data()));
    const auto opened = drive::Open(packet, DriveKeys(true), driveChain);
    ASSERT_TRUE(opened.message) << round;
    EXPECT_EQ(*opened.message, request);
    // The drive's Open returns the chain rather than updating it, so the test carries it forward
    // by hand.
    driveChain = opened.chain;

    const auto answer = Message(0x23, 9 + 53 * round);
    auto sealed = drive::Seal(answer, DriveKeys(true), driveChain);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(cAZROCrypto::OpenPacket(sealed->data(), kMacKey.data(), kEncKey.data(), hostChain.data())) << round;
    EXPECT_EQ(Range(*sealed, 32, 32 + answer.size()), answer);
    // After each round trip both sides must hold the same chain, or the next request would decrypt
    // under the wrong IV.
    EXPECT_EQ(hostChain, driveChain) << round;
  }
}

}  // namespace
}  // namespace azro::testing
