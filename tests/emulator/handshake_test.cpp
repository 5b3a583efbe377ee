// The drive opens a connection only for a handshake carrying a known command-class chain.
#include <gtest/gtest.h>

#include "drive_test_client.h"

namespace azro::emulator {
namespace {

using namespace testing;

struct HandshakeCase {
  const char* name;
  std::vector<std::uint8_t> record;
  std::int32_t expected;
};

std::vector<std::uint8_t> WithWrongTableByte() {
  auto chain = CartridgeChain();
  // Index 7 lies in the vendor part (bytes 6 to 10) of the chain; flipping its low bit keeps
  // length and count right while the content is wrong.
  chain[7] ^= 0x01;
  return HandshakeRecord(chain, 3, 12, settings::kHandshakeWhiteningMask);
}

std::vector<HandshakeCase> Cases() {
  const std::uint8_t mask = settings::kHandshakeWhiteningMask;
  // One byte past the cartridge chain, announced with count 13.
  std::vector<std::uint8_t> cartridgeTooLong = CartridgeChain();
  cartridgeTooLong.push_back(0x00);
  // Keys 1, 3, 5 and 7 are accepted; 4 and 9 are refused. Count 11 drops the chain's last byte. A
  // record of any size other than 35 is a bad argument, not a refusal.
  return {
      {"cartridge chain, key 1", HandshakeRecord(CartridgeChain(), 1, 12, mask), wire::kReturnSuccess},
      {"cartridge chain, key 7", HandshakeRecord(CartridgeChain(), 7, 12, mask), wire::kReturnSuccess},
      {"generic chain, key 3", HandshakeRecord(GenericChain(), 3, 6, mask), wire::kReturnSuccess},
      // Bytes after the n-th have no defined content: a count of 6 makes the generic chain of these bytes.
      {"count 6 over cartridge bytes", HandshakeRecord(CartridgeChain(), 1, 6, mask), wire::kReturnSuccess},
      {"count 11", HandshakeRecord(CartridgeChain(), 1, 11, mask), wire::kReturnRefused},
      {"count 13", HandshakeRecord(cartridgeTooLong, 1, 13, mask), wire::kReturnRefused},
      {"count above 32", HandshakeRecord(CartridgeChain(), 1, 33, mask), wire::kReturnRefused},
      {"count 0", HandshakeRecord({}, 1, 0, mask), wire::kReturnRefused},
      {"even key byte", HandshakeRecord(CartridgeChain(), 4, 12, mask), wire::kReturnRefused},
      {"key byte 9", HandshakeRecord(CartridgeChain(), 9, 12, mask), wire::kReturnRefused},
      {"wrong table byte", WithWrongTableByte(), wire::kReturnRefused},
      {"generic table in class order",
       HandshakeRecord({settings::kHandshakeTableGeneric.begin(), settings::kHandshakeTableGeneric.end()}, 1, 6, mask),
       wire::kReturnRefused},
      {"wrong whitening mask", HandshakeRecord(CartridgeChain(), 5, 12, mask ^ 0x10), wire::kReturnRefused},
      {"no whitening", HandshakeRecord(CartridgeChain(), 5, 12, 0), wire::kReturnRefused},
      {"34 bytes", std::vector<std::uint8_t>(34, 0), wire::kReturnBadArgument},
      {"36 bytes", std::vector<std::uint8_t>(36, 0), wire::kReturnBadArgument},
  };
}

TEST(HandshakeTest, AcceptsOnlyKnownChains) {
  EmulatedDrive drive({});
  // Each case gets a fresh connection, so a previous case's open state cannot carry over.
  for (const auto& c : Cases()) {
    auto connection = drive.Connect();
    EXPECT_EQ(Handshake(*connection, c.record), c.expected) << c.name;
    // A command answers only on an opened connection.
    auto tur = Command(*connection, {0x00, 0, 0, 0, 0, 0}, wire::Direction::None, 0);
    // Only success opens the connection; after a refusal or a bad argument the command answers not
    // open.
    EXPECT_EQ(tur.code, c.expected == wire::kReturnSuccess ? wire::kReturnSuccess : wire::kReturnNotOpen) << c.name;
  }
}

TEST(HandshakeTest, CommandBeforeHandshakeIsNotOpen) {
  EmulatedDrive drive({});
  auto connection = drive.Connect();
  // The call is turned away with a return code, before any SCSI status exists.
  EXPECT_EQ(Command(*connection, {0x12, 0, 0, 0, 255, 0}, wire::Direction::FromDevice, 255).code, wire::kReturnNotOpen);
}

TEST(HandshakeTest, CloseAnswersSuccessAndClosesTheConnection) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  // Close answers success and leaves the connection no longer opened.
  EXPECT_EQ(connection->Call({wire::Selector::Close, {}}).code, wire::kReturnSuccess);
  EXPECT_EQ(Command(*connection, {0x00, 0, 0, 0, 0, 0}, wire::Direction::None, 0).code, wire::kReturnNotOpen);
  // Close takes no payload; a one-byte payload is a bad argument.
  EXPECT_EQ(connection->Call({wire::Selector::Close, {1}}).code, wire::kReturnBadArgument);
}

TEST(HandshakeTest, RefusedHandshakeClosesAnOpenedConnection) {
  EmulatedDrive drive({});
  auto connection = Open(drive);
  // Key 2 is even and so refused, and the refusal also closes the connection Open had already
  // opened.
  EXPECT_EQ(Handshake(*connection, HandshakeRecord(CartridgeChain(), 2, 12, settings::kHandshakeWhiteningMask)),
            wire::kReturnRefused);
  EXPECT_EQ(Command(*connection, {0x00, 0, 0, 0, 0, 0}, wire::Direction::None, 0).code, wire::kReturnNotOpen);
}

}  // namespace
}  // namespace azro::emulator
