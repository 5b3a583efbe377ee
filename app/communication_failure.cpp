/*
 * Runs the fatal path at most once per process, on the graphical thread: it completes the texts,
 * lets the caller close its sessions, shows a critical alert and ends the process with the
 * lost-drive status.
 */
#include "app/communication_failure.h"

#include "app/alert.h"
#include "app/gui_thread.h"

#include <QObject>

void CommunicationFailurePath::take(QString& text, QString& informativeText,
                                    const std::function<void()>& closeSessions) {
  // A worker reports its failure by its event instead (AZROcryptDevice::communicationFailure).
  if (!onGuiThread()) {
    qWarning("fatal path requested off the graphical thread: ignored");
    return;
  }
  if (alreadyTaken) return;
  // Set before the sessions are closed, so a failure met while closing them returns at once
  // instead of showing a second alert.
  alreadyTaken = true;

  if (text.isNull())
    text = QObject::tr("The communication with the Velmo AZRO drive has failed for an unknown reason.");
  informativeText +=
      QLatin1Char(' ') + QObject::tr("Please quit this application, unplug and replug the Velmo AZRO drive.");

  if (closeSessions) closeSessions();

  showAlert(QObject::tr("Velmo AZRO drive"), text, informativeText, AlertCritical,
            AlertOk | AlertDefault | AlertEscape);
  appPlatform().exitProcess(communicationFailureExitStatus);
}

CommunicationFailurePath& communicationFailurePath() {
  static CommunicationFailurePath path;
  return path;
}
