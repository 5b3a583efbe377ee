// The real daemon: it publishes its drive, serves it over the socket and withdraws it on SIGTERM.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "emulator/daemon/connection_threads.h"
#include "daemon_process.h"
#include "drive_test_client.h"
#include "wire/registry_record.h"
#include "wire/user_client_wire.h"
#include "temp_directory.h"

namespace azro::emulator {
namespace {

using namespace testing;
using azro::testing::DaemonProcess;
using azro::testing::ReadFile;
using azro::testing::TempDirectory;
using azro::testing::WriteFile;

// Runs the daemon with the given registry directory in its environment.
DaemonProcess StartDaemon(const std::vector<std::string>& args, const std::string& registry,
                          DaemonProcess::Errors errors = DaemonProcess::Errors::Shown) {
  // The registry reaches the daemon only through AZRO_DRIVE_REGISTRY in its environment, so an
  // empty registry string still sets the variable, to an empty value.
  return DaemonProcess(AZRO_DRIVE_EMULATOR_PATH, args, {"AZRO_DRIVE_REGISTRY=" + registry}, errors);
}

// A connected socket that gives up reading after 5 seconds, so a silent daemon fails the test instead of hanging it.
int ConnectTo(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The receive timeout bounds every recv on this socket, including the MSG_WAITALL reads in
  // ReadAnswer, which then come back short and make the call fail.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path was zeroed and at most its size minus one bytes are copied, so the path always ends
  // in a zero byte; a longer path would be cut.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Connecting fails when nothing is bound at the path; callers check for -1.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The host's side of a call, plainly: the frame in one send, the answer read as announced (at most maxPayload).
bool SendCall(int fd, const wire::CallFrame& call) {
  // The header carries the selector and the payload length; header and payload are joined so one
  // send puts the whole frame out.
  const auto header = wire::EncodeFrameHeader(
      {static_cast<std::uint32_t>(call.selector), static_cast<std::uint32_t>(call.payload.size())});
  std::vector<std::uint8_t> frame(header.begin(), header.end());
  frame.insert(frame.end(), call.payload.begin(), call.payload.end());
  // MSG_NOSIGNAL turns a peer that already closed into a failed send rather than a SIGPIPE that
  // would end the test process; a partial send also counts as failure.
  return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
}

bool ReadAnswer(int fd, wire::AnswerFrame& answer, std::size_t maxPayload) {
  std::array<std::uint8_t, wire::kFrameHeaderSize> header{};
  // MSG_WAITALL waits for every header byte; a close or the 5-second timeout yields fewer, and the
  // read fails.
  if (::recv(fd, header.data(), header.size(), MSG_WAITALL) != ssize_t(header.size())) return false;
  const wire::FrameHeader decoded = wire::DecodeFrameHeader(header);
  // The length is checked before the resize, so a header announcing more than the call can carry
  // fails the read instead of allocating that much.
  if (decoded.length > maxPayload) return false;
  // The head field of an answer header holds the return code, read back as signed.
  answer.code = static_cast<std::int32_t>(decoded.head);
  answer.payload.resize(decoded.length);
  // An empty payload needs no second read; otherwise every announced byte must arrive.
  return decoded.length == 0 ||
         ::recv(fd, answer.payload.data(), decoded.length, MSG_WAITALL) == ssize_t(decoded.length);
}

wire::AnswerFrame CallOver(int fd, const wire::CallFrame& call) {
  // -1 marks a transport failure: a failed send, a short read, or an answer payload longer than
  // MaxAnswerPayload allows for this call.
  wire::AnswerFrame answer{-1, {}};
  if (!SendCall(fd, call) || !ReadAnswer(fd, answer, wire::MaxAnswerPayload(call))) answer.code = -1;
  return answer;
}

TEST(DaemonTest, PublishesServesAndWithdrawsTheDrive) {
  TempDirectory dir;
  const std::string registry = dir.File("registry");
  // Two drives: the first has an explicit serial and 128 blocks; the second gives no serial, so
  // its record shows the one the daemon fills in, and a negative guid, which must be accepted.
  DaemonProcess daemon = StartDaemon({"--socket-dir",  dir.File("sockets"),
                                      "--drive",       "first",
                                      "--state",       dir.File("first.state"),
                                      "--data-image",  dir.File("first.img"),
                                      "--data-blocks", "128",
                                      "--serial",      "SN-0042",
                                      "--drive",       "second",
                                      "--state",       dir.File("second.state"),
                                      "--data-image",  dir.File("second.img"),
                                      "--data-blocks", "64",
                                      "--guid",        "-5"},
                                     registry);
  // The tests wait for the ready line before looking at the registry or connecting to a socket.
  ASSERT_EQ(daemon.FirstLine(), "ready\n");

  // Each drive's record is named after its --drive name with a .drive suffix, inside the registry
  // directory.
  const std::string recordPath = registry + "/first.drive";
  auto record = wire::ParseRecord(ReadFile(recordPath));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->serviceClass, "com_Velmo_ScsiType00");
  EXPECT_EQ(record->socketPath, dir.File("sockets") + "/first.sock");
  EXPECT_EQ(record->usbSerial, "SN-0042");
  EXPECT_EQ(record->media, std::vector<std::string>{"azro0"});
  // The record does not carry the data image path, although one was given.
  EXPECT_TRUE(record->dataImagePath.empty());
  // The image is created at --data-blocks sectors of 512 bytes: 128 × 512 = 65536 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir.File("first.img")), 128u * 512);
  // The socket directory is open to its owner only, mode 0700.
  EXPECT_EQ(std::filesystem::status(dir.File("sockets")).permissions(), std::filesystem::perms::owner_all);

  auto second = wire::ParseRecord(ReadFile(registry + "/second.drive"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->usbSerial, "AZ0000000002");
  EXPECT_EQ(second->guid, -5);
  EXPECT_EQ(second->media, std::vector<std::string>{"azro2"});
  EXPECT_EQ(second->socketPath, dir.File("sockets") + "/second.sock");

  int fd = ConnectTo(record->socketPath);
  ASSERT_GE(fd, 0);
  // The handshake must come first; before it, commands answer as not open.
  EXPECT_EQ(CallOver(fd, {wire::Selector::Handshake, GoodHandshake()}).code, wire::kReturnSuccess);

  wire::KernelRequest inquiry;
  // An INQUIRY CDB: opcode 0x12 with a 255-byte allocation length in byte 4; bufferLength matches
  // it and the data flows from the device.
  inquiry.cdb[0] = 0x12;
  inquiry.cdb[4] = 255;
  inquiry.cdbLength = 6;
  inquiry.direction = wire::Direction::FromDevice;
  inquiry.kernelOption = 2;
  inquiry.bufferLength = 255;
  auto request = wire::EncodeRequest(inquiry);
  auto answer = CallOver(fd, {wire::Selector::Command, {request.begin(), request.end()}});
  ASSERT_EQ(answer.code, wire::kReturnSuccess);
  // The kernel reply comes first, then the inquiry data, which must reach at least byte 31 for the
  // check below.
  ASSERT_GE(answer.payload.size(), wire::kKernelReplySize + 32);
  EXPECT_EQ(answer.payload[0], 0x00);  // GOOD
  const std::string data(answer.payload.begin() + wire::kKernelReplySize, answer.payload.end());
  // Bytes 8 to 31 of standard INQUIRY data are the 8-byte vendor and 16-byte product fields,
  // compared here as one 24-character string.
  EXPECT_EQ(data.substr(8, 24), "Velmo   AZRO crypt drive");
  // A close call answers success but leaves the socket connected; the daemon still reads the next
  // frame.
  EXPECT_EQ(CallOver(fd, {wire::Selector::Close, {}}).code, wire::kReturnSuccess);

  // A frame with an unknown selector is answered as a bad argument and ends the connection.
  EXPECT_EQ(CallOver(fd, {static_cast<wire::Selector>(7), {}}).code, wire::kReturnBadArgument);
  // The daemon ended the connection after the unknown selector, so this call fails in transport
  // and CallOver reports -1.
  EXPECT_EQ(CallOver(fd, {wire::Selector::Close, {}}).code, -1);
  ::close(fd);

  // Stopping the daemon must end it with status 0, having removed both records, the socket and the
  // socket directory.
  EXPECT_EQ(daemon.Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(recordPath));
  EXPECT_FALSE(std::filesystem::exists(registry + "/second.drive"));
  EXPECT_FALSE(std::filesystem::exists(record->socketPath));
  EXPECT_FALSE(std::filesystem::exists(dir.File("sockets")));
}

// A daemon serving one drive, and the drive's socket.
struct ServingDaemon {
  // Members are initialised in declaration order: dir must come before daemon, whose arguments use
  // dir's paths; socket is where drive d is served under the socket directory.
  TempDirectory dir;
  DaemonProcess daemon = StartDaemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i"),
                                      "--socket-dir", dir.File("sockets"), "--data-blocks", "64"},
                                     dir.File("registry"));
  std::string socket = dir.File("sockets") + "/d.sock";
};

TEST(DaemonTest, AFrameLongerThanItsCallCanCarryIsRefusedBeforeItsBytesCome) {
  ServingDaemon served;
  ASSERT_EQ(served.daemon.FirstLine(), "ready\n");
  const int fd = ConnectTo(served.socket);
  ASSERT_GE(fd, 0);
  // A command announcing 64 MiB, none of which follows.
  const std::uint8_t header[8] = {0x02, 0, 0, 0, 0, 0, 0, 0x04};
  // These 8 bytes are the whole frame; no payload follows, so the daemon must answer from the
  // header alone.
  ASSERT_EQ(::send(fd, header, sizeof header, MSG_NOSIGNAL), 8);
  wire::AnswerFrame answer;
  // A maxPayload of 0 also requires the refusal to carry no payload.
  ASSERT_TRUE(ReadAnswer(fd, answer, 0));
  EXPECT_EQ(answer.code, wire::kReturnBadArgument);
  ::close(fd);
}

TEST(DaemonTest, ConnectionsBeyondTheLimitWaitUntilOneEnds) {
  ServingDaemon served;
  ASSERT_EQ(served.daemon.FirstLine(), "ready\n");
  std::vector<int> silent;
  // Opens as many connections as a default ConnectionLimits value allows and holds them all open.
  for (std::size_t i = 0; i < ConnectionLimits{}.maxConnections; ++i) {
    silent.push_back(ConnectTo(served.socket));
    ASSERT_GE(silent.back(), 0);
  }
  // Each silent one is served: a close call on it is answered.
  for (int fd : silent) ASSERT_EQ(CallOver(fd, {wire::Selector::Close, {}}).code, wire::kReturnSuccess);
  // The connect itself succeeds; what the limit holds back is the answer.
  const int waiting = ConnectTo(served.socket);
  ASSERT_GE(waiting, 0);
  ASSERT_TRUE(SendCall(waiting, {wire::Selector::Close, {}}));
  pollfd answered{waiting, POLLIN, 0};
  // 300 ms with nothing readable shows the extra connection gets no answer while the limit is
  // full.
  EXPECT_EQ(::poll(&answered, 1, 300), 0) << "served beyond the limit";
  ::close(silent.back());
  silent.pop_back();
  wire::AnswerFrame answer;
  ASSERT_TRUE(ReadAnswer(waiting, answer, 0));  // within the 5 seconds ConnectTo allows
  EXPECT_EQ(answer.code, wire::kReturnSuccess);
  ::close(waiting);
  for (int fd : silent) ::close(fd);
}

// The daemon holds the drive's keys and pass phrase: the system writes no core dump of it.
TEST(DaemonTest, KeepsItsMemoryOutOfCoreDumps) {
  TempDirectory dir;
  DaemonProcess daemon =
      StartDaemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i")}, dir.File("registry"));
  ASSERT_EQ(daemon.FirstLine(), "ready\n");
  // The daemon's /proc directory gives both its resource limits and the owner of its files.
  const std::string process = "/proc/" + std::to_string(daemon.Pid());

  std::istringstream limits(ReadFile(process + "/limits"));
  std::string line;
  // Skips lines up to the core-size line; the condition does all the work, so the body is empty.
  while (std::getline(limits, line) && !line.starts_with("Max core file size")) {
  }
  // After the label come the soft and the hard limit, read as the first two words; both must be 0
  // so no core file can be written.
  std::istringstream sizes(line.substr(std::string_view("Max core file size").size()));
  std::string soft, hard;
  sizes >> soft >> hard;
  EXPECT_EQ(soft, "0") << line;
  EXPECT_EQ(hard, "0") << line;
  // The system gives the files of a process that may not be dumped to root; as root that says nothing.
  struct stat info {};
  ASSERT_EQ(::stat((process + "/environ").c_str(), &info), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(info.st_uid, 0u);
  }
}

TEST(DaemonTest, RefusesToStartWithoutARegistry) {
  TempDirectory dir;
  DaemonProcess daemon =
      StartDaemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i"), "--serial", "1"}, "",
                  DaemonProcess::Errors::Discarded);
  // With an empty registry there is no ready line, the exit status is 2 and no data image is
  // created, so the refusal comes before that file is made.
  EXPECT_EQ(daemon.FirstLine(), "");
  EXPECT_EQ(daemon.Stop(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("i")));
}

