// Whether a script may be run as root. The administrator's password must run only what the
// administrator put in place: the script and every folder above it must belong to root and be
// writable by no one else, or any program of the user could change what runs as root.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// What the check reads of a path, as lstat gives it.
struct FileStatus {
  uid_t owner = 0;
  mode_t mode = 0;  // type and permission bits
};

struct InstallerCheck {
  enum Verdict {
    Accepted,
    Missing,           // the script, or a folder above it, is not there
    WrongKind,         // the script is not a regular file, or a folder above it is not a folder
    NotOwnedByRoot,    // the offender belongs to someone else
    WritableByOthers,  // its group or everyone may write it (a shared folder such as /tmp too)
  };
  Verdict verdict = Missing;
  QString script;    // the script's real path, links resolved: the path to run once accepted
  QString offender;  // the path that was refused; empty when accepted
};

// Checks the script's real path and every folder above it, up to "/".
InstallerCheck checkInstaller(const QString& script);

// The file status of a path without following a last link (lstat); nullopt when there is none.
std::optional<FileStatus> lookUpFileStatus(const QByteArray& path);
// Tests, which cannot make files of root, put another lookup in force; an empty one restores lstat.
using FileStatusLookup = std::function<std::optional<FileStatus>(const QByteArray& path)>;
void setFileStatusLookup(FileStatusLookup lookup);
