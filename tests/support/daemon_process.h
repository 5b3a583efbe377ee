// The software-drive daemon run as a child process, with its stdout on a pipe.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace azro::testing {

class DaemonProcess {
 public:
  enum class Errors { Shown, Discarded };  // where the child's stderr goes; Discarded for expected complaints

  // Starts the executable with the arguments. Each "NAME=value" in environment replaces NAME from this
  // process's environment.
  DaemonProcess(const std::string& executable, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}, Errors errors = Errors::Shown);
  // Stops the daemon if it still runs.
  ~DaemonProcess();
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;

  // Everything the daemon printed until its first line ends, waiting at most 10 seconds.
  std::string FirstLine();
  // SIGTERM, a bounded wait, then SIGKILL. Returns the exit status, or -1 when it did not end by itself.
  int Stop();
  pid_t Pid() const { return mPid; }

 private:
  pid_t mPid = -1;
  int mOutput = -1;
};

}  // namespace azro::testing
