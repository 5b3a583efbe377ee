#include "connection_threads.h"

#include <sys/socket.h>
#include <unistd.h>

#include "user_client_wire.h"

namespace azro::emulator {
namespace {

void ServeCalls(int fd, EmulatedDrive& drive) {
  auto connection = drive.Connect();
  wire::CallFrame call;
  for (;;) {
    switch (wire::ReadCallStatus(fd, call)) {
      case wire::CallReadStatus::PeerGone: return;
      case wire::CallReadStatus::Malformed:
        // The stream may be out of step after a bad frame: answer it, then drop the connection.
        wire::WriteAnswer(fd, {wire::kReturnBadArgument, {}});
        return;
      case wire::CallReadStatus::Read: break;
    }
    if (!wire::WriteAnswer(fd, connection->Call(call))) return;
  }
}

}  // namespace

ConnectionThreads::~ConnectionThreads() {
  for (auto& slot : mSlots) ::shutdown(slot->fd, SHUT_RDWR);
  for (auto& slot : mSlots) {
    slot->thread.join();
    ::close(slot->fd);
  }
}

void ConnectionThreads::Serve(int fd, EmulatedDrive& drive) {
  ReapFinished();
  auto slot = std::make_unique<Slot>();
  slot->fd = fd;
  Slot* raw = slot.get();
  slot->thread = std::thread([raw, &drive] {
    ServeCalls(raw->fd, drive);
    ::shutdown(raw->fd, SHUT_RDWR);  // the peer sees the end now; the descriptor is closed when reaped
    raw->finished = true;
  });
  mSlots.push_back(std::move(slot));
}

// The socket is closed only here, after its thread ended, so a shutdown never meets a reused descriptor.
void ConnectionThreads::ReapFinished() {
  for (auto it = mSlots.begin(); it != mSlots.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      ::close((*it)->fd);
      it = mSlots.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace azro::emulator
