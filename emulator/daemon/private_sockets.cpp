/*
 * Sets up where the daemon listens. The socket directory is either made fresh with mode 0700 or is
 * an existing directory checked to belong to this effective user with no group or other permission
 * bits. Inside it goes one listening Unix-domain socket per drive. Failures throw
 * std::runtime_error, and accepted connections are kept only when the peer has the same effective
 * user.
 */
#include "emulator/daemon/private_sockets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace azro::emulator {
namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  // An error of 0 leaves out the ": reason" suffix, for policy checks that have no errno behind
  // them.
  throw std::runtime_error(what + (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

std::string NewPrivateDirectory() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites the six X characters in place,
  // hence the writable NUL-terminated copy.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/azro-drive-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) Fail("cannot create a socket directory in " + pattern, errno);
  return name.data();
}

}  // namespace

SocketDirectory::SocketDirectory(const std::string& path) {
  if (path.empty()) {
    mPath = NewPrivateDirectory();  // mkdtemp makes it 0700
    mCreated = true;
    return;
  }
  mPath = path;
  if (::mkdir(path.c_str(), 0700) == 0) {
    mCreated = true;
    return;
  }
  if (errno != EEXIST) Fail("cannot create the socket directory " + path, errno);
  struct stat info {};
  // lstat, not stat, so a symbolic link at the path fails S_ISDIR instead of being followed to its
  // target.
  if (::lstat(path.c_str(), &info) != 0) Fail("cannot examine the socket directory " + path, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    Fail("the socket directory " + path + " must be a directory of this user with mode 0700", 0);
  }
}

SocketDirectory::~SocketDirectory() {
  // Only a directory this object made is removed; the rmdir result is ignored, so a non-empty
  // directory simply stays.
  if (mCreated) ::rmdir(mPath.c_str());
}

ListeningSocket::ListeningSocket(const std::string& path) : mPath(path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must both fit in sun_path, so a path exactly sizeof sun_path
  // bytes long is refused.
  if (path.size() >= sizeof address.sun_path) Fail("socket path too long: " + path, 0);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());  // left by a crash

  mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mFd < 0) Fail("cannot create a socket", errno);
  if (::bind(mFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(mFd, 16) != 0) {
    int error = errno;
    ::close(mFd);
    Fail("cannot listen on " + path, error);
  }
}

ListeningSocket::~ListeningSocket() {
  ::close(mFd);
  ::unlink(mPath.c_str());
}

int ListeningSocket::AcceptSameUser() const {
  int fd = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return -1;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
    std::fprintf(stderr, "azro-drive-emulator: refused a connection to %s from another user\n", mPath.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace azro::emulator
