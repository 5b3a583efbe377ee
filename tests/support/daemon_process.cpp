#include "daemon_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace azro::testing {
namespace {

constexpr int kStopTimeoutMs = 5000;

// Waits up to the timeout for the child to end; true with its status when it did.
bool WaitForExit(pid_t pid, int timeoutMs, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

DaemonProcess::DaemonProcess(const std::string& executable, const std::vector<std::string>& arguments,
                             int readyTimeoutMs) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&mPid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  mOutput = pipeFds[0];
  if (spawned != 0) {
    mPid = -1;
    return;
  }

  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyTimeoutMs);
  while (seen.find("ready\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd watched{mOutput, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return;
    char chunk[256];
    const ssize_t n = ::read(mOutput, chunk, sizeof chunk);
    if (n <= 0) return;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  mReady = true;
}

DaemonProcess::~DaemonProcess() { Stop(); }

bool DaemonProcess::Stop() {
  if (mOutput >= 0) {
    ::close(mOutput);
    mOutput = -1;
  }
  if (mPid < 0) return false;
  int status = 0;
  ::kill(mPid, SIGTERM);
  bool ended = WaitForExit(mPid, kStopTimeoutMs, status);
  if (!ended) {
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, &status, 0);
  }
  mPid = -1;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TempDirectory::TempDirectory() {
  char pattern[] = "/tmp/azro-lib-test-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) mPath = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
}

}  // namespace azro::testing
