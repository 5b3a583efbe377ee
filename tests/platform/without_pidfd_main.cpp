// The process tests again, in a process that the kernel refuses pidfd_open, as an older kernel or a
// sandbox's system-call filter does: a program's end is then awaited the other way.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A filter for this thread and all it starts later: pidfd_open fails with EPERM, everything else runs.
bool RefusePidfdOpen() {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter = {static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread of the tests starts, so that all of them are filtered.
  if (!RefusePidfdOpen() || ::syscall(SYS_pidfd_open, ::getpid(), 0) != -1 || errno != EPERM) {
    std::perror("refusing pidfd_open");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
