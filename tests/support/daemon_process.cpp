/*
 * Runs the daemon as a posix_spawn child with stdout on a close-on-exec pipe. FirstLine reads with
 * a poll loop bounded at ten seconds. Stop sends SIGTERM, waits up to five seconds, then sends
 * SIGKILL. The pid and the pipe's read end are the only state. Stop resets the pid to -1, so the
 * destructor's call after an explicit Stop does nothing before it closes the pipe.
 */
#include "daemon_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace azro::testing {
namespace {

constexpr auto kFirstLineTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// Waits up to the timeout for the child to end; true with its status when it did.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  // Polls waitpid with WNOHANG every 5 ms. A waitpid error, such as a child already reaped,
  // returns false at once.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// This process's environment with the given "NAME=value" entries in place of their inherited ones.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  // Overrides come first, and an inherited entry whose name matches any override is dropped. An
  // override "HOME=/x" matches on "HOME=", so "HOME=/root" is skipped while "HOMEDIR=/y" is kept.
  std::vector<std::string> entries = overrides;
  for (char** inherited = environ; *inherited != nullptr; ++inherited) {
    const std::string_view entry(*inherited);
    bool replaced = false;
    for (const auto& own : overrides) {
      const std::string_view name = std::string_view(own).substr(0, own.find('=') + 1);
      replaced = replaced || entry.starts_with(name);
    }
    if (!replaced) entries.emplace_back(entry);
  }
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  // The pointers borrow the strings' buffers, so the strings must outlive them unchanged. The
  // trailing null ends the argv or envp array.
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

DaemonProcess::DaemonProcess(const std::string& executable, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, Errors errors) {
  int pipeFds[2];
  // If pipe2 fails, both members stay -1, so FirstLine returns empty text and Stop returns -1.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (errors == Errors::Discarded) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> argvStrings{executable};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envStrings = ChildEnvironment(environment);
  const auto argv = Pointers(argvStrings);
  const auto envp = Pointers(envStrings);
  if (::posix_spawn(&mPid, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  mOutput = pipeFds[0];
}

DaemonProcess::~DaemonProcess() {
  Stop();
  if (mOutput >= 0) ::close(mOutput);
}

std::string DaemonProcess::FirstLine() {
  std::string text;
  if (mOutput < 0) return text;
  const auto deadline = std::chrono::steady_clock::now() + kFirstLineTimeout;
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd watched{mOutput, POLLIN, 0};
    // Wakes every 100 ms to recheck the deadline. Timeouts and poll errors just loop.
    if (::poll(&watched, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t n = ::read(mOutput, chunk, sizeof chunk);
    // End of file or a read error stops the loop, and the text returned may then lack a newline.
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

int DaemonProcess::Stop() {
  if (mPid < 0) return -1;
  int status = 0;
  ::kill(mPid, SIGTERM);
  const bool ended = WaitForExit(mPid, kStopTimeout, status);
  if (!ended) {
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, &status, 0);
  }
  mPid = -1;
  // Returns an exit code only when the child ended within the wait and exited normally. Death by a
  // signal or by the SIGKILL gives -1.
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace azro::testing
