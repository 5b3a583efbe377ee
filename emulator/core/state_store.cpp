/*
 * Keeps the drive's named byte strings in memory and writes them through to the state file on
 * every change. The constructor loads and verifies an existing file. Owners then declare keys with
 * Require, Allow and AllowFamily, after which CheckKeys compares the loaded keys with those
 * declarations. Set and Erase build the changed map in a copy, save that copy, and only then
 * replace mValues, so a failed write leaves the memory as it was. Factory values from Require are
 * filled in only when no file was read.
 */
#include "emulator/core/state_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "emulator/core/atomic_file.h"
#include "emulator/core/state_file_format.h"

namespace azro::emulator {
namespace {

// Reads the whole file; nothing when it does not exist.
std::optional<std::string> ReadStateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw std::runtime_error(path + ": cannot open the state file: " + std::strerror(errno));
  }
  std::string text;
  char chunk[4096];
  ssize_t n;
  // A read of 0 bytes is the end of the file; EINTR restarts the read.
  while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      const int error = errno;
      ::close(fd);
      throw std::runtime_error(path + ": cannot read the state file: " + std::strerror(error));
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// "<prefix><n>" with n in canonical decimal (no sign, no leading zero) below count.
bool InFamily(std::string_view key, std::string_view prefix, std::uint32_t count) {
  if (!key.starts_with(prefix)) return false;
  const std::string_view digits = key.substr(prefix.size());
  // Empty and leading-zero digits are refused so each member has one spelling: with prefix "slot"
  // and count 8, "slot7" matches but "slot07", "slot" and "slot8" do not.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return false;
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars fails on a sign or on a value beyond 32 bits, and the end check refuses trailing
  // characters such as the "x" in "7x".
  return error == std::errc() && end == digits.data() + digits.size() && n < count;
}

}  // namespace

StateStore::StateStore(std::string path) : mPath(std::move(path)) {
  // With an empty path nothing is read or removed, and Save writes nothing, so the store lives in
  // memory only.
  if (mPath.empty()) return;
  // A write cut short by a kill or a power cut leaves its temporary file; the state file itself is whole.
  RemoveLeftoverTemporaries(mPath);
  const auto text = ReadStateFile(mPath);
  if (!text) return;  // no file yet: a factory-new drive
  try {
    mValues = DecodeStateFile(*text);
  } catch (const StateFileDamage& damage) {
    throw std::runtime_error(mPath + ": damaged state file: " + damage.what());
  }
  // From here on Require adds no factory values, so a required key missing from the file is
  // reported by CheckKeys rather than filled in.
  mWritten = true;
}

void StateStore::Require(std::string_view key, std::span<const std::uint8_t> factoryValue) {
  // insert_or_assign lets a later Require turn a key that was only allowed into a required one,
  // while Allow's try_emplace never makes a required key optional.
  mKeys.insert_or_assign(std::string(key), true);
  // try_emplace keeps a value that is already present, so the first factory value given for a key
  // stands.
  if (!mWritten) mValues.try_emplace(std::string(key), factoryValue.begin(), factoryValue.end());
}

void StateStore::Allow(std::string_view key) { mKeys.try_emplace(std::string(key), false); }

void StateStore::AllowFamily(std::string_view prefix, std::uint32_t count) {
  // Declaring the same prefix again replaces its count.
  mFamilies.insert_or_assign(std::string(prefix), count);
}

bool StateStore::Declared(std::string_view key) const {
  if (mKeys.contains(key)) return true;
  return std::any_of(mFamilies.begin(), mFamilies.end(),
                     [&](const auto& family) { return InFamily(key, family.first, family.second); });
}

void StateStore::CheckKeys() const {
  for (const auto& [key, value] : mValues) {
    if (!Declared(key)) throw std::runtime_error(mPath + ": damaged state file: unknown key " + key);
  }
  for (const auto& [key, required] : mKeys) {
    if (required && !mValues.contains(key)) {
      throw std::runtime_error(mPath + ": damaged state file: the required key " + key + " is missing");
    }
  }
}

std::optional<std::vector<std::uint8_t>> StateStore::Get(std::string_view key) const {
  auto found = mValues.find(key);
  if (found == mValues.end()) return std::nullopt;
  return found->second;
}

void StateStore::Set(std::string_view key, std::span<const std::uint8_t> value) {
  if (!IsValidStateKey(key) || !Declared(key)) throw std::invalid_argument("undeclared or malformed state key");
  auto found = mValues.find(key);
  // An unchanged value returns early, so no file is written.
  if (found != mValues.end() && std::equal(value.begin(), value.end(), found->second.begin(), found->second.end())) {
    return;
  }
  Values next = mValues;
  next.insert_or_assign(std::string(key), std::vector<std::uint8_t>(value.begin(), value.end()));
  Save(next);
  mValues = std::move(next);
}

void StateStore::Erase(std::string_view key) {
  // Only required keys are refused. An absent key returns without writing, and the key is not
  // checked against the declarations.
  if (mKeys.contains(key) && mKeys.find(key)->second) throw std::invalid_argument("a required state key stays");
  auto found = mValues.find(key);
  if (found == mValues.end()) return;
  Values next = mValues;
  next.erase(found->first);
  Save(next);
  mValues = std::move(next);
}

void StateStore::Save(const Values& values) const {
  if (mPath.empty()) return;
  // Mode 0600 gives the owner read and write access only.
  WriteFileAtomically(mPath, EncodeStateFile(values), 0600);
}

}  // namespace azro::emulator
