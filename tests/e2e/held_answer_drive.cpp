/*
 * Serves an emulated drive on a Unix socket from a background thread and publishes it in a
 * registry record, so the library reaches it through AZRO_DRIVE_REGISTRY. Impl's constructor
 * listens, writes the record, installs the default drive host and a HoldingClock, and only then
 * starts AcceptConnections, which serves one accepted connection at a time. Every call's selector
 * is recorded under the mutex. When it matches the one set by HoldNext, its answer is computed but
 * withheld or trickled, and the clock starts moving. TakeCalls waits until no connection is being
 * served, then hands over the recorded selectors.
 */
#include "held_answer_drive.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "emulator/daemon/call_stream.h"
#include "emulator/drive/emulated_drive.h"
#include "platform/clock.h"
#include "platform/drive_host.h"
#include "temp_directory.h"
#include "wire/registry_record.h"

namespace azro::testing {
namespace {

// Stands still, except while an answer is held back: then every look moves it on by a step.
class HoldingClock final : public platform::Clock {
 public:
  // While running, each look adds kStepMs and returns the new time: from 1000, a 30000 ms deadline
  // has passed at the sixth look (31000). Otherwise the time is only read.
  std::uint32_t Milliseconds() override { return running ? now += HeldAnswerDrive::kStepMs : now.load(); }
  // Advances the time by the requested amount without any real pause.
  void Sleep(std::uint32_t milliseconds) override { now += milliseconds; }

  // Atomic because the serving thread sets running while the library's thread reads the time.
  std::atomic<std::uint32_t> now{1000};
  std::atomic<bool> running{false};
};

// Whether the peer has read everything sent on the socket.
bool Taken(int fd) {
  int unread = 0;
  // SIOCOUTQ counts bytes still queued on this end. A failing ioctl counts as not taken.
  return ::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread == 0;
}

// The answer as it stands on the socket: its header, then its payload.
std::vector<std::uint8_t> FrameBytes(const wire::AnswerFrame& answer) {
  // The frame is built here so that it can go out one byte at a time: a header with the answer
  // code and the payload length, then the payload.
  const auto header = wire::EncodeFrameHeader(
      {static_cast<std::uint32_t>(answer.code), static_cast<std::uint32_t>(answer.payload.size())});
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), answer.payload.begin(), answer.payload.end());
  return bytes;
}

int ListenOn(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path also needs room for the terminating zero, which address{} already holds, so a path as
  // long as sun_path is refused.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Whichever step fails, an open socket is closed before throwing.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot listen on " + path);
  }
  return fd;
}

emulator::DriveOptions SmallDrive() {
  emulator::DriveOptions options;
  options.dataBlocks = 2048;
  return options;
}

}  // namespace

struct HeldAnswerDrive::Impl {
  // Members are initialised in declaration order, and directory is declared before listener, so
  // the socket file's directory exists when ListenOn runs.
  Impl() : listener(ListenOn(directory.File("drive.sock"))) {
    wire::RegistryRecord record = drive.Publication();
    record.socketPath = directory.File("drive.sock");
    WriteFile(directory.File("held.drive"), wire::FormatRecord(record));
    ::setenv("AZRO_DRIVE_REGISTRY", directory.Path().c_str(), 1);
    platform::InstallDriveHost(nullptr);
    platform::InstallClock(&clock);
    // Started last, once everything the thread touches is in place.
    thread = std::thread([this] { AcceptConnections(); });
  }

  ~Impl() {
    // The accept loop and Serve's budget both check stopping, so join returns within about one
    // poll interval.
    stopping = true;
    thread.join();
    ::close(listener);
    platform::InstallClock(nullptr);
    ::unsetenv("AZRO_DRIVE_REGISTRY");
  }

  // One connection at a time, as the library opens them.
  void AcceptConnections() {
    while (!stopping) {
      pollfd waiting{listener, POLLIN, 0};
      // The 50 ms poll timeout lets the loop notice stopping between connections.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      SetServing(true);
      Serve(fd);
      ::close(fd);
      // The clock stops moving once the holding connection ends, so later Now readings stay fixed.
      clock.running = false;
      SetServing(false);
    }
  }

