// The record the application stores on the drive with each enrolled fingerprint: rights, finger,
// user id, registration date and name. It is read back from the drive, so every read stays
// inside the record whatever the bytes hold.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Fingers are numbered from the left little finger (0) across both hands to the right little
// finger (9).
constexpr int fingerCount = 10;
constexpr bool isFingerIndex(int index) { return index >= 0 && index < fingerCount; }

// A user id, as his records carry it; the same type wherever users are looked up by id.
using AZROuserId = std::int32_t;

class FingerRecord {
 public:
  static constexpr std::size_t capacity = 96;
  static constexpr std::size_t nameOffset = 16;
  static constexpr std::size_t maxNameLength = capacity - nameOffset - 1;  // 79, then the NUL

  // A record of zeros.
  FingerRecord() = default;

  // A record as read back from the drive: the stored bytes, zeros behind them; bytes past the
  // capacity are left out.
  static FingerRecord fromStored(std::span<const std::uint8_t> stored);

  int rights() const { return bytes_[0]; }
  void setRights(int rights) { bytes_[0] = static_cast<std::uint8_t>(rights); }

  // The stored finger index, which a record from the drive may hold outside 0..9.
  int fingerIndex() const { return bytes_[1]; }
  void setFingerIndex(int index) { bytes_[1] = static_cast<std::uint8_t>(index); }

  AZROuserId userId() const;
  void setUserId(AZROuserId userId);

  // The eight date digits "yyyyMMdd" as stored.
  QByteArray dateDigits() const;
  // The date they give; invalid when they are not a date.
  QDate date() const;
  void setDate(QDate date);

  // The name in its 8-bit (Latin-1) form, up to its NUL or the end of the record.
  QString name() const;
  // Characters outside Latin-1 become '?'; a name longer than 79 bytes is cut there.
  void setName(const QString& name);
  // The name as a record gives it back once given it: the form two names are compared in.
  static QString storedName(const QString& name);

  // What is sent to the drive: the record up to and including the name's NUL (17..96 bytes).
  std::size_t storedLength() const;
  std::span<const std::uint8_t> stored() const { return {bytes_.data(), storedLength()}; }

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::size_t nameLength() const;

  std::array<std::uint8_t, capacity> bytes_{};
};
