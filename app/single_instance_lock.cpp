#include "app/single_instance_lock.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

SingleInstanceLock::SingleInstanceLock(const QString& directory, const QString& applicationId)
    : lockFile(QDir(directory).filePath(applicationId + QStringLiteral(".lock"))) {
  // Only a dead owner makes the lock stale, never its age: the tool may run for hours.
  lockFile.setStaleLockTime(0);
}

bool SingleInstanceLock::acquire() {
  if (lockFile.isLocked() || lockFile.tryLock(0)) return true;
  if (lockFile.error() == QLockFile::LockFailedError) return false;
  // The folder cannot hold a lock: run unregistered rather than refuse to start unseen.
  qDebug().noquote() << "single-instance lock unavailable:" << lockFile.fileName();
  return true;
}

QString SingleInstanceLock::userRuntimeDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
