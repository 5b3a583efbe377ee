#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/child_end.h"

extern char** environ;

namespace azro::platform::process {
namespace {

Runner gRunner;

constexpr int kSharedSlot = 3;

using Moment = std::chrono::steady_clock::time_point;

// How long a program that passed its limit has to end after SIGTERM, and again after SIGKILL.
constexpr std::chrono::milliseconds kGrace{500};

class Pipe {
 public:
  Pipe() {
    if (::pipe2(mEnds, O_CLOEXEC) != 0) mEnds[0] = mEnds[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Valid() const { return mEnds[0] >= 0; }
  int Read() const { return mEnds[0]; }
  int Write() const { return mEnds[1]; }
  void CloseRead() { Close(mEnds[0]); }
  void CloseWrite() { Close(mEnds[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int mEnds[2];
};

// A child that stops reading early must not end us through SIGPIPE: the signal is held back on this
// thread while writing, and one that came is taken away again.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(fd, data, size);
  const int error = errno;
  const timespec now{0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

// The status of an ended child, which is then gone; none when it cannot be had.
std::optional<int> Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

// Takes what the child wrote; at the end of the output its pipe is closed.
void TakeOutput(Pipe& output, std::string& gathered) {
  char buffer[4096];
  const ssize_t got = ::read(output.Read(), buffer, sizeof buffer);
  if (got > 0)
    gathered.append(buffer, static_cast<std::size_t>(got));
  else if (got == 0 || (errno != EINTR && errno != EAGAIN))
    output.CloseRead();
}

// Writes what the input pipe takes now; once all is written, or the child stopped reading, the pipe
// is closed.
void Feed(Pipe& input, const std::string& text, std::size_t& fed) {
  const ssize_t written = WriteWithoutSigpipe(input.Write(), text.data() + fed, text.size() - fed);
  if (written > 0) fed += static_cast<std::size_t>(written);
  if (fed == text.size() || (written < 0 && errno != EINTR && errno != EAGAIN)) input.CloseWrite();
}

// Feeds the input and gathers the output until the output is closed and the child has ended (true),
// or until the deadline (false). A program that ended while something it started still holds its
// output open has not ended in time either.
bool Exchange(ChildEnd& end, Pipe& input, Pipe& output, const std::string& text, Moment deadline,
              std::string& gathered) {
  std::size_t fed = 0;
  bool ended = false;
  if (text.empty()) input.CloseWrite();
  if (input.Write() >= 0) ::fcntl(input.Write(), F_SETFL, O_NONBLOCK);
  for (;;) {
    if (output.Read() < 0 && ended) return true;
    const Moment now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (!ended) wait = end.PollFor(wait);
    // Closed pipes are skipped, and so is the end once it came.
    pollfd watched[3] = {
        {output.Read(), POLLIN, 0}, {input.Write(), POLLOUT, 0}, {ended ? -1 : end.Descriptor(), POLLIN, 0}};
    const int ready = ::poll(watched, 3, static_cast<int>(wait.count()));
    if (ready < 0) continue;
    if (watched[0].revents != 0) TakeOutput(output, gathered);
    if (watched[1].revents != 0) Feed(input, text, fed);
    if (!ended && (ready == 0 || watched[2].revents != 0)) ended = end.HasEnded();
  }
}

// Ends a program that passed its limit: SIGTERM to its group, SIGKILL to what is left after a grace.
// pkexec, once a password was given, is the installer running as root, which we may not signal, and
// a program stuck in the kernel does not end either: neither is waited for longer, nor reaped.
void End(ChildEnd& end, pid_t child, bool ownProcessGroup) {
  const pid_t target = ownProcessGroup ? -child : child;
  ::kill(target, SIGTERM);
  end.EndsWithin(kGrace);
  ::kill(target, SIGKILL);
  if (end.EndsWithin(kGrace)) Reap(child);
}

bool IsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : std::string();
  std::string folders;
  if (const char* path = std::getenv("PATH")) folders = path;
  folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (folder.empty() || folder.front() != '/') continue;  // a relative PATH entry depends on where we are
    const std::string candidate = folder + "/" + name;
    if (IsExecutable(candidate)) return candidate;
  }
  return {};
}

Outcome RunForReal(const Program& program) {
  Outcome outcome;
  if (program.arguments.empty()) return outcome;
  const std::string path = FindProgram(program.arguments.front());
  if (path.empty()) {
    outcome.output = program.arguments.front() + ": not found";
    return outcome;
  }
  Pipe input, output;
  if (!input.Valid() || !output.Valid()) return outcome;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.Read(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.Write(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.Write(), STDERR_FILENO);
  if (program.sharedDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, program.sharedDescriptor, kSharedSlot);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (program.ownProcessGroup) {
    // Group id 0: the child's own id.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }

  std::vector<char*> argv;
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const Moment deadline = std::chrono::steady_clock::now() + program.timeLimit;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;

  ChildEnd end(child);
  input.CloseRead();
  output.CloseWrite();
  if (!Exchange(end, input, output, program.input, deadline, outcome.output)) {
    End(end, child, program.ownProcessGroup);
    outcome.timedOut = true;
    if (!outcome.output.empty() && outcome.output.back() != '\n') outcome.output += '\n';
    outcome.output += program.arguments.front() + ": still running after its time limit of " +
                      std::to_string(program.timeLimit.count()) + " ms, ended";
    return outcome;
  }
  const std::optional<int> status = Reap(child);
  if (!status) return outcome;
  outcome.ran = WIFEXITED(*status);
  outcome.exitStatus = outcome.ran ? WEXITSTATUS(*status) : -1;
  return outcome;
}

Outcome Run(const Program& program) { return gRunner ? gRunner(program) : RunForReal(program); }

void InstallRunner(Runner runner) { gRunner = std::move(runner); }

}  // namespace azro::platform::process
