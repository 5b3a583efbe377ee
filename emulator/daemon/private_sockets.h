// The daemon's sockets: a directory only its user can enter, one listening Unix-domain socket per drive.
#pragma once

#include <string>

namespace azro::emulator {

// Creates the directory (mode 0700), or takes an existing one that belongs to this user and that nobody else
// may enter; an empty path makes a new one under the temporary directory. Removed on destruction when created.
class SocketDirectory {
 public:
  explicit SocketDirectory(const std::string& path);  // throws std::runtime_error
  ~SocketDirectory();
  SocketDirectory(const SocketDirectory&) = delete;
  SocketDirectory& operator=(const SocketDirectory&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
  bool mCreated = false;
};

class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path);  // throws std::runtime_error
  ~ListeningSocket();                                 // closes and removes the socket file
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  int Fd() const { return mFd; }
  const std::string& Path() const { return mPath; }
  // The next connection, or -1 (also for a peer of another user, which is closed at once).
  int AcceptSameUser() const;

 private:
  std::string mPath;
  int mFd = -1;
};

}  // namespace azro::emulator
