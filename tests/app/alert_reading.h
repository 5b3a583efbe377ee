// What a screen reader reads of an alert: its two texts as the toolkit's message box shows them.
#pragma once

#include "app/alert_box.h"

#include <QAccessible>
#include <QLabel>

struct ReadAlert {
  QString text;
  QString informativeText;
};

inline QString readLabel(const QMessageBox& box, const char* name) {
  auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
  if (!label) return QStringLiteral("(no label %1)").arg(QString::fromLatin1(name));
  QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(label);
  return reading ? reading->text(QAccessible::Name) : QStringLiteral("(not accessible)");
}

// The alert as it would be shown: built, never run.
inline ReadAlert readAloud(const AlertSpec& alert) {
  const AlertBox box(alert);
  return {readLabel(box, "qt_msgbox_label"), readLabel(box, "qt_msgbox_informativelabel")};
}
