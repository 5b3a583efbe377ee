// The end of the fatal path taken when the drive stops answering: every session is closed, a
// critical alert asks to quit, unplug and replug the drive, and the process ends.
#pragma once

#include <QString>
#include <functional>

// Exit status of a process ended by a lost drive.
constexpr int communicationFailureExitStatus = 1;

class CommunicationFailurePath {
 public:
  // Takes the path on the graphical thread, once: a second call, also one made while the
  // sessions are being closed, returns at once. A null text gets the default text; the quit
  // request is appended to the informative text (the caller's strings are changed).
  //
  // Called on another thread it does nothing at all: a worker reports a failure to its dialog by
  // its event, and the dialog takes the path.
  void take(QString& text, QString& informativeText, const std::function<void()>& closeSessions);

 private:
  bool alreadyTaken = false;  // graphical thread only
};

// The process's one path, used by the sessions.
CommunicationFailurePath& communicationFailurePath();
