/*
 * Turns message-box style arguments into an AlertSpec, has the platform in force run it, and maps
 * the pressed position back to a button code. planAlert labels each present button with its custom
 * text or the standard translated one, and takes the default and cancel positions from the flag
 * bits. alertAnswer then strips those flags from the code at the pressed position.
 */
#include "app/alert.h"

#include <QObject>

namespace {

AlertIcon alertIcon(int icon) {
  // Codes outside 0..4 show no icon.
  if (icon >= AlertNoIcon && icon <= AlertQuestion) return static_cast<AlertIcon>(icon);
  return AlertNoIcon;
}

}  // namespace

QString standardButtonText(int buttonCode) {
  const int button = buttonCode & AlertButtonMask;
  switch (button) {
    case AlertOk: return QObject::tr("OK");
    case AlertCancel: return QObject::tr("Cancel");
    case AlertYes: return QObject::tr("Yes");
    case AlertNo: return QObject::tr("No");
    default: return QStringLiteral("error: untranslated button text %1").arg(button);
  }
}

AlertSpec planAlert(const QString& title, const QString& text, const QString& informativeText, int icon,
                    const std::array<int, 3>& buttonCodes, const std::array<QString, 3>& customTexts) {
  AlertSpec alert;
  alert.title = title;
  // Both texts end in a blank, so an empty informative text still shows as one.
  alert.text = text + QLatin1Char(' ');
  alert.informativeText = informativeText + QLatin1Char(' ');
  alert.icon = alertIcon(icon);

  for (int i = 0; i < 3; ++i) {
    const int code = buttonCodes[i];
    if (code == AlertNoButton) continue;
    alert.buttonTexts[i] = customTexts[i].isEmpty() ? standardButtonText(code) : customTexts[i];
  }
  for (int i = 0; i < 3; ++i) {
    if (buttonCodes[i] & AlertDefault) {
      // Positions count from 1; with no default flag the spec keeps its default position of 1.
      alert.defaultPosition = i + 1;
      break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Example: codes {Ok|Default|Escape, Cancel|Escape, 0} give cancel position 2, because the
    // first code is also the default.
    if ((buttonCodes[i] & AlertEscape) && !(buttonCodes[i] & AlertDefault)) {
      alert.cancelPosition = i + 1;
      break;
    }
  }
  return alert;
}

int alertAnswer(const std::array<int, 3>& buttonCodes, int pressedPosition) {
  switch (pressedPosition) {
    case 1: return buttonCodes[0] & AlertButtonMask;
    case 3: return buttonCodes[2] & AlertButtonMask;
    // Any position other than 1 or 3, including 0 when no button closed the alert, answers with
    // the second code.
    default: return buttonCodes[1] & AlertButtonMask;
  }
}

int showAlert(const QString& title, const QString& text, const QString& informativeText, int icon, int button0,
              int button1, int button2, const QString& buttonText0, const QString& buttonText1,
              const QString& buttonText2) {
  const std::array<int, 3> codes{button0, button1, button2};
  const AlertSpec alert = planAlert(title, text, informativeText, icon, codes, {buttonText0, buttonText1, buttonText2});
  return alertAnswer(codes, appPlatform().runAlert(alert));
}
