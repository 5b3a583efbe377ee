#include "app/installer_check.h"

#include <QFile>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

FileStatusLookup chosenLookup;

std::optional<FileStatus> fileStatus(const QByteArray& path) {
  return chosenLookup ? chosenLookup(path) : lookUpFileStatus(path);
}

// The verdict on one path: the script itself or a folder above it.
InstallerCheck::Verdict judge(const QByteArray& path, bool isScript) {
  const std::optional<FileStatus> status = fileStatus(path);
  if (!status) return InstallerCheck::Missing;
  if (isScript ? !S_ISREG(status->mode) : !S_ISDIR(status->mode)) return InstallerCheck::WrongKind;
  if (status->owner != 0) return InstallerCheck::NotOwnedByRoot;
  // Group write counts too: a group-writable folder (root:staff, say) lets its members swap the script.
  if (status->mode & (S_IWGRP | S_IWOTH)) return InstallerCheck::WritableByOthers;
  return InstallerCheck::Accepted;
}

}  // namespace

InstallerCheck checkInstaller(const QString& script) {
  InstallerCheck check;
  // Whatever links led there, the file that runs is the one checked.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(QFile::encodeName(script).constData(), nullptr),
                                                             &std::free);
  if (!resolved) {
    check.offender = script;
    return check;
  }
  QByteArray path(resolved.get());
  check.script = QFile::decodeName(path);
  for (bool isScript = true;; isScript = false) {
    check.verdict = judge(path, isScript);
    if (check.verdict != InstallerCheck::Accepted) {
      check.offender = QFile::decodeName(path);
      return check;
    }
    if (path == "/") return check;
    const qsizetype slash = path.lastIndexOf('/');
    path.truncate(slash > 0 ? slash : 1);
  }
}

std::optional<FileStatus> lookUpFileStatus(const QByteArray& path) {
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return std::nullopt;
  return FileStatus{info.st_uid, info.st_mode};
}

void setFileStatusLookup(FileStatusLookup lookup) { chosenLookup = std::move(lookup); }
