// Files as an installation by root leaves them, for tests that cannot make files of root: while it
// lives, the installer check reads every path as root's with no write for group or others, except
// the paths given, which get the owner and permission bits given (their kind stays).
#pragma once

#include "app/installer_check.h"

#include <QFile>
#include <QHash>
#include <sys/stat.h>

class RootOwnedFiles {
 public:
  struct Change {
    uid_t owner;
    mode_t permissions;
  };

  explicit RootOwnedFiles(QHash<QString, Change> changes = {}) {
    setFileStatusLookup([changes](const QByteArray& path) -> std::optional<FileStatus> {
      std::optional<FileStatus> status = lookUpFileStatus(path);
      if (!status) return status;
      const auto changed = changes.constFind(QFile::decodeName(path));
      if (changed != changes.cend()) return FileStatus{changed->owner, (status->mode & S_IFMT) | changed->permissions};
      return FileStatus{0, status->mode & ~mode_t(S_IWGRP | S_IWOTH)};
    });
  }
  ~RootOwnedFiles() { setFileStatusLookup(nullptr); }
  RootOwnedFiles(const RootOwnedFiles&) = delete;
  RootOwnedFiles& operator=(const RootOwnedFiles&) = delete;
};
