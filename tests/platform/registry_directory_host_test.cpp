// The default drive host: record files in the registry directory and a Unix socket per drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/drive_host.h"
#include "platform/registry_directory_host.h"
#include "temp_directory.h"

namespace azro::platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory to hold record files and sockets, and at most one
// listening socket, which TearDown closes.
class RegistryDirectoryTest : public ::testing::Test {
 protected:
  // Every test writes into this directory, so a test stops here if it could not be made.
  void SetUp() override { ASSERT_FALSE(mTemporary.Path().empty()); }
  void TearDown() override {
    // A value of -1 means Listen never ran in this test, so there is nothing to close.
    if (mListener >= 0) ::close(mListener);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    // Any earlier file of that name is replaced. The unnamed stream flushes and closes at the end
    // of the statement, so the file is complete before the next line reads it.
    std::ofstream(mDirectory / name, std::ios::binary) << text;
  }

  // Tests vary only the serial and the socket path. Every record carries the same service class
  // and a single medium.
  static wire::RegistryRecord Record(const std::string& serial, const std::string& socketPath) {
    wire::RegistryRecord record;
    record.serviceClass = "com_Velmo_ScsiType00";
    record.socketPath = socketPath;
    record.usbSerial = serial;
    record.media = {"azro0"};
    return record;
  }

  // A listening Unix socket in the directory; connections wait in its backlog.
  std::string Listen(const std::string& name) {
    const std::string path = (mDirectory / name).string();
    mListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed first, and at most sizeof - 1 bytes are copied, so sun_path always
    // keeps a terminating NUL. A longer path is cut short.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // These are EXPECT rather than ASSERT because gtest's ASSERT may only be used in functions
    // that return void.
    EXPECT_EQ(::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 4, a client's connect completes before the drive thread calls accept, so
    // Connect can succeed with no peer yet serving it.
    EXPECT_EQ(::listen(mListener, 4), 0);
    return path;
  }

  testing::TempDirectory mTemporary;
  // This member is declared after mTemporary, so it is initialised from a directory that already
  // exists.
  fs::path mDirectory{mTemporary.Path()};
  int mListener = -1;
};

TEST_F(RegistryDirectoryTest, ReadsValidRecordsInNameOrderAndSkipsEverythingElse) {
  WriteFile("b.drive", wire::FormatRecord(Record("SECOND", "/tmp/b")));
  WriteFile("a.drive", wire::FormatRecord(Record("FIRST", "/tmp/a")));
  WriteFile("c.drive.tmpX1b2c3", wire::FormatRecord(Record("BEING-WRITTEN", "/tmp/c")));
  WriteFile(".hidden.drive", wire::FormatRecord(Record("HIDDEN", "/tmp/d")));
  WriteFile("notes.txt", wire::FormatRecord(Record("OTHER-FILE", "/tmp/e")));
  WriteFile("garbage.drive", "this is not a record\n");
  WriteFile("truncated.drive", "service-class=com_Velmo_ScsiType00");
  fs::create_directory(mDirectory / "subdirectory.drive");

  // Only a.drive and b.drive survive. Their order follows the file names, not the order they were
  // written. Files with a suffix after .drive, names starting with a dot, other extensions,
  // unparsable or truncated contents, and a directory named like a record are all skipped.
  auto records = RegistryDirectoryHost::ReadDirectory(mDirectory.string());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].usbSerial, "FIRST");
  EXPECT_EQ(records[1].usbSerial, "SECOND");
}

TEST_F(RegistryDirectoryTest, AMissingDirectoryOrAnUnsetVariableHasNoDrives) {
  EXPECT_TRUE(RegistryDirectoryHost::ReadDirectory((mDirectory / "missing").string()).empty());
  // The variable is saved here and restored at the end, so later tests see the environment as it
  // was.
  const char* saved = std::getenv("AZRO_DRIVE_REGISTRY");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::unsetenv("AZRO_DRIVE_REGISTRY");
  EXPECT_TRUE(RegistryDirectoryHost().PublishedDrives().empty());
  WriteFile("env.drive", wire::FormatRecord(Record("FROM-ENV", "/tmp/a")));
  ::setenv("AZRO_DRIVE_REGISTRY", mDirectory.c_str(), 1);
  auto records = RegistryDirectoryHost().PublishedDrives();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].usbSerial, "FROM-ENV");
  if (saved != nullptr) {
    ::setenv("AZRO_DRIVE_REGISTRY", savedValue.c_str(), 1);
  } else {
    ::unsetenv("AZRO_DRIVE_REGISTRY");
  }
}

TEST_F(RegistryDirectoryTest, ConnectsOnlyToASocket) {
  RegistryDirectoryHost directoryHost;
  WriteFile("plain-file", "x");
  EXPECT_EQ(directoryHost.Connect(Record("S", (mDirectory / "plain-file").string())), nullptr);
  EXPECT_EQ(directoryHost.Connect(Record("S", (mDirectory / "missing").string())), nullptr);
  // A 200-character path does not fit in Linux's 108-byte sun_path. Connect refuses it, just as it
  // refuses a plain file, a missing path and an empty path.
  EXPECT_EQ(directoryHost.Connect(Record("S", std::string(200, 'x'))), nullptr);
  EXPECT_EQ(directoryHost.Connect(Record("S", "")), nullptr);
  EXPECT_NE(directoryHost.Connect(Record("S", Listen("drive.sock"))), nullptr);
}

