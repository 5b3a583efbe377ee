#include "app/worker_thread.h"

#include <QCoreApplication>
#include <QMutexLocker>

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
    QMutexLocker locker(&receiverLock);
    receiver = nullptr;
}

bool AZROcryptWorkerThread::post(std::unique_ptr<QEvent> event)
{
    QMutexLocker locker(&receiverLock);
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, event.release());
    return true;
}
