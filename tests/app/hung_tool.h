// A disk tool that hangs: in its place a program that never ends by itself runs for real, under a
// limit cut short for the test, and the real runner ends it there as it would the tool at its own.
#pragma once

#include "platform/process.h"

#include <chrono>

inline azro::platform::process::Outcome runHungInstead() {
  return azro::platform::process::RunForReal({{"sleep", "600"}, std::chrono::milliseconds(20)});
}
