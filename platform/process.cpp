#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace azro::platform::process {
namespace {

Runner gRunner;

constexpr int kSharedSlot = 3;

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

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// A child that stops reading early must not end us through SIGPIPE: the signal is held back on this
// thread while writing, and one that came is taken away again.
bool WriteWithoutSigpipe(int fd, const std::string& text) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const bool written = WriteAll(fd, text);
  const timespec now{0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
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

  std::vector<char*> argv;
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;

  input.CloseRead();
  output.CloseWrite();
  if (!program.input.empty()) WriteWithoutSigpipe(input.Write(), program.input);
  input.CloseWrite();
  outcome.output = ReadAll(output.Read());

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return outcome;
  }
  outcome.ran = WIFEXITED(status);
  outcome.exitStatus = outcome.ran ? WEXITSTATUS(status) : -1;
  return outcome;
}

Outcome Run(const Program& program) { return gRunner ? gRunner(program) : RunForReal(program); }

void InstallRunner(Runner runner) { gRunner = std::move(runner); }

}  // namespace azro::platform::process
