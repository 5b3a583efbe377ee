// The application's finger records as read back from the drive, and the configuration word stamped into the
// area read at login: any stored bytes give a record whose fields can be read and stored again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/configuration_area.h"
#include "app/finger_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stored(data, size);
  const FingerRecord record = FingerRecord::fromStored(stored);
  record.rights();
  record.fingerIndex();
  record.userId();
  record.date();
  const QString name = record.name();
  if (record.storedLength() > FingerRecord::capacity) std::abort();
  const FingerRecord again = FingerRecord::fromStored(record.stored());
  if (again.name() != name || again.userId() != record.userId()) std::abort();

  std::vector<std::uint8_t> area(data, data + size);
  stampConfigurationWord(area);
  return 0;
}
