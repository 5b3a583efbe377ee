// Text as the drive keeps it: one byte per character, Latin-1 without control characters. Pass
// phrases and user names hold only such characters, and reach the drive unchanged.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>
#include <optional>

// A character of U+0020..U+007E or U+00A0..U+00FF: Latin-1, and no control character (whose NUL
// would also end the drive's 8-bit strings).
constexpr bool isDriveCharacter(QChar c) {
  const char16_t code = c.unicode();
  return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff);
}

bool isDriveText(QStringView text);

// The text's bytes as the drive stores them; none when a character has no place there: nothing is
// replaced and nothing left out. The caller wipes the bytes of a pass phrase.
std::optional<QByteArray> driveBytes(QStringView text);
