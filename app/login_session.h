// What the pass-phrase dialog needs of a device session: start the login worker, stop it, and the
// fatal path. The session over a drive implements it; tests put a scripted session in its place.
#pragma once

#include <QString>

class QObject;

// Result of a login with a pass phrase, also the value of AZROeventConnectFailed.
enum AZROconnectResult {
  AZROconnectOk = 0,
  AZROconnectRejected = 1,  // the drive refused the pass phrase
  AZROconnectFailure = 2,   // the drive could not be reached
};

class LoginSession {
 public:
  // Stops any worker of the session, then starts the login worker with its own copy of the
  // pass phrase; the worker posts its events (AZROeventStep, AZROeventConnectFailed,
  // AZROeventDone) to the receiver.
  virtual void startConnect(QObject* receiver, const QString& passPhrase) = 0;

  // Detaches the running worker from its receiver and ends it.
  virtual void stopWorker() = 0;

  // The fatal path: null strings give the default texts. Does not return in the program.
  virtual void communicationFailure(QString& text, QString& informativeText) = 0;

 protected:
  ~LoginSession() = default;
};
