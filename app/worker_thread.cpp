#include "app/worker_thread.h"

#include "app/azro_events.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <utility>

AZROcryptWorkerThread::AZROcryptWorkerThread(QObject *receiver)
    : receiver(receiver)
{
    if (receiver) {
        // Runs inside the receiver's destruction, before its posted events are removed.
        connect(receiver, &QObject::destroyed, this, [this] { detachReceiver(); },
                Qt::DirectConnection);
    }
}

AZROcryptWorkerThread::~AZROcryptWorkerThread() = default;

bool AZROcryptWorkerThread::notifyStatus(unsigned long)
{
    return true;
}

void AZROcryptWorkerThread::detachReceiver()
{
    QObject *detached = nullptr;
    {
        QMutexLocker locker(&receiverLock);
        detached = std::exchange(receiver, nullptr);
    }
    if (!detached)
        return;
    // Posted before the detach but not delivered yet: a cancelled dialog must not act on them.
    for (int type = AZROeventStep; type <= AZROeventFormatFailed; ++type)
        QCoreApplication::removePostedEvents(detached, type);
}

bool AZROcryptWorkerThread::post(std::unique_ptr<QEvent> event)
{
    QMutexLocker locker(&receiverLock);
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, event.release());
    return true;
}
