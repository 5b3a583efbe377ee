// Unmounting a mounted file system, as a request whose completion is delivered later. Tests put a
// stand-in in place of the system's unmount.
#pragma once

#include <cstdint>
#include <string>

namespace azro::platform::mounts {

// Completion of an unmount request: the request it belongs to, the context given with it, the status
// (0: unmounted) and the id of a process that kept the file system busy (0: none known).
using UnmountCompletion = void (*)(std::uint32_t request, void* context, std::int32_t status, std::int32_t dissenter);

class Unmounter {
 public:
  virtual ~Unmounter() = default;
  // A new request number, never 0; 0 when none can be made.
  virtual std::uint32_t NewRequest() = 0;
  // Starts unmounting what is mounted on the path; the completion is called from Run. False when the
  // request is not accepted (its completion then never comes).
  virtual bool Start(std::uint32_t request, const std::string& mountPoint, UnmountCompletion completion,
                     void* context) = 0;
  // Delivers completions of started requests; returns once one was delivered or the time (through
  // the clock) has passed.
  virtual void Run(std::uint32_t milliseconds) = 0;
  // Forgets the request; a completion not delivered yet never comes.
  virtual void Dispose(std::uint32_t request) = 0;
};

// The unmounter in force: the system's umount(8), unless a test installed another.
Unmounter& CurrentUnmounter();
// Installs an unmounter (not owned; it must outlive its use); null restores the system's.
void InstallUnmounter(Unmounter* unmounter);

}  // namespace azro::platform::mounts
