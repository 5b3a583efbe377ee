// The login with the pass phrase the administrator entered, followed by the loading of the users,
// on the session's worker thread.
#pragma once

#include "app/worker_thread.h"

#include <QString>

class AZROcryptDevice;

// Pause before a refused or failed login is reported.
constexpr unsigned connectFailurePauseMs = 750;

class ConnectWorkerThread final : public AZROcryptWorkerThread {
  Q_OBJECT

 public:
  // Keeps its own copy of the pass phrase until the login has used it.
  ConnectWorkerThread(QObject* receiver, AZROcryptDevice* device, const QString& passPhrase);
  ~ConnectWorkerThread() override;

 protected:
  // Posts AZROeventStep 0, then AZROeventConnectFailed with the login's result, or
  // AZROeventStep 1 and, once the users are loaded, AZROeventDone (AZROeventConnectFailed 2
  // when the drive failed while loading them).
  void run() override;

 private:
  AZROcryptDevice* device;
  QString passPhrase;
};
