#include "app/alert_box.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

QMessageBox::Icon toolkitIcon(AlertIcon icon) {
  switch (icon) {
    case AlertInformation:
    case AlertQuestion:  // a question is a note alert, like information
      return QMessageBox::Information;
    case AlertWarning: return QMessageBox::Warning;
    case AlertCritical: return QMessageBox::Critical;
    case AlertNoIcon: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

AlertBox::AlertBox(const AlertSpec& alert, QWidget* parent) : QMessageBox(parent) {
  // The title is deliberately not shown: the alert names no window.
  setIcon(toolkitIcon(alert.icon));
  // The texts carry names, paths and a service's words: shown as they are, never read as markup.
  setTextFormat(Qt::PlainText);
  setText(alert.text);
  setInformativeText(alert.informativeText);
  // The informative text has a label of its own, which the box leaves guessing.
  if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    informative->setTextFormat(Qt::PlainText);

  // The first button stands rightmost and the third leftmost: added from the third on, with one
  // role for all, the button box keeps that order.
  for (int position = 3; position >= 1; --position) {
    const QString& label = alert.buttonTexts[position - 1];
    if (label.isEmpty()) continue;
    buttons[position - 1] = addButton(label, QMessageBox::ActionRole);
  }
  if (QPushButton* byDefault = buttonAt(alert.defaultPosition)) setDefaultButton(byDefault);
  if (QPushButton* cancel = buttonAt(alert.cancelPosition)) {
    setEscapeButton(cancel);
    hasCancelButton = true;
  }
}

QPushButton* AlertBox::buttonAt(int position) const {
  if (position < 1 || position > 3) return nullptr;
  return buttons[position - 1];
}

int AlertBox::pressedPosition() const {
  for (int position = 1; position <= 3; ++position) {
    if (buttons[position - 1] && clickedButton() == buttons[position - 1]) return position;
  }
  return 0;
}

void AlertBox::keyPressEvent(QKeyEvent* event) {
  // The toolkit makes a lone button the escape button; an alert without a cancel button
  // ignores Escape instead.
  if (!hasCancelButton && event->matches(QKeySequence::Cancel)) return;
  QMessageBox::keyPressEvent(event);
}

void AlertBox::closeEvent(QCloseEvent* event) {
  if (!hasCancelButton) {
    event->ignore();
    return;
  }
  QMessageBox::closeEvent(event);
}
