#include "emulator/core/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace azro::emulator {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* step, int error) {
  throw std::runtime_error(path + ": " + step + ": " + std::strerror(error));
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  std::string pattern = path + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(path, "cannot create a temporary file", errno);
  const std::string temp(name.data());

  const char* step = nullptr;
  if (::fchmod(fd, mode) != 0)
    step = "cannot set the mode";
  else if (!WriteAll(fd, content))
    step = "cannot write";
  else if (::fsync(fd) != 0)
    step = "cannot flush";
  int error = errno;
  if (::close(fd) != 0 && step == nullptr) {
    step = "cannot close";
    error = errno;
  }
  if (step == nullptr && ::rename(temp.c_str(), path.c_str()) != 0) {
    step = "cannot rename";
    error = errno;
  }
  if (step != nullptr) {
    ::unlink(temp.c_str());
    Fail(path, step, error);
  }
}

}  // namespace azro::emulator
