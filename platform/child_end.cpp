#include "platform/child_end.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace azro::platform::process {

// Where pidfd_open is refused (a kernel before 5.3, a sandbox that filters it) or fails, a SIGCHLD
// handler wakes the waiters instead. Each waiter holds a non-blocking pipe of its own, from a list
// that only grows: the handler writes a byte to every pipe in use, so any child's end wakes every
// waiter, and each looks whether its own child ended. No pipe is ever closed, so the handler never
// writes to a descriptor that was closed and given to something else; a pipe no longer used goes to
// the next waiter.
struct EndWaker {
  int read = -1;
  int write = -1;
  std::atomic<bool> inUse{true};
  EndWaker* next = nullptr;  // set before the waker is listed, then fixed
};

namespace {

// Without a descriptor to wake us (none left to open), the end is looked for this often.
constexpr std::chrono::milliseconds kLookAgain{10};

static_assert(std::atomic<EndWaker*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads them");
std::atomic<EndWaker*> gWakers{nullptr};
// What SIGCHLD did before our handler, which then goes on doing it.
std::atomic<const struct sigaction*> gPrevious{nullptr};

void Wake(const EndWaker& waker) {
  // A full pipe is awake already.
  [[maybe_unused]] const ssize_t written = ::write(waker.write, "", 1);
}

// Async-signal-safe: atomic loads and write(2) only. It reaps nothing, so every child stays for
// whoever waits for it.
void OnChildSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (EndWaker* waker = gWakers.load(); waker != nullptr; waker = waker->next) {
    if (waker->inUse.load()) Wake(*waker);
  }
  const struct sigaction* previous = gPrevious.load();
  if ((previous->sa_flags & SA_SIGINFO) != 0)
    previous->sa_sigaction(signal, info, context);
  else if (previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN)
    previous->sa_handler(signal);
  errno = savedErrno;
}

// Installed once, and only where pidfd_open fails. SIGCHLD goes on doing what it did: a handler
// before ours keeps its mask and its flags (whether the calls it interrupts restart, whether stops
// signal, whether the system reaps children); where there was none, no call is interrupted, and an
// ignored SIGCHLD still has the system reap the children.
void WatchChildSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    static struct sigaction previous {};
    ::sigaction(SIGCHLD, nullptr, &previous);
    gPrevious.store(&previous);
    struct sigaction ours {};
    ours.sa_sigaction = OnChildSignal;
    ours.sa_mask = previous.sa_mask;
    int flags = SA_RESTART | SA_NOCLDSTOP | (previous.sa_handler == SIG_IGN ? SA_NOCLDWAIT : 0);
    if ((previous.sa_flags & SA_SIGINFO) != 0 || (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN))
      flags = previous.sa_flags & (SA_RESTART | SA_NOCLDSTOP | SA_NOCLDWAIT | SA_ONSTACK);
    ours.sa_flags = SA_SIGINFO | flags;
    ::sigaction(SIGCHLD, &ours, nullptr);
  });
}

// A waker no other waiter uses; none when no pipe can be opened.
EndWaker* TakeWaker() {
  WatchChildSignals();
  for (EndWaker* waker = gWakers.load(); waker != nullptr; waker = waker->next) {
    bool idle = false;
    if (waker->inUse.compare_exchange_strong(idle, true)) return waker;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto* waker = new EndWaker{ends[0], ends[1]};  // never freed: the handler may be reading it
  waker->next = gWakers.load();
  while (!gWakers.compare_exchange_weak(waker->next, waker)) {
  }
  return waker;
}

}  // namespace

ChildEnd::ChildEnd(pid_t child) : mChild(child) {
  mPidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));  // close-on-exec
  if (mPidfd >= 0) return;
  mWaker = TakeWaker();
  // The child may have ended before the waker was ours.
  if (mWaker != nullptr) Wake(*mWaker);
}

ChildEnd::~ChildEnd() {
  if (mPidfd >= 0) ::close(mPidfd);
  if (mWaker != nullptr) mWaker->inUse.store(false);
}

int ChildEnd::Descriptor() const {
  if (mPidfd >= 0) return mPidfd;
  return mWaker != nullptr ? mWaker->read : -1;
}

std::chrono::milliseconds ChildEnd::PollFor(std::chrono::milliseconds left) const {
  return Descriptor() >= 0 ? left : std::min(left, kLookAgain);
}

bool ChildEnd::HasEnded() {
  // The wakes so far are used up by this look; one that comes after it stays for the next.
  if (mWaker != nullptr) {
    char wakes[64];
    while (::read(mWaker->read, wakes, sizeof wakes) > 0) {
    }
  }
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(mChild), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == mChild;
}

bool ChildEnd::EndsWithin(std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!HasEnded()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    pollfd end{Descriptor(), POLLIN, 0};
    ::poll(&end, 1, static_cast<int>(PollFor(std::chrono::ceil<std::chrono::milliseconds>(deadline - now)).count()));
  }
  return true;
}

}  // namespace azro::platform::process
