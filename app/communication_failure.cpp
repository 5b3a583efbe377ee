#include "app/communication_failure.h"

#include "app/alert.h"
#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QObject>

void CommunicationFailurePath::take(QString &text, QString &informativeText,
                                    const std::function<void()> &closeSessions)
{
    if (onGuiThread()) {
        takeOnGuiThread(text, informativeText, closeSessions);
        return;
    }
    QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, text, informativeText, closeSessions]() mutable {
                takeOnGuiThread(text, informativeText, closeSessions);
            },
            Qt::QueuedConnection);
}

void CommunicationFailurePath::takeOnGuiThread(QString &text, QString &informativeText,
                                               const std::function<void()> &closeSessions)
{
    if (alreadyTaken)
        return;
    alreadyTaken = true;

    if (text.isNull())
        text = QObject::tr("The communication with the Velmo AZRO drive has failed for an unknown reason.");
    informativeText += QLatin1Char(' ')
            + QObject::tr("Please quit this application, unplug and replug the Velmo AZRO drive.");

    if (closeSessions)
        closeSessions();

    showAlert(QObject::tr("Velmo AZRO drive"), text, informativeText, AlertCritical,
              AlertOk | AlertDefault | AlertEscape);
    appPlatform().exitProcess(communicationFailureExitStatus);
}

CommunicationFailurePath &communicationFailurePath()
{
    static CommunicationFailurePath path;
    return path;
}
