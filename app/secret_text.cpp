#include "app/secret_text.h"

#include <string.h>

void wipeText(QString& text) {
  if (!text.isEmpty()) explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

void wipeText(QByteArray& text) {
  if (!text.isEmpty()) explicit_bzero(text.data(), static_cast<size_t>(text.size()));
  text.clear();
}
