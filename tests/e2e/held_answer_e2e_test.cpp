// A drive that stops answering, or answers a byte at a time, over its socket: the command fails within the host's
// one deadline, and its connection is given back without the close call.
#include <gtest/gtest.h>

#include <azro/factory_pass_phrase.h>

#include <array>
#include <vector>

#include "cObjectArray.h"
#include "device/cAZRODevice.h"
#include "held_answer_drive.h"
#include "platform/registry.h"
#include "platform/user_client.h"
#include "platform/user_client_socket.h"

namespace azro::testing {
namespace {

using wire::Selector;

constexpr std::uint32_t kDeadlineMs = platform::user_client_socket::kCallTimeoutMs;

bool ReadSector(cAZRODevice& drive) {
  cDiskDevice* disk = cDiskDevice::CreateFromInfo(drive.mDiskInfo);
  if (disk == nullptr) return false;
  std::array<std::uint8_t, 512> sector{};
  std::uint32_t done = 0;
  const bool read = disk->Read(sector.data(), sector.size(), 3 * sector.size(), done);
  disk->Release();
  return read;
}

// Its first command reads the signature sector.
bool LogIn(cAZRODevice& drive) { return drive.Authenticate(settings::kFactoryPassPhrase); }

class HeldAnswerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(platform::registry::LiveHandles(), 0u);
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
  }

  HeldAnswerDrive drive;
};

TEST_F(HeldAnswerTest, AFailedCallEndsItsConnectionWithinOneDeadlineAndWithoutACloseCall) {
  struct Case {
    const char* what;
    Selector held;
    HeldAnswer how;
    bool (*operation)(cAZRODevice&);
    std::vector<Selector> reached;  // the calls that reach the drive
  };
  const std::vector<Selector> handshakeAndCommand = {Selector::Handshake, Selector::Command};
  const std::vector<Selector> handshakeAlone = {Selector::Handshake};
  const Case cases[] = {
      {"a disk read without an answer", Selector::Command, HeldAnswer::Withheld, ReadSector, handshakeAndCommand},
      {"a disk read answered a byte at a time", Selector::Command, HeldAnswer::Trickled, ReadSector,
       handshakeAndCommand},
      {"the login's first command without an answer", Selector::Command, HeldAnswer::Withheld, LogIn,
       handshakeAndCommand},
      {"the login's first command answered a byte at a time", Selector::Command, HeldAnswer::Trickled, LogIn,
       handshakeAndCommand},
      {"a handshake without an answer", Selector::Handshake, HeldAnswer::Withheld, ReadSector, handshakeAlone},
  };
  cObjectArray drives;
  ASSERT_TRUE(cAZRODevice::Enumerate(&drives));
  auto* azro = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  ASSERT_NE(azro, nullptr);
  drive.TakeCalls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.HoldNext(c.held, c.how);
    const std::uint32_t before = drive.Now();
    EXPECT_FALSE(c.operation(*azro));
    const std::uint32_t waited = drive.Now() - before;
    EXPECT_EQ(drive.TakeCalls(), c.reached);
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
    EXPECT_GE(waited, kDeadlineMs);
    EXPECT_LT(waited, kDeadlineMs + HeldAnswerDrive::kStepMs) << "more than one deadline";
  }
  // The drive answers again: the next command has a connection of its own and ends with the close call.
  EXPECT_TRUE(ReadSector(*azro));
  EXPECT_EQ(drive.TakeCalls(), (std::vector<Selector>{Selector::Handshake, Selector::Command, Selector::Close}));
}

}  // namespace
}  // namespace azro::testing
