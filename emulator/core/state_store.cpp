#include "state_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "atomic_file.h"

namespace azro::emulator {
namespace {

constexpr std::string_view kHeader = "azro-drive-state 1";
constexpr std::size_t kMaxKeyLength = 128;
constexpr char kHexDigits[] = "0123456789abcdef";

bool ValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (char c : key) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = HexValue(hex[i]);
    int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

[[noreturn]] void Damaged(const std::string& path, std::size_t line) {
  throw std::runtime_error(path + ": damaged state file (line " + std::to_string(line) + ")");
}

}  // namespace

StateStore::StateStore(std::string path) : mPath(std::move(path)) {
  if (mPath.empty()) return;
  int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;  // no file yet: a factory-new drive
    throw std::runtime_error(mPath + ": cannot open the state file: " + std::strerror(errno));
  }
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      throw std::runtime_error(mPath + ": cannot read the state file: " + std::strerror(error));
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);

  std::istringstream lines(text);
  std::string line;
  std::size_t number = 1;
  if (!std::getline(lines, line) || line != kHeader) Damaged(mPath, number);
  while (std::getline(lines, line)) {
    ++number;
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) Damaged(mPath, number);
    std::string key = line.substr(0, blank);
    auto value = DecodeHex(std::string_view(line).substr(blank + 1));
    if (!ValidKey(key) || !value || !mValues.emplace(std::move(key), std::move(*value)).second) Damaged(mPath, number);
  }
}

std::optional<std::vector<std::uint8_t>> StateStore::Get(std::string_view key) const {
  auto found = mValues.find(key);
  if (found == mValues.end()) return std::nullopt;
  return found->second;
}

void StateStore::Set(std::string_view key, std::span<const std::uint8_t> value) {
  if (!ValidKey(key)) throw std::invalid_argument("malformed state key");
  auto found = mValues.find(key);
  if (found != mValues.end() && std::equal(value.begin(), value.end(), found->second.begin(), found->second.end())) {
    return;
  }
  Values next = mValues;
  next.insert_or_assign(std::string(key), std::vector<std::uint8_t>(value.begin(), value.end()));
  Save(next);
  mValues = std::move(next);
}

void StateStore::Erase(std::string_view key) {
  auto found = mValues.find(key);
  if (found == mValues.end()) return;
  Values next = mValues;
  next.erase(std::string(key));
  Save(next);
  mValues = std::move(next);
}

void StateStore::Save(const Values& values) const {
  if (mPath.empty()) return;
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, value] : values) {
    text += key;
    text += ' ';
    for (std::uint8_t byte : value) {
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0x0F];
    }
    text += '\n';
  }
  WriteFileAtomically(mPath, text, 0600);
}

}  // namespace azro::emulator
