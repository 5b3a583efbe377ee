// azro-drive-emulator: serves software drives over Unix-domain sockets and publishes them in the registry
// directory until SIGTERM or SIGINT. Prints "ready" once every drive is published.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "emulator/daemon/connection_threads.h"
#include "emulator/daemon/daemon_options.h"
#include "emulator/drive/drive_firmware.h"
#include "emulator/drive/emulated_drive.h"
#include "emulator/daemon/private_sockets.h"
#include "emulator/daemon/registry_publisher.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "emulator/core/state_store.h"

namespace azro::emulator {
namespace {

// The longest pass phrase a drive takes: one secure message.
constexpr std::size_t kMaxPassPhrase = 392;

// Sets up a drive that still has the factory pass phrase with the one kept in the file, read without its final
// line feed.
void PresetPassPhraseFromFile(const std::string& file, StateStore& state) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> passPhrase((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) throw std::runtime_error("cannot read the pass-phrase file " + file);
  if (!passPhrase.empty() && passPhrase.back() == '\n') passPhrase.pop_back();
  const bool fits = !passPhrase.empty() && passPhrase.size() <= kMaxPassPhrase;
  const bool preset = fits && PresetPassPhrase(state, passPhrase);
  OPENSSL_cleanse(passPhrase.data(), passPhrase.size());
  if (!fits) throw std::runtime_error("the pass phrase in " + file + " must hold 1 to 392 bytes");
  if (!preset) throw std::runtime_error("cannot set up the drive's pass phrase");
}

// The drive's memory as the command line sets it up, and its full firmware, whose fingerprint module takes
// the swipes of the command line.
DriveOptions PrepareDrive(DriveArguments& arguments) {
  DriveOptions options = std::move(arguments.options);
  if (!arguments.passPhraseFile.empty()) {
    options.prepareMemory = [file = arguments.passPhraseFile](StateStore& state) {
      PresetPassPhraseFromFile(file, state);
    };
  }
  options.makeFirmware = [swipe = arguments.swipe](DriveServices& services) {
    auto firmware = std::make_unique<DriveFirmware>(services);
    firmware->Module().Knobs().defaultSwipe = swipe;
    return firmware;
  };
  return options;
}

struct ServedDrive {
  ServedDrive(DriveArguments& arguments, const std::string& socketDir, const std::string& registryDir)
      : drive(PrepareDrive(arguments)),
        socket(socketDir + "/" + arguments.name + ".sock"),
        publisher(registryDir, arguments.name) {
    drive.Faults() = arguments.faults;
  }

  void Publish() {
    wire::RegistryRecord record = drive.Publication();
    record.socketPath = socket.Path();
    publisher.Publish(record);
  }

  // Destroyed in reverse: the record goes first, then the socket, then the drive.
  EmulatedDrive drive;
  ListeningSocket socket;
  RegistryPublisher publisher;
};

void EnsureRegistryDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the registry directory " + path);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error("the registry path " + path + " is not a directory");
  }
  // Hosts trust what the records name; nobody else may add records beside ours.
  if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    throw std::runtime_error("the registry directory " + path + " must be ours and writable by us alone");
  }
}

// The drive's keys and pass phrase live in this process's memory: none of it may end up in a core dump.
void TurnCoreDumpsOff() {
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::prctl(PR_SET_DUMPABLE, 0) != 0) {
    throw std::runtime_error("cannot turn core dumps off");
  }
}

// Signals are taken synchronously from a descriptor, so that no thread is interrupted in the middle of a call.
int BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  int fd = ::signalfd(-1, &signals, SFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot watch for signals");
  return fd;
}

void ServeUntilStopped(int signalFd, std::vector<std::unique_ptr<ServedDrive>>& drives) {
  ConnectionThreads connections;
  std::vector<pollfd> watched = {{signalFd, POLLIN, 0}, {connections.FinishedFd(), POLLIN, 0}};
  constexpr std::size_t kFirstSocket = 2;
  for (auto& served : drives) watched.push_back({served->socket.Fd(), POLLIN, 0});
  for (;;) {
    // While as many connections are served as may be, new ones wait to be accepted until one ends.
    const short accepting = connections.HasRoom() ? POLLIN : 0;
    for (std::size_t i = kFirstSocket; i < watched.size(); ++i) watched[i].events = accepting;
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (watched[0].revents != 0) return;
    bool refused = false;
    for (std::size_t i = kFirstSocket; i < watched.size(); ++i) {
      if ((watched[i].revents & POLLIN) == 0 || !connections.HasRoom()) continue;
      ServedDrive& served = *drives[i - kFirstSocket];
      int fd = served.socket.AcceptSameUser();
      if (fd >= 0) {
        connections.Serve(fd, served.drive);
      } else {
        refused = true;
      }
    }
    // A connection that cannot be taken (out of descriptors, say) stays pending: pause rather than spin on it.
    if (refused) ::poll(nullptr, 0, 100);
  }
}

int Run(int argc, char** argv) {
  TurnCoreDumpsOff();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseDaemonOptions(args, std::getenv("AZRO_DRIVE_REGISTRY"), error);
  if (!options) {
    std::fprintf(stderr, "azro-drive-emulator: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  const int signalFd = BlockStopSignals();
  EnsureRegistryDirectory(options->registryDir);
  SocketDirectory socketDir(options->socketDir);

  std::vector<std::unique_ptr<ServedDrive>> drives;
  for (auto& arguments : options->drives) {
    drives.push_back(std::make_unique<ServedDrive>(arguments, socketDir.Path(), options->registryDir));
  }
  for (auto& served : drives) {
    ServedDrive* raw = served.get();
    raw->drive.SetPublicationListener([raw] {
      try {
        raw->Publish();
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "azro-drive-emulator: %s\n", failure.what());
      }
    });
    raw->Publish();
  }
  std::printf("ready\n");
  std::fflush(stdout);

  ServeUntilStopped(signalFd, drives);
  ::close(signalFd);
  return 0;
}

}  // namespace
}  // namespace azro::emulator

int main(int argc, char** argv) {
  try {
    return azro::emulator::Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "azro-drive-emulator: %s\n", failure.what());
    return 1;
  }
}
