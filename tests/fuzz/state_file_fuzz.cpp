// The drive's state-file reader: any text is refused or read, and a memory read is written back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "emulator/core/state_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto values = azro::emulator::DecodeStateFile(text);
    if (azro::emulator::EncodeStateFile(values) != text) std::abort();
  } catch (const azro::emulator::StateFileDamage&) {
  }
  return 0;
}
