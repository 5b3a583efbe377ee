// One drive as the software drive publishes it in the registry directory, and as discovery reads it back;
// a physical drive found through udev is described by the same record. The text form is documented in
// docs/registry-format.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace azro::wire {

struct RegistryRecord {
  std::string serviceClass;          // driver service class, "com_Velmo_ScsiType00" for our drives
  std::string socketPath;            // where the drive's user client listens
  std::string usbSerial;             // "USB Serial Number" of the drive's USB ancestor; empty when none
  std::optional<std::int64_t> guid;  // "GUID" of the drive's ancestor, used when there is no USB serial
  std::vector<std::string> media;    // BSD names of the presented disk's media: whole disk first, then partitions
  std::string dataImagePath;         // image file behind the data disk; empty while the drive is locked
  std::string genericNode;           // SCSI generic node of a physical drive, e.g. "/dev/sg2"; never in the text
};

std::string FormatRecord(const RegistryRecord& record);
// Refuses unknown keys, repeated single-valued keys, malformed numbers and values holding control characters.
std::optional<RegistryRecord> ParseRecord(std::string_view text);

}  // namespace azro::wire
