// The real daemon: it publishes its drive, serves it over the socket and withdraws it on SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drive_test_client.h"
#include "registry_record.h"
#include "temp_dir.h"

extern char** environ;

namespace azro::emulator {
namespace {

using namespace testing;

// Runs the daemon with its stdout on a pipe; kills it if the test ends early. A quiet daemon's complaints
// (expected ones) go to /dev/null.
class DaemonProcess {
 public:
  DaemonProcess(std::vector<std::string> args, const std::string& registry, bool quiet = false) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), AZRO_DRIVE_EMULATOR_PATH);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"AZRO_DRIVE_REGISTRY=" + registry};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).rfind("AZRO_DRIVE_REGISTRY=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&mPid, AZRO_DRIVE_EMULATOR_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    mStdout = pipeFds[0];
  }
  ~DaemonProcess() {
    if (mPid > 0) {
      ::kill(mPid, SIGKILL);
      ::waitpid(mPid, nullptr, 0);
    }
    if (mStdout >= 0) ::close(mStdout);
  }

  // Everything the daemon printed until its first line ends, waiting at most 10 seconds.
  std::string FirstLine() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd watched{mStdout, POLLIN, 0};
      if (::poll(&watched, 1, 100) <= 0) continue;
      char chunk[256];
      ssize_t n = ::read(mStdout, chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

  // Sends SIGTERM and returns the exit status, or -1.
  int Terminate() {
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t mPid = -1;
  int mStdout = -1;
};

// A connected socket that gives up reading after 5 seconds, so a silent daemon fails the test instead of hanging it.
int ConnectTo(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

wire::AnswerFrame CallOver(int fd, const wire::CallFrame& call) {
  wire::AnswerFrame answer{-1, {}};
  if (!wire::WriteCall(fd, call) || !wire::ReadAnswer(fd, answer)) answer.code = -1;
  return answer;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DaemonTest, PublishesServesAndWithdrawsTheDrive) {
  TempDir dir;
  const std::string registry = dir.File("registry");
  DaemonProcess daemon({"--socket-dir", dir.File("sockets"), "--drive", "first", "--state", dir.File("first.state"),
                        "--data-image", dir.File("first.img"), "--data-blocks", "128", "--serial", "SN-0042",
                        "--drive", "second", "--state", dir.File("second.state"), "--data-image",
                        dir.File("second.img"), "--data-blocks", "64", "--guid", "-5"},
                       registry);
  ASSERT_EQ(daemon.FirstLine(), "ready\n");

  const std::string recordPath = registry + "/first.drive";
  auto record = wire::ParseRecord(ReadFile(recordPath));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->serviceClass, "com_Velmo_ScsiType00");
  EXPECT_EQ(record->socketPath, dir.File("sockets") + "/first.sock");
  EXPECT_EQ(record->usbSerial, "SN-0042");
  EXPECT_EQ(record->media, std::vector<std::string>{"azro0"});
  EXPECT_TRUE(record->dataImagePath.empty());
  EXPECT_EQ(std::filesystem::file_size(dir.File("first.img")), 128u * 512);
  EXPECT_EQ(std::filesystem::status(dir.File("sockets")).permissions(), std::filesystem::perms::owner_all);

  auto second = wire::ParseRecord(ReadFile(registry + "/second.drive"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->usbSerial, "AZ0000000002");
  EXPECT_EQ(second->guid, -5);
  EXPECT_EQ(second->media, std::vector<std::string>{"azro2"});
  EXPECT_EQ(second->socketPath, dir.File("sockets") + "/second.sock");

  int fd = ConnectTo(record->socketPath);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(CallOver(fd, {wire::Selector::Handshake, GoodHandshake()}).code, wire::kReturnSuccess);

  wire::KernelRequest inquiry;
  inquiry.cdb[0] = 0x12;
  inquiry.cdb[4] = 255;
  inquiry.cdbLength = 6;
  inquiry.direction = wire::Direction::FromDevice;
  inquiry.kernelOption = 2;
  inquiry.bufferLength = 255;
  auto request = wire::EncodeRequest(inquiry);
  auto answer = CallOver(fd, {wire::Selector::Command, {request.begin(), request.end()}});
  ASSERT_EQ(answer.code, wire::kReturnSuccess);
  ASSERT_GE(answer.payload.size(), wire::kKernelReplySize + 32);
  EXPECT_EQ(answer.payload[0], 0x00);  // GOOD
  const std::string data(answer.payload.begin() + wire::kKernelReplySize, answer.payload.end());
  EXPECT_EQ(data.substr(8, 24), "Velmo   AZRO crypt drive");
  EXPECT_EQ(CallOver(fd, {wire::Selector::Close, {}}).code, wire::kReturnSuccess);

  // A frame with an unknown selector is answered as a bad argument and ends the connection.
  EXPECT_EQ(CallOver(fd, {static_cast<wire::Selector>(7), {}}).code, wire::kReturnBadArgument);
  EXPECT_EQ(CallOver(fd, {wire::Selector::Close, {}}).code, -1);
  ::close(fd);

  EXPECT_EQ(daemon.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(recordPath));
  EXPECT_FALSE(std::filesystem::exists(registry + "/second.drive"));
  EXPECT_FALSE(std::filesystem::exists(record->socketPath));
  EXPECT_FALSE(std::filesystem::exists(dir.File("sockets")));
}

TEST(DaemonTest, RefusesToStartWithoutARegistry) {
  TempDir dir;
  DaemonProcess daemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i"), "--serial", "1"},
                       "", true);
  EXPECT_EQ(daemon.FirstLine(), "");
  EXPECT_EQ(daemon.Terminate(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("i")));
}

TEST(DaemonTest, RefusesBadCommandLines) {
  TempDir dir;
  const std::vector<std::string> drive = {"--state", dir.File("s"), "--data-image", dir.File("i"), "--serial", "1"};
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
    head.insert(head.end(), drive.begin(), drive.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  std::string thirtyThreeStatuses = "0";
  for (int i = 0; i < 32; ++i) thirtyThreeStatuses += ",0";
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"no drive", {}},
      {"drive name with a slash", with({"--drive", "../d"})},
      {"same drive twice", with({"--drive", "d"}, with({"--drive", "d"}))},
      {"drive option before --drive", with({"--serial", "2", "--drive", "d"})},
      {"unknown fault", with({"--drive", "d"}, {"--fault", "on-fire"})},
      {"guid not a number", with({"--drive", "d"}, {"--guid", "12ab"})},
      {"serial with a line feed", with({"--drive", "d"}, {"--serial", "1\nmedia=x"})},
      {"missing state", {"--drive", "d", "--data-image", dir.File("i"), "--serial", "1"}},
      {"missing data image", {"--drive", "d", "--state", dir.File("s")}},
      {"unknown option", with({"--drive", "d"}, {"--colour", "red"})},
      {"unknown swipe script", with({"--drive", "d"}, {"--swipe-script", "sideways"})},
      {"negative swipe pace", with({"--drive", "d"}, {"--swipe-pace-ms", "-1"})},
      {"swipe pace past ten minutes", with({"--drive", "d"}, {"--swipe-pace-ms", "600001"})},
      {"swipe pace with a unit", with({"--drive", "d"}, {"--swipe-pace-ms", "15ms"})},
      {"empty swipe pace", with({"--drive", "d"}, {"--swipe-pace-ms", ""})},
      {"empty pass-phrase file name", with({"--drive", "d"}, {"--pass-phrase-file", ""})},
      {"empty swipe statuses", with({"--drive", "d"}, {"--swipe-statuses", ""})},
      {"swipe status not a number", with({"--drive", "d"}, {"--swipe-statuses", "28,x,0"})},
      {"negative swipe status", with({"--drive", "d"}, {"--swipe-statuses", "-1,0"})},
      {"swipe status past 33", with({"--drive", "d"}, {"--swipe-statuses", "28,34,0"})},
      {"empty swipe status between commas", with({"--drive", "d"}, {"--swipe-statuses", "28,,0"})},
      {"swipe statuses ending in a comma", with({"--drive", "d"}, {"--swipe-statuses", "33,32,0,"})},
      {"swipe statuses with a blank", with({"--drive", "d"}, {"--swipe-statuses", "28, 0"})},
      {"swipe statuses ending in a retry code", with({"--drive", "d"}, {"--swipe-statuses", "33,32,28"})},
      {"more than 32 swipe statuses", with({"--drive", "d"}, {"--swipe-statuses", thirtyThreeStatuses})},
  };
  for (const auto& [name, args] : cases) {
    DaemonProcess daemon(args, dir.File("registry"), true);
    EXPECT_EQ(daemon.FirstLine(), "") << name;
    EXPECT_EQ(daemon.Terminate(), 2) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("registry")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("i")));
}

TEST(DaemonTest, RefusesAPassPhraseFileItCannotUse) {
  TempDir dir;
  const struct {
    const char* name;
    std::optional<std::string> content;  // none: no such file
  } cases[] = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"only a line feed", "\n"},
      {"longer than one message", std::string(393, 'p')},
  };
  for (const auto& [name, content] : cases) {
    const std::string file = dir.File("pass-phrase");
    std::filesystem::remove(file);
    if (content) std::ofstream(file, std::ios::binary) << *content;
    DaemonProcess daemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i"),
                          "--pass-phrase-file", file},
                         dir.File("registry"), true);
    EXPECT_EQ(daemon.FirstLine(), "") << name;
    EXPECT_EQ(daemon.Terminate(), 1) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.File("s"))) << name;
  }
}

}  // namespace
}  // namespace azro::emulator
