/*
 * Reads and writes the fields of a fixed-size finger record kept as raw bytes: a little-endian
 * user id at bytes 4..7, the date as eight ASCII digits yyyyMMdd at bytes 8..15, and a NUL-ended
 * Latin-1 name from nameOffset to the end. Each setter changes only its own field's bytes, and
 * storedLength gives how many bytes of the record to send.
 */
#include "app/finger_record.h"

#include <algorithm>

namespace {

constexpr std::size_t userIdOffset = 4;
constexpr std::size_t dateOffset = 8;
constexpr std::size_t dateLength = 8;

int digitsValue(const char* digits, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    // Any non-digit, such as a NUL of a blank date, makes the whole field -1.
    if (digits[i] < '0' || digits[i] > '9') return -1;
    value = value * 10 + (digits[i] - '0');
  }
  return value;
}

}  // namespace

FingerRecord FingerRecord::fromStored(std::span<const std::uint8_t> stored) {
  FingerRecord record;
  // A longer stored record is cut at capacity; a shorter one fills only the leading bytes.
  const std::size_t length = std::min(stored.size(), capacity);
  std::copy_n(stored.begin(), length, record.bytes_.begin());
  return record;
}

AZROuserId FingerRecord::userId() const {
  std::uint32_t value = 0;
  // Built from byte 7 down to byte 4: bytes 01 00 00 00 give 1; a set top bit gives a negative id.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[userIdOffset + i];
  return static_cast<std::int32_t>(value);
}

void FingerRecord::setUserId(AZROuserId userId) {
  auto value = static_cast<std::uint32_t>(userId);
  for (int i = 0; i < 4; ++i, value >>= 8) bytes_[userIdOffset + i] = static_cast<std::uint8_t>(value & 0xff);
}

QByteArray FingerRecord::dateDigits() const {
  return QByteArray(reinterpret_cast<const char*>(bytes_.data() + dateOffset), dateLength);
}

QDate FingerRecord::date() const {
  const QByteArray digits = dateDigits();
  const int year = digitsValue(digits.constData(), 4);
  const int month = digitsValue(digits.constData() + 4, 2);
  const int day = digitsValue(digits.constData() + 6, 2);
  // Digits that form no real day, such as month 13, also give an invalid date from QDate.
  if (year < 0 || month < 0 || day < 0) return {};
  return QDate(year, month, day);
}

void FingerRecord::setDate(QDate date) {
  // An invalid date gives an empty string, so the field is left all NULs and reads back as
  // invalid.
  const QByteArray digits = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
  std::fill_n(bytes_.begin() + dateOffset, dateLength, 0);
  std::copy_n(digits.constData(), std::min<std::size_t>(digits.size(), dateLength), bytes_.begin() + dateOffset);
}

QString FingerRecord::name() const {
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes_.data() + nameOffset),
                             static_cast<qsizetype>(nameLength()));
}

void FingerRecord::setName(const QString& name) {
  const QByteArray latin1 = name.toLatin1();
  const qsizetype nul = latin1.indexOf('\0');
  // toLatin1 turns characters outside Latin-1 into '?'; the name is cut at its first NUL and at
  // maxNameLength.
  const std::size_t length = std::min<std::size_t>(nul < 0 ? latin1.size() : nul, maxNameLength);
  // The whole tail is zeroed first, so a shorter name leaves no bytes of the old one.
  std::fill(bytes_.begin() + nameOffset, bytes_.end(), 0);
  std::copy_n(latin1.constData(), length, bytes_.begin() + nameOffset);
}

QString FingerRecord::storedName(const QString& name) {
  // Passing the name through a blank record shows what the drive would keep, e.g. a name cut to
  // maxNameLength.
  FingerRecord record;
  record.setName(name);
  return record.name();
}

std::size_t FingerRecord::nameLength() const {
  const auto* name = bytes_.data() + nameOffset;
  const auto* end = bytes_.data() + capacity;
  // With no NUL the search stops at the end, so the length runs to the record's end.
  return static_cast<std::size_t>(std::find(name, end, 0) - name);
}

// Counts the name's bytes plus its ending NUL: a five-character name gives nameOffset + 6.
std::size_t FingerRecord::storedLength() const {
  // A name that fills the record to its end (only from the drive) is sent without a NUL.
  return std::min(nameOffset + nameLength() + 1, capacity);
}
