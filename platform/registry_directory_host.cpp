/*
 * Serves drives from the directory named by AZRO_DRIVE_REGISTRY: each regular "<name>.drive" file
 * of at most 64 KiB is read in sorted path order and parsed as a record, and files that fail are
 * skipped. An inotify descriptor on that directory signals changes, and Clear drains it. Connect
 * reaches a drive over the Unix stream socket its record names, and keeps the connection only when
 * the peer runs under our effective user id.
 */
#include "platform/registry_directory_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/user_client_socket.h"

namespace azro::platform {
namespace {

// A record is a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxRecordSize = 64 * 1024;

// A published drive is "<name>.drive"; files being written under temporary names, and hidden files, are not.
bool IsRecordName(const std::string& name) {
  constexpr std::string_view kSuffix = ".drive";
  // Examples: "a.drive" passes; ".drive" is too short, ".a.drive" is hidden and "a.drive.tmp"
  // lacks the suffix.
  return name.size() > kSuffix.size() && name.front() != '.' && name.ends_with(kSuffix);
}

// The pass phrase's keys seal what we send: talk only to a drive served by our own user.
bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the credentials the peer had when it connected.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

class DirectoryWatch final : public PublicationWatch {
 public:
  explicit DirectoryWatch(int fd) : mFd(fd) {}
  ~DirectoryWatch() override { ::close(mFd); }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  int Descriptor() const override { return mFd; }
  // The descriptor is non-blocking, so reading stops once the queued events are gone; the buffer
  // is aligned for inotify_event records.
  void Clear() override {
    alignas(inotify_event) char events[4096];
    while (::read(mFd, events, sizeof events) > 0) {
    }
  }

 private:
  int mFd;
};

const char* RegistryDirectory() {
  const char* directory = std::getenv("AZRO_DRIVE_REGISTRY");
  // An empty value counts as unset.
  return directory != nullptr && *directory != '\0' ? directory : nullptr;
}

}  // namespace

std::vector<wire::RegistryRecord> RegistryDirectoryHost::ReadDirectory(const std::string& directory) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code overloads never throw: iteration stops at the first error, keeping the files
  // found so far.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    if (!it->is_regular_file(statError) || !IsRecordName(it->path().filename().string())) continue;
    // A file whose size cannot be read is skipped as well.
    if (it->file_size(statError) > kMaxRecordSize || statError) continue;
    files.push_back(it->path());
  }
  // Sorting by path gives the same record order at every reading of an unchanged directory.
  std::sort(files.begin(), files.end());

  std::vector<wire::RegistryRecord> records;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    if (auto record = wire::ParseRecord(text)) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<wire::RegistryRecord> RegistryDirectoryHost::PublishedDrives() {
  const char* directory = RegistryDirectory();
  return directory != nullptr ? ReadDirectory(directory) : std::vector<wire::RegistryRecord>{};
}

std::unique_ptr<PublicationWatch> RegistryDirectoryHost::WatchPublications() {
  const char* directory = RegistryDirectory();
  if (directory == nullptr) return nullptr;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  constexpr std::uint32_t kChanges =
      IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  // IN_ONLYDIR makes the watch fail when the path is not a directory; the directory itself being
  // deleted or moved is reported as well.
  if (::inotify_add_watch(fd, directory, kChanges) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<DirectoryWatch>(fd);
}

std::unique_ptr<DriveLink> RegistryDirectoryHost::Connect(const wire::RegistryRecord& drive) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& path = drive.socketPath;
  // The path must leave room for its terminating NUL, which the memcpy below copies.
  if (path.empty() || path.size() >= sizeof address.sun_path) return nullptr;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return nullptr;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // A drive that takes no more connections: connecting on a Unix socket waits at most the send time-out.
  timeval timeout{user_client_socket::kCallTimeoutMs / 1000, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // A peer under another user is refused even after the connection succeeded.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsUs(fd)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<user_client_socket::SocketLink>(fd);
}

}  // namespace azro::platform
