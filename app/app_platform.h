// What the application asks of the platform beyond its own windows: running an alert and ending
// the process. Both go through the platform in force, so that tests can answer alerts and watch
// the process end without ending themselves.
#pragma once

#include <QString>
#include <array>

// Icons of an alert, numbered as the message-box icons of the toolkit.
enum AlertIcon {
  AlertNoIcon = 0,
  AlertInformation = 1,
  AlertWarning = 2,
  AlertCritical = 3,
  AlertQuestion = 4,
};

// One alert as the platform shows it: up to three buttons by position (1 the default position,
// 2 the cancel position, 3 the other one); an empty text means no button at that position.
struct AlertSpec {
  QString title;
  QString text;
  QString informativeText;
  AlertIcon icon = AlertNoIcon;
  std::array<QString, 3> buttonTexts;
  int defaultPosition = 1;  // 1..3
  int cancelPosition = 0;   // 1..3, or 0 when Escape presses nothing
};

class AppPlatform {
 public:
  virtual ~AppPlatform() = default;

  // Runs the alert modally; returns the position (1..3) of the button pressed.
  virtual int runAlert(const AlertSpec& alert) = 0;

  // Ends the process with the status. The platform of the program does not return; a test's
  // platform records the status and returns, and its callers then simply return as well.
  virtual void exitProcess(int status) = 0;
};

// The platform in force: the toolkit's message box and the real process exit, unless another
// was installed.
AppPlatform& appPlatform();

// Installs a platform (not owned; it must outlive its use); null restores the program's own.
void installAppPlatform(AppPlatform* platform);
