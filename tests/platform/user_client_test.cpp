// The user client against the software drive: open on a service node, the three calls, close.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "platform/user_client.h"

namespace azro::testing {
namespace {

namespace registry = platform::registry;
namespace user_client = platform::user_client;

// Adds to the library fixture the one service handle a test looks up, kept in mService so TearDown
// can give it back even when an assertion ends the test early.
class UserClientTest : public LibraryTest {
 protected:
  // Expects exactly one service of the driver class, so each test adds one drive before calling
  // this; at(0) throws on an empty result instead of reading past it.
  registry::Handle Service() {
    auto services = registry::MatchingServices("com_Velmo_ScsiType00");
    EXPECT_EQ(services.size(), 1u);
    mService = services.at(0);
    return mService;
  }
  // Releases the handle only if Service ran, and does so before the base fixture's own teardown
  // runs.
  void TearDown() override {
    if (mService != registry::kNoObject) registry::Release(mService);
    LibraryTest::TearDown();
  }

  registry::Handle mService = registry::kNoObject;
};

// Open must refuse connection type 1 on the service and type 0 on a media node beneath it, leaving
// connection at kNoConnection and reaching no drive; only type 0 on the service succeeds.
TEST_F(UserClientTest, OpensOnlyTypeZeroOnADriverService) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {"azro0"}; });
  const auto service = Service();
  user_client::Connection connection = user_client::kNoConnection;
  EXPECT_NE(user_client::Open(service, 1, connection), user_client::kSuccess);

  // Descendants hands back handles the caller holds, so the media entry is released by hand once
  // it has been tried.
  auto media = registry::Descendants(service);
  ASSERT_EQ(media->size(), 1u);
  EXPECT_NE(user_client::Open(media->front(), 0, connection), user_client::kSuccess);
  registry::Release(media->front());
  EXPECT_EQ(connection, user_client::kNoConnection);
  EXPECT_EQ(host.ConnectionsMade(), 0u);

  ASSERT_EQ(user_client::Open(service, 0, connection), user_client::kSuccess);
  EXPECT_NE(connection, user_client::kNoConnection);
  EXPECT_EQ(user_client::OpenConnections(), 1u);
  // After one ServiceClose both a second ServiceClose and a CloseCall fail, so a closed connection
  // cannot be used again.
  EXPECT_EQ(user_client::ServiceClose(connection), user_client::kSuccess);
  EXPECT_NE(user_client::ServiceClose(connection), user_client::kSuccess);
  EXPECT_NE(user_client::CloseCall(connection), user_client::kSuccess);
}

// A command sent before any handshake is answered with kReturnNotOpen; an all-zero handshake is
// then refused, yet the close call and the service close still succeed on that connection.
TEST_F(UserClientTest, ACommandBeforeTheHandshakeIsRefusedByTheDrive) {
  host.AddDrive();
  user_client::Connection connection = user_client::kNoConnection;
  ASSERT_EQ(user_client::Open(Service(), 0, connection), user_client::kSuccess);
  wire::KernelRequest request;
  request.cdbLength = 6;  // TEST UNIT READY
  wire::KernelReply reply;
  std::size_t received = 0;
  EXPECT_EQ(user_client::Command(connection, request, {}, reply, received), wire::kReturnNotOpen);

  std::array<std::uint8_t, wire::kHandshakeSize> nonsense{};
  EXPECT_EQ(user_client::Handshake(connection, nonsense), wire::kReturnRefused);
  EXPECT_EQ(user_client::CloseCall(connection), user_client::kSuccess);
  EXPECT_EQ(user_client::ServiceClose(connection), user_client::kSuccess);
}

// The scripted drive answers every command with 9 bytes while the request asks for 8: Command
// fails and the caller's buffer is left all zeros.
TEST_F(UserClientTest, ReplyDataLargerThanTheBufferIsRefused) {
  host.AddScriptedDrive(ScriptedRecord(), [](const wire::CallFrame& call) {
    if (call.selector != wire::Selector::Command) return wire::AnswerFrame{};
    return CommandAnswer(0, std::vector<std::uint8_t>(9, 0xAA));
  });
  user_client::Connection connection = user_client::kNoConnection;
  ASSERT_EQ(user_client::Open(Service(), 0, connection), user_client::kSuccess);
  wire::KernelRequest request;
  request.cdbLength = 10;
  request.direction = wire::Direction::FromDevice;
  request.bufferLength = 8;
  std::array<std::uint8_t, 8> buffer{};
  wire::KernelReply reply;
  std::size_t received = 0;
  EXPECT_NE(user_client::Command(connection, request, buffer, reply, received), user_client::kSuccess);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{}));

  // A buffer whose size disagrees with the request's length never leaves the host.
  const auto callsBefore = host.Calls().size();
  // A 4-byte buffer against a bufferLength of 8 gets kBadArgument before anything is sent, which
  // the unchanged call count shows.
  std::array<std::uint8_t, 4> small{};
  EXPECT_EQ(user_client::Command(connection, request, small, reply, received), user_client::kBadArgument);
  EXPECT_EQ(host.Calls().size(), callsBefore);
  // Nor does one above the largest transfer a drive makes.
  std::vector<std::uint8_t> huge(wire::kMaxTransferBytes + 512);
  // bufferLength matches huge's size, so only its size, kMaxTransferBytes plus 512, can cause the
  // kBadArgument.
  request.bufferLength = static_cast<std::uint32_t>(huge.size());
  EXPECT_EQ(user_client::Command(connection, request, huge, reply, received), user_client::kBadArgument);
  EXPECT_EQ(host.Calls().size(), callsBefore);
  EXPECT_EQ(user_client::ServiceClose(connection), user_client::kSuccess);
}

}  // namespace
}  // namespace azro::testing
