/*
 * Converts a RegistryRecord to and from lines of key=value text, each ending in a line feed.
 * FormatRecord always writes the service class and socket path, the other fields only when set,
 * and one media line per name in order. ParseRecord walks the text line by line, accepts each
 * single-valued key once and media any number of times, and refuses the whole text at the first
 * line that breaks a rule. genericNode is neither written nor read.
 */
#include "wire/registry_record.h"

#include <charconv>

namespace azro::wire {
namespace {

constexpr std::string_view kServiceClass = "service-class";
constexpr std::string_view kSocketPath = "socket-path";
constexpr std::string_view kUsbSerial = "usb-serial";
constexpr std::string_view kGuid = "guid";
constexpr std::string_view kMedia = "media";
constexpr std::string_view kDataImagePath = "data-image-path";

void PutLine(std::string& text, std::string_view key, std::string_view value) {
  text.append(key).append("=").append(value).append("\n");
}

// Bytes 0x00 to 0x1F and DEL count as control characters; bytes 0x80 and above pass, so UTF-8 text
// is kept.
bool HasControlCharacter(std::string_view value) {
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading plus or blank, stop != end rejects trailing text such as 5x, and
  // an out-of-range value sets an error.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Stores a single-valued key once; false when it was already seen.
bool SetOnce(std::string& field, bool& seen, std::string_view value) {
  if (seen) return false;
  seen = true;
  field = value;
  return true;
}

}  // namespace

std::string FormatRecord(const RegistryRecord& record) {
  std::string text;
  PutLine(text, kServiceClass, record.serviceClass);
  PutLine(text, kSocketPath, record.socketPath);
  if (!record.usbSerial.empty()) PutLine(text, kUsbSerial, record.usbSerial);
  // to_string writes a negative GUID with its minus sign, which ParseNumber reads back.
  if (record.guid) PutLine(text, kGuid, std::to_string(*record.guid));
  for (const auto& name : record.media) PutLine(text, kMedia, name);
  if (!record.dataImagePath.empty()) PutLine(text, kDataImagePath, record.dataImagePath);
  return text;
}

std::optional<RegistryRecord> ParseRecord(std::string_view text) {
  RegistryRecord record;
  bool seenService = false, seenSocket = false, seenSerial = false, seenImage = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without a line feed makes the whole text invalid rather than being dropped.
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with a line feed
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);

    const std::size_t equals = line.find('=');
    // The key ends at the first equals sign, so a value may itself contain '=', as in disk=1.sock.
    // A carriage return before the line feed is refused as a control character.
    if (equals == std::string_view::npos || HasControlCharacter(line)) return std::nullopt;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    bool accepted = false;
    if (key == kServiceClass) {
      accepted = SetOnce(record.serviceClass, seenService, value);
    } else if (key == kSocketPath) {
      accepted = SetOnce(record.socketPath, seenSocket, value);
    } else if (key == kUsbSerial) {
      accepted = SetOnce(record.usbSerial, seenSerial, value);
    } else if (key == kDataImagePath) {
      accepted = SetOnce(record.dataImagePath, seenImage, value);
    } else if (key == kGuid) {
      auto number = ParseNumber(value);
      // A second guid line fails because the first already set record.guid; overwriting it does
      // not matter, since the record is discarded on failure.
      accepted = number && !record.guid;
      record.guid = number;
    } else if (key == kMedia) {
      record.media.emplace_back(value);
      accepted = true;
    }
    // Unknown keys, an empty key and keys that differ only in case leave accepted false.
    if (!accepted) return std::nullopt;
  }
  return record;
}

}  // namespace azro::wire