TEST(DaemonTest, RefusesBadCommandLines) {
  TempDirectory dir;
  // The options every drive needs, placed after the head and before the tail of each case.
  const std::vector<std::string> drive = {"--state", dir.File("s"), "--data-image", dir.File("i"), "--serial", "1"};
  // with(head, tail) builds head, then the drive options, then tail; nesting it, as in the
  // same-drive case, repeats a full drive description.
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
    head.insert(head.end(), drive.begin(), drive.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  std::string thirtyThreeStatuses = "0";
  // "0" and 32 more ",0" make 33 statuses, one past the 32 the case name allows.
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
    // Each case must be refused with status 2 before any ready line.
    DaemonProcess daemon = StartDaemon(args, dir.File("registry"), DaemonProcess::Errors::Discarded);
    EXPECT_EQ(daemon.FirstLine(), "") << name;
    EXPECT_EQ(daemon.Stop(), 2) << name;
  }
  // No refused case may have created the registry directory or the data image.
  EXPECT_FALSE(std::filesystem::exists(dir.File("registry")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("i")));
}

TEST(DaemonTest, ADamagedStateFileStopsItWithStatus1AndIsLeftAsItWas) {
  TempDirectory dir;
  const std::string damaged = "azro-drive-state 2\nsecure.mode 01\n";  // cut before its end line
  WriteFile(dir.File("s"), damaged);
  DaemonProcess daemon = StartDaemon({"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i")},
                                     dir.File("registry"), DaemonProcess::Errors::Discarded);
  EXPECT_EQ(daemon.FirstLine(), "");
  // A damaged state file ends the daemon with status 1, unlike the status 2 of a bad command line,
  // and the file must be neither rewritten nor removed.
  EXPECT_EQ(daemon.Stop(), 1);
  EXPECT_EQ(ReadFile(dir.File("s")), damaged);
}

TEST(DaemonTest, RefusesAPassPhraseFileItCannotUse) {
  TempDirectory dir;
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
    // The file is removed each round, so the missing-file case starts without it and every other
    // case writes a fresh one.
    std::filesystem::remove(file);
    // Written in binary so the bytes, line feed included, reach the file unchanged.
    if (content) std::ofstream(file, std::ios::binary) << *content;
    DaemonProcess daemon = StartDaemon(
        {"--drive", "d", "--state", dir.File("s"), "--data-image", dir.File("i"), "--pass-phrase-file", file},
        dir.File("registry"), DaemonProcess::Errors::Discarded);
    EXPECT_EQ(daemon.FirstLine(), "") << name;
    // Status 1, and no state file is created, so nothing of the drive's memory is written when the
    // pass phrase is refused.
    EXPECT_EQ(daemon.Stop(), 1) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.File("s"))) << name;
  }
}

}  // namespace
}  // namespace azro::emulator
