// The connections a daemon serves, one thread each: calls are read from the socket, served by the drive and
// answered until the peer closes.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <thread>

#include "emulated_drive.h"

namespace azro::emulator {

class ConnectionThreads {
 public:
  ConnectionThreads() = default;
  ~ConnectionThreads();  // shuts every connection down and waits for its thread
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // Takes the accepted socket; the drive must outlive this object.
  void Serve(int fd, EmulatedDrive& drive);

 private:
  struct Slot {
    int fd = -1;
    std::atomic<bool> finished{false};
    std::thread thread;
  };
  void ReapFinished();

  std::list<std::unique_ptr<Slot>> mSlots;
};

}  // namespace azro::emulator
