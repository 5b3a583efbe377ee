#include "app/drive_text.h"

#include <algorithm>

bool isDriveText(QStringView text) { return std::all_of(text.begin(), text.end(), isDriveCharacter); }

std::optional<QByteArray> driveBytes(QStringView text) {
  if (!isDriveText(text)) return std::nullopt;
  // Made at its full size at once: no grown buffer leaves pass-phrase bytes behind.
  QByteArray bytes(text.size(), Qt::Uninitialized);
  std::transform(text.begin(), text.end(), bytes.begin(), [](QChar c) { return static_cast<char>(c.unicode()); });
  return bytes;
}
