/*
 * Turns the daemon's command-line words into DaemonOptions: registry and socket directories, and a
 * list of drives, each opened by --drive and configured by the options that follow it up to the
 * next --drive. Every option takes exactly one following word as its value, and that value must
 * contain no control character. Each drive gets default BSD names and a serial number from its
 * position, which its options may override. After the loop the registry falls back to the
 * environment value, and every drive must have a non-empty --state and --data-image. Any failure
 * returns nothing and leaves a message in error.
 */
#include "emulator/daemon/daemon_options.h"

#include <charconv>
#include <filesystem>
#include <set>

#include "emulator/module/module_protocol.h"

namespace azro::emulator {
namespace {

bool ValidDriveName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

// Values end up in registry records, one per line.
bool PrintableText(const std::string& value) {
  for (unsigned char c : value) {
    // unsigned char keeps bytes from 0x80 up positive, so they pass; only C0 controls and DEL are
    // refused.
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  // The whole text must be the number: "12x" and "" fail, and a value too large for Number gives
  // an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Each knob only sets its own flag, so several --fault options add up and a repeated knob changes
// nothing.
bool SetFault(FaultKnobs& faults, const std::string& knob) {
  if (knob == "unreadable-sector-1")
    faults.unreadableSector1 = true;
  else if (knob == "signature-only-in-sector-33")
    faults.signatureOnlyInSector33 = true;
  else if (knob == "no-signature")
    faults.noSignature = true;
  else if (knob == "refuse-handshake")
    faults.refuseHandshake = true;
  else if (knob == "not-ready")
    faults.notReady = true;
  else
    return false;
  return true;
}

// Longest pause of --swipe-pace-ms; the module's clock compares times within half its 32-bit range.
constexpr std::uint32_t kMaxSwipePaceMs = 600000;
// The finger of --swipe-script same-finger.
constexpr std::uint32_t kScriptedFinger = 1;

bool SetSwipePace(Swipe& swipe, const std::string& text) {
  std::uint32_t pace = 0;
  if (!ParseNumber(text, pace) || pace > kMaxSwipePaceMs) return false;
  // The sensor's reports keep a person's proportion to the swipe itself (1500 ms: 300 ms apart).
  swipe.delayMs = pace;
  // Integer division: a pace of 7 gives reports 1 ms apart, and a pace of 0 gives no gap.
  swipe.statusGapMs = pace / 5;
  return true;
}

bool SetSwipeScript(Swipe& swipe, const std::string& script) {
  // Resetting both fields first means the last --swipe-script wins outright: no-swipe followed by
  // same-finger leaves never false.
  swipe.finger = 0;
  swipe.never = false;
  if (script == "new-finger") return true;
  if (script == "same-finger")
    swipe.finger = kScriptedFinger;
  else if (script == "different-fingers")
    swipe.finger = kAnotherNewFingerEachSwipe;
  else if (script == "no-swipe")
    swipe.never = true;
  else
    return false;
  return true;
}

// Highest status code of a sensor report, and the most reports --swipe-statuses takes.
constexpr std::uint32_t kMaxSensorStatus = 33;
constexpr std::size_t kMaxSwipeStatuses = 32;

// Comma-separated codes, as the sensor reports them for every swipe that counts. A retry code ends an
// attempt that does not count and the codes after it are the next attempt's, so the last may not be one.
bool SetSwipeStatuses(Swipe& swipe, const std::string& text) {
  std::vector<std::uint32_t> statuses;
  // Every item is parsed, including one after a trailing comma, so "33," and "33,,0" fail on the
  // empty item.
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::uint32_t code = 0;
    // The size check comes before the push, so a 33rd code is refused.
    if (statuses.size() == kMaxSwipeStatuses || !ParseNumber(item, code) || code > kMaxSensorStatus) return false;
    statuses.push_back(code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The loop pushes at least one code before breaking, so back() is valid.
  if (sensor_status::IsRetry(statuses.back())) return false;
  swipe.statuses = std::move(statuses);
  return true;
}

// Relative paths are taken against the current directory, and lexically_normal removes "." and
// ".." parts without consulting the file system.
std::string Absolute(const std::string& path) { return std::filesystem::absolute(path).lexically_normal().string(); }

// AZ0000000001 for the first drive, AZ0000000002 for the second...
std::string DefaultSerial(std::size_t index) {
  // Index 0 gives "1", padded to "AZ0000000001"; a number of ten or more digits gets no padding.
  std::string number = std::to_string(index + 1);
  return "AZ" + std::string(number.size() < 10 ? 10 - number.size() : 0, '0') + number;
}

struct DriveSeen {
  // Whether the drive has had a non-empty --state and --data-image.
  bool state = false, image = false;
};

}  // namespace

const char* UsageText() {
  return "usage: azro-drive-emulator [--registry DIR] [--socket-dir DIR]\n"
         "         --drive NAME --state FILE --data-image FILE\n"
         "           [--serial SERIAL] [--guid NUMBER] [--data-blocks COUNT] [--fault KNOB]...\n"
         "           [--swipe-script SCRIPT] [--swipe-pace-ms MS] [--swipe-statuses CODES]\n"
         "           [--pass-phrase-file FILE]\n"
         "         [--drive ...]\n"
         "  --registry DIR     registry directory (default: $AZRO_DRIVE_REGISTRY)\n"
         "  --socket-dir DIR   private directory for the drives' sockets (default: a new one)\n"
         "  --serial SERIAL    USB serial number (default AZ0000000001 for the first drive, ...2 for the\n"
         "                     second...); an empty one publishes none\n"
         "  --data-blocks N    size in 512-byte blocks of a data image created now (default 131072, 64 MiB)\n"
         "  --swipe-script S   the user's swipes: new-finger (default), same-finger, different-fingers, no-swipe\n"
         "  --swipe-pace-ms MS time from the module's prompt to a swipe, 0 to 600000 (default 1500)\n"
         "  --swipe-statuses CODES  the sensor's reports on each swipe that counts, comma-separated codes\n"
         "                     0 to 33 (default 33,32,0); a retry code (1-11, 18, 28-30) ends a failed attempt,\n"
         "                     the codes after it are the next attempt's; the last code is not a retry code\n"
         "  --pass-phrase-file FILE  a drive with the factory pass phrase starts initialised with the one in\n"
         "                     FILE (its content without a final line feed); a changed pass phrase is kept\n"
         "  KNOB: unreadable-sector-1, signature-only-in-sector-33, no-signature, refuse-handshake, not-ready\n";
}

std::optional<DaemonOptions> ParseDaemonOptions(const std::vector<std::string>& args, const char* registryFromEnv,
                                                std::string& error) {
  DaemonOptions result;
  // seen runs parallel to result.drives, with one entry per drive at the same index.
  std::vector<DriveSeen> seen;
  std::set<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Every option, unknown ones included, takes the next word as its value, so a lone last word
    // is an error.
    if (i + 1 >= args.size()) {
      error = "missing value after " + option;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (!PrintableText(value)) {
      error = "control character in the value of " + option;
      return std::nullopt;
    }
    if (option == "--registry") {
      result.registryDir = value;
      continue;
    }
    if (option == "--socket-dir") {
      result.socketDir = value;
      continue;
    }
    if (option == "--drive") {
      // insert fails on a repeated name, so one message covers both a malformed name and a reused
      // one.
      if (!ValidDriveName(value) || !names.insert(value).second) {
        error = "drive names are 1 to 64 letters, digits, '-' or '_', each used once: " + value;
        return std::nullopt;
      }
      DriveArguments arguments;
      arguments.name = value;
      const std::size_t index = result.drives.size();
      // BSD names pair up by index: drive 0 gets azro0 and azro1, and drive 1 gets azro2 and
      // azro3.
      arguments.options.identity.configBsdName = "azro" + std::to_string(2 * index);
      arguments.options.identity.dataBsdName = "azro" + std::to_string(2 * index + 1);
      arguments.options.identity.usbSerial = DefaultSerial(index);
      result.drives.push_back(std::move(arguments));
      seen.emplace_back();
      continue;
    }
    // All remaining options belong to the most recent --drive.
    if (result.drives.empty()) {
      error = option + " must follow --drive";
      return std::nullopt;
    }
    DriveArguments& drive = result.drives.back();
    DriveSeen& driveSeen = seen.back();
    bool valid = true;
    // A repeated option overwrites the earlier value, so the last one wins.
    if (option == "--state") {
      drive.options.statePath = Absolute(value);
      // The path is stored even for an empty value, but only a non-empty value counts as given.
      driveSeen.state = !value.empty();
    } else if (option == "--data-image") {
      drive.options.dataImagePath = Absolute(value);
      driveSeen.image = !value.empty();
    } else if (option == "--serial") {
      // An empty serial is kept as it is; the usage text says it publishes none.
      drive.options.identity.usbSerial = value;
    } else if (option == "--guid") {
      std::int64_t guid = 0;
      valid = ParseNumber(value, guid);
      // The value is stored even when parsing failed, but the check below then returns nothing, so
      // it is never used.
      drive.options.identity.guid = guid;
    } else if (option == "--data-blocks") {
      valid = ParseNumber(value, drive.options.dataBlocks);
    } else if (option == "--fault") {
      valid = SetFault(drive.faults, value);
    } else if (option == "--swipe-script") {
      valid = SetSwipeScript(drive.swipe, value);
    } else if (option == "--swipe-pace-ms") {
      valid = SetSwipePace(drive.swipe, value);
    } else if (option == "--swipe-statuses") {
      valid = SetSwipeStatuses(drive.swipe, value);
    } else if (option == "--pass-phrase-file") {
      valid = !value.empty();
      if (valid) drive.passPhraseFile = Absolute(value);
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
    if (!valid) {
      error = "bad value for " + option + ": " + value;
      return std::nullopt;
    }
  }

  // --registry takes precedence over the environment, and an empty environment value counts as
  // none.
  if (result.registryDir.empty() && registryFromEnv != nullptr) result.registryDir = registryFromEnv;
  if (result.registryDir.empty()) {
    error = "no registry directory: give --registry or set AZRO_DRIVE_REGISTRY";
    return std::nullopt;
  }
  if (result.drives.empty()) {
    error = "no drive given";
    return std::nullopt;
  }
  // This is checked only after the loop, because a drive's options may come in any order.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (!seen[i].state || !seen[i].image) {
      error = "drive " + result.drives[i].name + " needs --state and --data-image";
      return std::nullopt;
    }
  }
  // The path is made absolute only now, after the fallback, so a value from the environment is
  // made absolute too.
  result.registryDir = Absolute(result.registryDir);
  if (!result.socketDir.empty()) result.socketDir = Absolute(result.socketDir);
  return result;
}

}  // namespace azro::emulator
