/*
 * Routes the fingerprint module's status reports to the worker. The constructor registers
 * tfmGuiCallback with the worker as its context. The callback turns notifyStatus into the module's
 * answer, 1 to go on and 0 to abort.
 */
#include "app/tfm_worker.h"

#include "app/azro_events.h"

#include "device/PTCommand.h"

#include <memory>

namespace {

// The connection's GUI callback; the context is the worker that registered it.
std::int32_t tfmGuiCallback(void* context, std::uint32_t, std::uint8_t* answer, std::uint32_t status, std::uint8_t,
                            std::uint32_t, const PTDataBlock*) {
  auto* worker = static_cast<AZROtfmWorkerThread*>(context);
  *answer = worker->notifyStatus(status) ? 1 : 0;
  // The return value is always 0; the decision travels in *answer.
  return 0;
}

}  // namespace

AZROtfmWorkerThread::AZROtfmWorkerThread(QObject* receiver, PTSession* tfmSession)
    : AZROcryptWorkerThread(receiver), tfmSession(tfmSession) {
  PTSetGuiCallback(tfmSession, 0, 0, tfmGuiCallback, this);
}

AZROtfmWorkerThread::~AZROtfmWorkerThread() {
  // Comparing guiContext keeps a later worker's registration on the same session in place.
  if (tfmSession && tfmSession->guiContext == this) PTSetGuiCallback(tfmSession, 0, 0, nullptr, nullptr);
}

bool AZROtfmWorkerThread::notifyStatus(unsigned long status) {
  return post(std::make_unique<AZROsensorStatusEvent>(status));
}
