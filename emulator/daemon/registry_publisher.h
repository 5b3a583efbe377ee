// One drive's record in the registry directory: "<name>.drive", replaced atomically, removed on withdrawal.
#pragma once

#include <mutex>
#include <string>

#include "wire/registry_record.h"

namespace azro::emulator {

class RegistryPublisher {
 public:
  RegistryPublisher(const std::string& registryDir, const std::string& driveName);
  ~RegistryPublisher();  // withdraws the record
  RegistryPublisher(const RegistryPublisher&) = delete;
  RegistryPublisher& operator=(const RegistryPublisher&) = delete;

  // Throws std::runtime_error when the record cannot be written.
  void Publish(const wire::RegistryRecord& record);
  void Withdraw();

 private:
  std::mutex mMutex;
  std::string mPath;
  bool mPublished = false;
};

}  // namespace azro::emulator
