// The ways a checkable button is turned on: a person's click, the accessible "Toggle" action that
// screen readers and voice control call, and code. Only the click emits clicked().
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMetaType>
#include <QTest>

enum class CheckRoute { Click, AccessibleToggle, SetChecked };
Q_DECLARE_METATYPE(CheckRoute)

// The route a test's table names: "toggle" the accessible action, "set" code, anything else a click.
inline CheckRoute checkRouteNamed(const QString& name) {
  if (name == QLatin1String("toggle")) return CheckRoute::AccessibleToggle;
  if (name == QLatin1String("set")) return CheckRoute::SetChecked;
  return CheckRoute::Click;
}

// Turns the button on by that route. For a button that is off, or one that its exclusive group
// keeps on (then only the click does anything: it is clicked again).
inline void turnOn(QAbstractButton* button, CheckRoute route) {
  switch (route) {
    case CheckRoute::Click: QTest::mouseClick(button, Qt::LeftButton); break;
    case CheckRoute::AccessibleToggle: {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
      QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
      const QString toggle = QAccessibleActionInterface::toggleAction();
      QVERIFY2(actions && actions->actionNames().contains(toggle), qPrintable(button->objectName()));
      actions->doAction(toggle);
      break;
    }
    case CheckRoute::SetChecked: button->setChecked(true); break;
  }
}
