#include "app/secret_text.h"

#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>

// explicit_bzero is not removed as a dead store; data() first gives the string its own buffer.
void wipeText(QString& text) {
  // The length counts QChar units, so the byte count is size times sizeof(QChar).
  if (!text.isEmpty()) explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

void wipeText(QByteArray& text) {
  if (!text.isEmpty()) explicit_bzero(text.data(), static_cast<size_t>(text.size()));
  text.clear();
}

bool turnCoreDumpsOff() {
  const rlimit none{0, 0};
  // Both steps are needed: a zero core size limit, and a process marked not dumpable.
  return setrlimit(RLIMIT_CORE, &none) == 0 && prctl(PR_SET_DUMPABLE, 0) == 0;
}