  // Answers calls until the host closes the socket; once it holds an answer back, answers nothing more.
  void Serve(int fd) {
    auto connection = drive.Connect();
    // Each read or send gets 1000 ms, or none once stopping is set, so a blocked transfer ends at
    // shutdown.
    const emulator::TimeLeft untilStopped = [this] { return stopping ? 0 : 1000; };
    bool holding = false;
    std::vector<std::uint8_t> trickle;
    std::size_t trickled = 0;
    for (;;) {
      pollfd incoming{fd, POLLIN, 0};
      // After the hold, a 1 ms poll finds whether the host sent anything. If not, the next
      // trickled byte goes out only after the previous one has been taken, so each byte reaches
      // the host on its own.
      if (holding && ::poll(&incoming, 1, 1) == 0) {
        if (stopping) return;
        if (trickled < trickle.size() && Taken(fd)) {
          if (::send(fd, &trickle[trickled], 1, MSG_NOSIGNAL) != 1) return;
          ++trickled;
        }
        continue;
      }
      wire::CallFrame call;
      if (emulator::ReadCall(fd, call, untilStopped) != emulator::CallReadStatus::Read) return;
      // Recorded before the holding check, so calls sent after the held one still show up in
      // TakeCalls.
      const std::optional<HeldAnswer> hold = Record(call.selector);
      if (holding) continue;
      // The held answer is still computed, so the drive changes state as for an answered call, and
      // a trickle carries the real frame.
      const wire::AnswerFrame answer = connection->Call(call);
      if (hold) {
        holding = true;
        clock.running = true;
        // A withheld answer leaves trickle empty, so nothing is ever sent for it.
        if (*hold == HeldAnswer::Trickled) trickle = FrameBytes(answer);
        continue;
      }
      if (!emulator::SendAnswer(fd, answer, untilStopped)) return;
    }
  }

  // Notes the call; how its answer is held back, when it is the one to hold.
  std::optional<HeldAnswer> Record(wire::Selector selector) {
    std::lock_guard lock(mutex);
    calls.push_back(selector);
    if (held != selector) return std::nullopt;
    // Cleared so that only the first matching call is held; later connections are answered
    // normally.
    held.reset();
    return how;
  }

  void SetServing(bool now) {
    {
      std::lock_guard lock(mutex);
      serving = now;
    }
    changed.notify_all();
  }

  TempDirectory directory;
  emulator::EmulatedDrive drive{SmallDrive()};
  HoldingClock clock;
  int listener;
  std::atomic<bool> stopping{false};

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<wire::Selector> calls;
  bool serving = false;
  std::optional<wire::Selector> held;
  HeldAnswer how = HeldAnswer::Withheld;

  std::thread thread;
};

HeldAnswerDrive::HeldAnswerDrive() : mImpl(std::make_unique<Impl>()) {}

HeldAnswerDrive::~HeldAnswerDrive() = default;

void HeldAnswerDrive::HoldNext(wire::Selector selector, HeldAnswer how) {
  std::lock_guard lock(mImpl->mutex);
  mImpl->held = selector;
  mImpl->how = how;
}

std::vector<wire::Selector> HeldAnswerDrive::TakeCalls() {
  std::unique_lock lock(mImpl->mutex);
  // Waits at most 10 seconds; on timeout the calls recorded so far are returned anyway.
  mImpl->changed.wait_for(lock, std::chrono::seconds(10), [this] { return !mImpl->serving; });
  // Empties the list, so the next look sees only newer calls.
  return std::exchange(mImpl->calls, {});
}

// Reads the atomic directly rather than through Milliseconds, which would move the clock on while
// it is running.
std::uint32_t HeldAnswerDrive::Now() const { return mImpl->clock.now; }

}  // namespace azro::testing
