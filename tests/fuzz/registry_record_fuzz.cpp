// The registry record parser: any text is refused or read, and a record read is written back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wire/registry_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = azro::wire::ParseRecord(text);
  if (!record) return 0;
  const auto again = azro::wire::ParseRecord(azro::wire::FormatRecord(*record));
  if (!again || azro::wire::FormatRecord(*again) != azro::wire::FormatRecord(*record)) std::abort();
  return 0;
}
