// The handshake record that opens every connection, worked out from its rules for a known key byte.
#include <gtest/gtest.h>

#include <set>

#include <azro/drive_settings.h>

#include "library_fixture.h"
#include "platform/random_source.h"
#include "scanned_drive.h"
#include "scsi/ScsiCartridge.h"

namespace azro::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The standard engine's first value from seed 5489 is 3499211612: its low three bits are 4, so the key is 5.
constexpr std::uint32_t kSeed = 5489;
constexpr std::uint8_t kFirstKey = 5;

class HandshakeTest : public LibraryTest {
 protected:
  void SetUp() override {
    host.AddDrive();
    drive = FirstDrive();
    host.ClearCalls();
  }

  Bytes FirstHandshake() const {
    EXPECT_FALSE(host.Calls().empty());
    EXPECT_EQ(host.Calls().front().call.selector, wire::Selector::Handshake);
    return host.Calls().front().call.payload;
  }

  // Count (host order), key byte, data bytes under the key, then everything under the whitening mask.
  static Bytes Expected(const Bytes& data, std::uint8_t key) {
    constexpr std::uint8_t mask = settings::kHandshakeWhiteningMask;
    Bytes record(wire::kHandshakeSize, mask);
    const auto count = static_cast<std::uint16_t>(data.size());
    record[0] = static_cast<std::uint8_t>(count) ^ mask;  // little-endian host
    record[1] = static_cast<std::uint8_t>(count >> 8) ^ mask;
    record[2] = key ^ mask;
    for (std::size_t i = 0; i < data.size(); ++i) record[3 + i] = data[i] ^ key ^ mask;
    return record;
  }

  static Bytes Reversed(std::span<const std::uint8_t> table) { return Bytes(table.rbegin(), table.rend()); }

  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> drive;
};

TEST_F(HandshakeTest, GenericCommandsSendTheirTableReversed) {
  platform::SeedRandom(kSeed);
  VelmoScsiLib::ScsiGeneric generic(drive);
  bool ready = false;
  ASSERT_TRUE(generic.TestUnitReady(ready));  // the drive accepted the handshake
  const Bytes record = FirstHandshake();
  ASSERT_EQ(record.size(), wire::kHandshakeSize);
  const Bytes expected = Expected(Reversed(settings::kHandshakeTableGeneric), kFirstKey);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 3 + 6), Bytes(expected.begin(), expected.begin() + 3 + 6));
}

TEST_F(HandshakeTest, CartridgeSendsGenericThenVendorReversedThenItsOwnByte) {
  platform::SeedRandom(kSeed);
  VelmoScsiLib::ScsiCartridge cartridge(drive);
  bool ready = false;
  ASSERT_TRUE(cartridge.TestUnitReady(ready));
  Bytes data = Reversed(settings::kHandshakeTableGeneric);
  const Bytes vendor = Reversed(settings::kHandshakeTableVendor);
  data.insert(data.end(), vendor.begin(), vendor.end());
  data.push_back(settings::kHandshakeTableCartridge[0]);
  const Bytes record = FirstHandshake();
  const Bytes expected = Expected(data, kFirstKey);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 3 + 12), Bytes(expected.begin(), expected.begin() + 3 + 12));
}

TEST_F(HandshakeTest, KeyByteIsAlwaysOddAndBelowEight) {
  VelmoScsiLib::ScsiGeneric generic(drive);
  std::set<std::uint8_t> keys;
  for (int i = 0; i < 64; ++i) {
    bool ready = false;
    ASSERT_TRUE(generic.TestUnitReady(ready));
    const std::uint8_t key = host.Calls().front().call.payload[2] ^ settings::kHandshakeWhiteningMask;
    EXPECT_EQ(key & 1, 1);
    EXPECT_LT(key, 8);
    keys.insert(key);
    host.ClearCalls();
  }
  EXPECT_GT(keys.size(), 1u);
}

TEST_F(HandshakeTest, RefusedHandshakeFailsTheCommandBeforeItIsSent) {
  // A record the drive does not know: the base class alone sends an empty list.
  VelmoScsiLib::ScsiEnvironment bare(drive);
  VelmoScsiLib::ScsiCommand command{};
  command.sCdbLength = 6;
  VelmoScsiLib::ScsiStatusArea status{};
  EXPECT_FALSE(bare.Execute(command, status));
  // The refusal fails the call: the connection is given back without the close call.
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].call.selector, wire::Selector::Handshake);
  EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
}

}  // namespace
}  // namespace azro::testing
