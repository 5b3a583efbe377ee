/*
 * Writes and reads the state file's text: a header line, one "key hex" line per entry in map
 * order, then an end line carrying the SHA-256 of everything before it. Decoding checks the header
 * first, then the trailing checksum over the whole body, and only then parses lines, so a cut or
 * changed byte is reported before any content is used. Parsing also requires keys to be valid,
 * strictly ascending and unique, so a decoded file re-encodes to the same text. Problems with the
 * text are raised as StateFileDamage, with a line number where one applies.
 */
#include "emulator/core/state_file_format.h"

#include <openssl/evp.h>

#include <array>
#include <span>

namespace azro::emulator {
namespace {

constexpr std::string_view kHeader = "azro-drive-state 2";
constexpr std::string_view kOldHeader = "azro-drive-state 1";
constexpr std::string_view kEndPrefix = "end ";
constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    // High nibble first, in lowercase, so byte 0xA3 becomes "a3"; DecodeHex accepts only this
    // form.
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
}

// SHA-256 of the text, in lowercase hexadecimal.
std::string Checksum(std::string_view text) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int size = 0;
  // A failure inside OpenSSL, or a digest of unexpected length, is a plain runtime_error rather
  // than StateFileDamage, because the text itself is not at fault.
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != digest.size()) {
    throw std::runtime_error("cannot compute the state file's checksum");
  }
  std::string hex;
  AppendHex(hex, digest);
  return hex;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Uppercase digits are refused, so "A3" does not decode and each value has exactly one spelling.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool DecodeHex(std::string_view hex, std::vector<std::uint8_t>& bytes) {
  // An odd count would leave half a byte, so "abc" fails.
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

[[noreturn]] void DamagedLine(std::size_t line, const std::string& what) {
  throw StateFileDamage("line " + std::to_string(line) + ": " + what);
}

void CheckHeader(std::string_view text) {
  if (text.empty()) throw StateFileDamage("the file is empty");
  // With no line feed, find gives npos and the whole text counts as the first line.
  const std::string_view first = text.substr(0, text.find('\n'));
  if (first == kOldHeader) {
    throw StateFileDamage(
        "format 1 carries no checksum, so damage cannot be told apart from content; "
        "delete the file for a drive fresh from the factory");
  }
  if (first != kHeader) throw StateFileDamage("this is not a drive state file of format 2");
}

// The text before the end line, once the end line's checksum has been found to match it.
std::string_view CheckedBody(std::string_view text) {
  // CheckHeader has already refused an empty text, so back() is valid here.
  if (text.back() != '\n') throw StateFileDamage("the file is cut short: it does not end with a line feed");
  // The search starts before the final line feed, so it finds the one that ends the previous line.
  // For "h\nend x\n", previous is 1, endStart is 2, endLine is "end x" and body is "h\n".
  const std::size_t previous = text.rfind('\n', text.size() - 2);
  const std::size_t endStart = previous == std::string_view::npos ? 0 : previous + 1;
  const std::string_view endLine = text.substr(endStart, text.size() - 1 - endStart);
  if (!endLine.starts_with(kEndPrefix)) throw StateFileDamage("the file is cut short: its end line is missing");
  const std::string_view body = text.substr(0, endStart);
  // The body includes the header and every key line with their line feeds, which is exactly the
  // text EncodeStateFile hashed.
  if (endLine.substr(kEndPrefix.size()) != Checksum(body)) {
    throw StateFileDamage("the checksum does not match: the file was changed or partly lost");
  }
  return body;
}

}  // namespace

bool IsValidStateKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxStateKeyLength) return false;
  for (char c : key) {
    // Bytes from 0x80 up are refused whether char is signed (they are negative, so at most 0x20)
    // or unsigned (they are at least 0x7F).
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::string EncodeStateFile(const StateValues& values) {
  std::string text(kHeader);
  text += '\n';
  // The map yields keys in ascending order, the order DecodeStateFile demands.
  for (const auto& [key, value] : values) {
    text += key;
    text += ' ';
    AppendHex(text, value);
    text += '\n';
  }
  // The checksum is taken before the end line is appended, so it covers the header and key lines
  // only.
  const std::string checksum = Checksum(text);
  text += kEndPrefix;
  text += checksum;
  text += '\n';
  return text;
}

StateValues DecodeStateFile(std::string_view text) {
  CheckHeader(text);
  std::string_view body = CheckedBody(text);
  // CheckHeader ensures the first line is the header, which cannot also be the end line, so the
  // body holds it with its line feed and find does not return npos here.
  body.remove_prefix(body.find('\n') + 1);  // the header
  StateValues values;
  for (std::size_t number = 2; !body.empty(); ++number) {
    const std::size_t lineEnd = body.find('\n');
    const std::string_view line = body.substr(0, lineEnd);
    // Every body line ends with a line feed, so lineEnd is always found.
    body.remove_prefix(lineEnd + 1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) DamagedLine(number, "no blank between key and value");
    const std::string_view key = line.substr(0, blank);
    if (!IsValidStateKey(key)) DamagedLine(number, "malformed key");
    std::vector<std::uint8_t> value;
    // Everything after the first blank is the value; an empty value is valid and decodes to no
    // bytes.
    if (!DecodeHex(line.substr(blank + 1), value)) DamagedLine(number, "the value is not lowercase hexadecimal");
    // Keys stand in byte order, as the writer puts them, so a file reads back to the same text.
    if (!values.empty() && key <= values.rbegin()->first) {
      DamagedLine(number, "the key " + std::string(key) +
                              (key == values.rbegin()->first ? " appears twice" : " is out of order"));
    }
    // Each key is greater than every key before it, so hinting at end() places the insertion
    // directly.
    values.emplace_hint(values.end(), key, std::move(value));
  }
  return values;
}

}  // namespace azro::emulator
