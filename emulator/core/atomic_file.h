// Whole-file replacement that readers never see half done.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace azro::emulator {

// Writes the content to a temporary file beside the path, flushes it to disk and renames it over the path.
// Throws std::runtime_error (naming the path and the cause) when any step fails; the temporary file is removed.
void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

}  // namespace azro::emulator
