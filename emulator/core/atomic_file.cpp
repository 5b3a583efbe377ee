/*
 * Replaces a file by writing a uniquely named temporary beside it, flushing it, renaming it over
 * the target and flushing the folder. It also clears temporaries of that name pattern left by an
 * interrupted process; any failed step throws a runtime_error built by Fail.
 */
#include "emulator/core/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace azro::emulator {
namespace {

// A temporary file is named "<path>.tmp" followed by the six characters mkstemp chooses (letters and digits).
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kRandomLength = 6;

[[noreturn]] void Fail(const std::string& path, const char* step, int error) {
  throw std::runtime_error(path + ": " + step + ": " + std::strerror(error));
}

// Loops because write may store fewer bytes than asked; it retries on EINTR and gives up on any
// other error or on a zero-byte write.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The folder the path lies in and its name in that folder.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  // "a/b" gives ("a", "b"), "/b" gives ("/", "b") and a bare "b" gives (".", "b").
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  // For the name "db", "db.tmpAb12cD" matches: 2 + 4 + 6 = 12 characters, made of the name, the
  // mark, then six letters or digits.
  if (entry.size() != name.size() + kTemporaryMark.size() + kRandomLength || !entry.starts_with(name)) return false;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(kTemporaryMark)) return false;
  entry.remove_prefix(kTemporaryMark.size());
  return std::all_of(entry.begin(), entry.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// A rename is kept only once the folder holding it is flushed.
void FlushFolder(const std::string& path) {
  const std::string folder = SplitPath(path).first;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot open the folder", errno);
  const bool flushed = ::fsync(fd) == 0;
  // errno is saved before close so that close cannot overwrite the cause.
  const int error = errno;
  ::close(fd);
  if (!flushed) Fail(path, "cannot flush the folder", error);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  std::string pattern = path + std::string(kTemporaryMark) + std::string(kRandomLength, 'X');
  // mkstemp replaces the trailing X characters in place, so it needs a writable, zero-terminated
  // copy of the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(path, "cannot create a temporary file", errno);
  const std::string temp(name.data());

  const char* step = nullptr;
  // The steps stop at the first failure; fchmod is needed because mkstemp creates the file with
  // owner-only permissions.
  if (::fchmod(fd, mode) != 0)
    step = "cannot set the mode";
  else if (!WriteAll(fd, content))
    step = "cannot write";
  else if (::fsync(fd) != 0)
    step = "cannot flush";
  int error = errno;
  // The descriptor is closed in every case, but a close error is reported only when no earlier
  // step failed.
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
  FlushFolder(path);
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const auto [folder, name] = SplitPath(path);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;  // nothing can have been left where nothing can be listed
  const int folderFd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    struct stat status;
    // AT_SYMLINK_NOFOLLOW makes a symbolic link report as a link, so only regular files are
    // removed; failed removals are ignored.
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      ::unlinkat(folderFd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

}  // namespace azro::emulator
