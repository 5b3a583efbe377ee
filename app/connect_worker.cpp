/*
 * Runs the login and then the loading of the users on the worker thread, reporting each stage to
 * the dialog by posted events.
 */
#include "app/connect_worker.h"

#include "app/azro_crypt_device.h"
#include "app/azro_events.h"
#include "app/secret_text.h"

#include "platform/clock.h"

ConnectWorkerThread::ConnectWorkerThread(QObject* receiver, AZROcryptDevice* device, const QString& passPhrase)
    : AZROcryptWorkerThread(receiver),
      device(device),
      // A buffer of its own, shared with no string of the dialog, so that wiping it wipes it.
      passPhrase(passPhrase.constData(), passPhrase.size()) {}

ConnectWorkerThread::~ConnectWorkerThread() { wipeText(passPhrase); }

void ConnectWorkerThread::run() {
  post(std::make_unique<AZROstepEvent>(AZROstepConnect));
  const int result = device->connectWithPassPhrase(passPhrase);
  // Wiped as soon as the login has used it, not kept while the users load; the destructor wipes it
  // too.
  wipeText(passPhrase);
  if (result != AZROconnectOk) {
    azro::platform::CurrentClock().Sleep(connectFailurePauseMs);
    post(std::make_unique<AZROconnectFailedEvent>(result));
    return;
  }

  post(std::make_unique<AZROstepEvent>(AZROstepLoadUsers));
  device->users();
  // A drive failure met while loading the users is reported as a failed connect, never as done.
  if (device->takeWorkerFailure()) {
    post(std::make_unique<AZROconnectFailedEvent>(AZROconnectFailure));
    return;
  }
  post(std::make_unique<AZROdoneEvent>(0));
}
