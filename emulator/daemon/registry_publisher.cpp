/*
 * Writes one drive's record to <registryDir>/<driveName>.drive with mode 0600 and unlinks it on
 * withdrawal. The mutex keeps a publish from a serving thread apart from a withdrawal.
 */
#include "emulator/daemon/registry_publisher.h"

#include <unistd.h>

#include "emulator/core/atomic_file.h"

namespace azro::emulator {

RegistryPublisher::RegistryPublisher(const std::string& registryDir, const std::string& driveName)
    : mPath(registryDir + "/" + driveName + ".drive") {}

RegistryPublisher::~RegistryPublisher() { Withdraw(); }

void RegistryPublisher::Publish(const wire::RegistryRecord& record) {
  std::lock_guard lock(mMutex);
  WriteFileAtomically(mPath, wire::FormatRecord(record), 0600);
  mPublished = true;
}

void RegistryPublisher::Withdraw() {
  std::lock_guard lock(mMutex);
  // Unlinks only after a successful Publish, so a same-named file is left alone otherwise.
  if (mPublished) ::unlink(mPath.c_str());
  mPublished = false;
}

}  // namespace azro::emulator
