// The daemon's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/drive/emulated_drive.h"
#include "emulator/module/module_knobs.h"

namespace azro::emulator {

struct DriveArguments {
  std::string name;  // names the socket and the registry record
  DriveOptions options;
  FaultKnobs faults;
  // What the drive's fingerprint module takes for every swipe the user makes.
  Swipe swipe;
  // A file holding the pass phrase of a drive set up as already initialised; empty: a factory-new drive.
  std::string passPhraseFile;
};

struct DaemonOptions {
  std::string registryDir;
  std::string socketDir;  // empty: a new private directory under the temporary directory
  std::vector<DriveArguments> drives;
};

// The usage text printed on a command-line error.
const char* UsageText();

// Reads the arguments (without the program name); the registry defaults to the given environment value.
// On error returns nothing and sets the message.
std::optional<DaemonOptions> ParseDaemonOptions(const std::vector<std::string>& args, const char* registryFromEnv,
                                                std::string& error);

}  // namespace azro::emulator
