// The connections a daemon serves, one thread each: calls are read from the socket, served by the drive and
// answered until the peer closes, stays silent too long, or sends a malformed call. At most a fixed number are
// served at once; the daemon leaves further ones waiting to be accepted until one ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <thread>

#include "emulator/drive/emulated_drive.h"

namespace azro::emulator {

struct ConnectionLimits {
  std::size_t maxConnections = 16;  // served at once
  // A call must arrive whole, and its answer be taken, within this time, or the connection is closed.
  std::chrono::milliseconds idleTimeout{10000};
};

class ConnectionThreads {
 public:
  explicit ConnectionThreads(ConnectionLimits limits = {});
  ~ConnectionThreads();  // shuts every connection down and waits for its thread
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // Whether another connection may be served now; ends the threads of connections that have finished.
  bool HasRoom();
  // Readable whenever a connection has finished since the last HasRoom(), to wake a waiting daemon.
  int FinishedFd() const { return mFinishedFd; }
  // Takes the accepted socket; the drive must outlive this object. Only when HasRoom() said so.
  void Serve(int fd, EmulatedDrive& drive);

 private:
  struct Slot {
    int fd = -1;
    std::atomic<bool> finished{false};
    std::thread thread;
  };
  void ReapFinished();

  ConnectionLimits mLimits;
  int mFinishedFd = -1;
  std::list<std::unique_ptr<Slot>> mSlots;
};

}  // namespace azro::emulator
