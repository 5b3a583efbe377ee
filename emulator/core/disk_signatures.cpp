/*
 * Builds a zeroed sector holding the text, copying at most 511 bytes so a terminating zero always
 * remains.
 */
#include "emulator/core/disk_signatures.h"

#include <algorithm>

namespace azro::emulator {

Sector SignatureSector(std::string_view text) {
  Sector sector{};
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kSectorSize - 1), sector.begin());
  return sector;
}

}  // namespace azro::emulator
