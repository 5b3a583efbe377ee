// One running instance per user and application id: a lock file in a per-user folder, held for
// the life of the process. A lock left by an instance that died is taken over.
#pragma once

#include <QLockFile>
#include <QString>

class SingleInstanceLock {
 public:
  SingleInstanceLock(const QString& directory, const QString& applicationId);

  // Takes the lock for this process; false when another live instance holds it. When no lock
  // can be made at all, the process runs unregistered.
  bool acquire();

  // The per-user runtime folder of the platform.
  static QString userRuntimeDirectory();

 private:
  QLockFile lockFile;
};
