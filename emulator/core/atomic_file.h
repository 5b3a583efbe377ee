// Whole-file replacement that readers never see half done.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace azro::emulator {

// Writes the content to a temporary file beside the path ("<path>.tmpXXXXXX"), flushes it to disk, renames it
// over the path and flushes the folder, so that the rename survives a power cut.
// Throws std::runtime_error (naming the path and the cause) when any step fails; the temporary file is removed.
// When only the folder's flush fails, the new content is in place but may not survive a power cut.
void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Removes the temporary files that WriteFileAtomically left beside the path when the process ended in the
// middle of a write: regular files of its name pattern in that folder, nothing else.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace azro::emulator
