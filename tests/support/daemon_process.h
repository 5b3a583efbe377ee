// The software-drive daemon run as a child process for end-to-end tests.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace azro::testing {

class DaemonProcess {
 public:
  // Starts the executable with the arguments and waits (bounded) until it prints "ready".
  DaemonProcess(const std::string& executable, const std::vector<std::string>& arguments, int readyTimeoutMs = 10000);
  // Stops the daemon: SIGTERM, a bounded wait, then SIGKILL.
  ~DaemonProcess();
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;

  bool Ready() const { return mReady; }
  // Stops the daemon and reports whether it ended by itself with status 0.
  bool Stop();

 private:
  pid_t mPid = -1;
  int mOutput = -1;
  bool mReady = false;
};

// A fresh directory under /tmp, removed with everything in it when this goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace azro::testing
