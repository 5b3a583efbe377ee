// Tests read disks with the system's own tools (sfdisk, fsck.fat, mtools), run for real and given a
// minute, far more than any of them takes.
#pragma once

#include "platform/process.h"

#include <chrono>
#include <string>
#include <vector>

namespace azro::testing {

inline platform::process::Outcome RunCheckTool(std::vector<std::string> arguments) {
  return platform::process::RunForReal({std::move(arguments), std::chrono::minutes(1)});
}

}  // namespace azro::testing
