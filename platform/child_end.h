// Waiting for a child process's end without reaping it: a descriptor that wakes a poll when it ends.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace azro::platform::process {

struct EndWaker;

// One thread looks for the child's end; the child is reaped only after the last look.
class ChildEnd {
 public:
  explicit ChildEnd(pid_t child);
  ~ChildEnd();
  ChildEnd(const ChildEnd&) = delete;
  ChildEnd& operator=(const ChildEnd&) = delete;

  // Readable (POLLIN) when the child may have ended since HasEnded last said no; -1 when no
  // descriptor could be opened.
  int Descriptor() const;
  // How long a poll for the end may last, of the time left: all of it when the descriptor wakes it.
  std::chrono::milliseconds PollFor(std::chrono::milliseconds left) const;
  // Whether the child has ended, leaving it unreaped: until it is reaped, its id and its process
  // group's id cannot be given to another process, so signalling them reaches no stranger.
  bool HasEnded();
  // Waits until the child ends (true) or the time passes (false).
  bool EndsWithin(std::chrono::milliseconds time);

 private:
  const pid_t mChild;
  int mPidfd = -1;
  EndWaker* mWaker = nullptr;
};

}  // namespace azro::platform::process
