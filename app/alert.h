// The one alert function of the application: warnings, errors and confirmations, in the icon and
// button codes of the toolkit's message box.
#pragma once

#include "app/app_platform.h"

#include <QString>
#include <array>

// A button code: the low byte names the button, the flags above it mark it.
enum AlertButtonCode {
  AlertNoButton = 0x000,
  AlertOk = 0x001,
  AlertCancel = 0x002,
  AlertYes = 0x003,
  AlertNo = 0x004,
  AlertDefault = 0x100,
  AlertEscape = 0x200,  // escape only when the same code is not also the default
  AlertButtonMask = 0x0ff,
};

// The translated standard text of a code's button; a button the application does not know is
// labelled with its number.
QString standardButtonText(int buttonCode);

// What the platform is asked to show for the codes and custom texts (empty: standard text).
AlertSpec planAlert(const QString& title, const QString& text, const QString& informativeText, int icon,
                    const std::array<int, 3>& buttonCodes, const std::array<QString, 3>& customTexts);

// The low byte of the code of the button at a pressed position.
int alertAnswer(const std::array<int, 3>& buttonCodes, int pressedPosition);

// Shows a modal alert (graphical thread only) and returns the low byte of the pressed button's
// code. The title is taken and not shown.
int showAlert(const QString& title, const QString& text, const QString& informativeText, int icon, int button0,
              int button1 = AlertNoButton, int button2 = AlertNoButton, const QString& buttonText0 = QString(),
              const QString& buttonText1 = QString(), const QString& buttonText2 = QString());