// A clock that stands still until the test's drive moves it on.
class SteppedClock final : public azro::platform::Clock {
 public:
  // The clock is installed for exactly as long as this object lives, and the destructor uninstalls
  // it.
  SteppedClock() { azro::platform::InstallClock(this); }
  ~SteppedClock() override { azro::platform::InstallClock(nullptr); }
  std::uint32_t Milliseconds() override { return mNow.load(); }
  // Sleep advances the counter instead of blocking, so host time moves only when something calls
  // Sleep. Here that is the drive thread, 10 s per byte. The counter is atomic because that thread
  // writes it while the host's thread reads it.
  void Sleep(std::uint32_t milliseconds) override { mNow += milliseconds; }

 private:
  std::atomic<std::uint32_t> mNow{1000};
};

// Waits until the peer has read everything sent on fd, or has gone; false after 10 seconds.
bool AwaitTaken(int fd) {
  // There are at most 10000 polls, 1 ms apart, so about 10 seconds.
  for (int i = 0; i < 10000; ++i) {
    int unread = 0;
    pollfd gone{fd, POLLRDHUP, 0};
    // SIOCOUTQ reports the bytes still queued for the peer, so 0 means everything was read. A
    // failed ioctl, or POLLRDHUP showing the peer has hung up, also ends the wait with true.
    if (::ioctl(fd, SIOCOUTQ, &unread) != 0 || unread == 0 || ::poll(&gone, 1, 0) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(RegistryDirectoryTest, ADriveThatAnswersSlowlyFailsTheCallAtItsDeadline) {
  SteppedClock clock;
  RegistryDirectoryHost directoryHost;
  auto link = directoryHost.Connect(Record("S", Listen("drive.sock")));
  ASSERT_NE(link, nullptr);
  int sent = 0;
  // The drive takes the call, then sends its answer one byte every 10 seconds of the host's clock.
  std::thread drive([&] {
    const int fd = ::accept(mListener, nullptr, nullptr);
    // The call is an 8-byte frame header plus the handshake payload. MSG_WAITALL waits for all of
    // it before answering.
    std::vector<std::uint8_t> call(8 + wire::kHandshakeSize);
    ASSERT_EQ(::recv(fd, call.data(), call.size(), MSG_WAITALL), ssize_t(call.size()));
    const std::uint8_t answer[8] = {};
    for (std::uint8_t byte : answer) {
      // MSG_NOSIGNAL makes sending to a closed peer fail with an error instead of raising SIGPIPE,
      // which ends the loop.
      if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) break;
      ++sent;
      // The clock moves only after the host has read each byte. Starting at 1000 ms, bytes arrive
      // at host times 1000, 11000, 21000 and 31000, so the 30-second deadline has passed by the
      // fourth byte.
      if (!AwaitTaken(fd)) break;
      clock.Sleep(10000);
    }
    ::close(fd);
  });
  wire::AnswerFrame answer;
  EXPECT_FALSE(link->Call({wire::Selector::Handshake, std::vector<std::uint8_t>(wire::kHandshakeSize, 0)}, answer));
  // Closing the host side lets a blocked send or AwaitTaken in the drive thread return, so join
  // cannot hang.
  link.reset();
  drive.join();
  EXPECT_LE(sent, 4);  // 30 seconds for the whole call
}

TEST_F(RegistryDirectoryTest, AnAnswerLargerThanTheCallCanGetEndsTheCall) {
  RegistryDirectoryHost directoryHost;
  auto link = directoryHost.Connect(Record("S", Listen("drive.sock")));
  ASSERT_NE(link, nullptr);
  std::thread drive([&] {
    const int fd = ::accept(mListener, nullptr, nullptr);
    // Only 8 bytes are read because a Close call is a header with no payload.
    std::vector<std::uint8_t> call(8);
    ::recv(fd, call.data(), call.size(), MSG_WAITALL);
    const std::uint8_t answer[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0xEE};  // a close answered with one byte
    ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
    ::close(fd);
  });
  wire::AnswerFrame answer;
  // The call fails because the answer carries one payload byte where a Close answer has room for
  // none.
  EXPECT_FALSE(link->Call({wire::Selector::Close, {}}, answer));
  drive.join();
}

TEST(DriveHostTest, InstalledHostIsUsedUntilRemoved) {
  class EmptyHost final : public DriveHost {
   public:
    std::vector<wire::RegistryRecord> PublishedDrives() override { return {}; }
    std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord&) override { return nullptr; }
  } empty;
  // This is the host in use before the test, normally the default one.
  DriveHost& original = CurrentDriveHost();
  InstallDriveHost(&empty);
  EXPECT_EQ(&CurrentDriveHost(), &empty);
  // Installing nullptr brings back that earlier host rather than leaving no host at all.
  InstallDriveHost(nullptr);
  EXPECT_EQ(&CurrentDriveHost(), &original);
}

}  // namespace
}  // namespace azro::platform
