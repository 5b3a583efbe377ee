#include "app/worker_thread.h"

#include "app/azro_events.h"
#include "app/thread_hand_over.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <utility>

AZROcryptWorkerThread::AZROcryptWorkerThread(QObject* receiver) : receiver(receiver) {
  if (receiver) {
    // Runs inside the receiver's destruction, before its posted events are removed.
    connect(
        receiver, &QObject::destroyed, this, [this] { detachReceiver(); }, Qt::DirectConnection);
  }
  // On the thread itself, after run(): the toolkit orders this before a wait that sees the end.
  connect(
      this, &QThread::finished, this, [this] { azro::handover::release(this); }, Qt::DirectConnection);
}

AZROcryptWorkerThread::~AZROcryptWorkerThread() = default;

bool AZROcryptWorkerThread::notifyStatus(unsigned long) { return true; }

void AZROcryptWorkerThread::detachReceiver() {
  QObject* detached = nullptr;
  {
    QMutexLocker locker(&receiverLock);
    detached = std::exchange(receiver, nullptr);
  }
  if (!detached) return;
  // Posted before the detach but not delivered yet: a cancelled dialog must not act on them.
  for (int type = AZROeventStep; type <= AZROeventFormatFailed; ++type)
    QCoreApplication::removePostedEvents(detached, type);
}

bool AZROcryptWorkerThread::waitForEnd(unsigned long ms) {
  if (!wait(ms)) return false;
  azro::handover::acquire(this);
  return true;
}

bool AZROcryptWorkerThread::post(std::unique_ptr<QEvent> event) {
  QMutexLocker locker(&receiverLock);
  if (!receiver) return false;
  // The toolkit's queue delivers it on the graphical thread, which acquires it there.
  azro::handover::release(event.get());
  QCoreApplication::postEvent(receiver, event.release());
  return true;
}
