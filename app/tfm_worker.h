// Base of the workers that run fingerprint-module commands: while a command runs, the module's
// status reports arrive through the connection's GUI callback and are posted as
// AZROeventSensorStatus; a detached worker tells the module to abort.
#pragma once

#include "app/worker_thread.h"

struct PTSession;

class AZROtfmWorkerThread : public AZROcryptWorkerThread {
  Q_OBJECT

 public:
  // Registers itself as the connection's GUI callback.
  AZROtfmWorkerThread(QObject* receiver, PTSession* tfmSession);
  // Withdraws the registration when it is still its own, so that a status report arriving
  // later (during another command on the connection) never reaches a deleted worker. The
  // session deletes a worker only once its thread has ended, and before the connection goes.
  ~AZROtfmWorkerThread() override;

  // Posts the status; false (abort) when detached.
  bool notifyStatus(unsigned long status) override;

 protected:
  PTSession* const tfmSession;
};
