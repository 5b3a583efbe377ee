// Start-up of the configuration tool: one instance, translation, style, the one drive, and the
// dialog it needs.
//
// Not built yet: the driver-package check, the initialisation assistant for a drive in factory
// state (start-up ends after the probe with a trace line) and the management tool after a
// successful login (start-up closes the session and ends).
#include "app/alert.h"
#include "app/application.h"
#include "app/azro_crypt_device.h"
#include "app/device_list.h"
#include "app/forms/form_conventions.h"
#include "app/forms/passauthentication.h"
#include "app/style.h"
#include "app/translation.h"

#include "cObjectArray.h"
#include "device/cDiskDevice.h"

#include <azro/drive_settings.h>

#include <QDebug>
#include <QLocale>
#include <QTranslator>

namespace {

void startUpAlert(const char *text, const char *informativeText)
{
    showAlert(QObject::tr("Velmo AZRO drive"), QObject::tr(text), QObject::tr(informativeText),
              AlertCritical, AlertOk);
}

bool someDiskUnlocked()
{
    cObjectArray disks;
    return cDiskDevice::Enumerate(&disks) && disks.GetAt(0) != nullptr;
}

// The one drive: in factory state, initialised, or gone.
void configure(AZROcryptDevice *theAZRO)
{
    theAZRO->setSessionState(AZROsessionConfiguring);
    const int probe = theAZRO->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase));
    if (probe == AZROconnectFailure) {
        QString text;
        QString informativeText;
        theAZRO->communicationFailure(text, informativeText);
        return;
    }
    if (probe == AZROconnectOk) {
        qDebug("drive in factory state: its initialisation is not available yet");
        return;
    }
    PassAuthentication dialog(nullptr, QString(), false, topLevelDialogFlags);
    if (dialog.exec(theAZRO))
        qDebug("logged in: the management tool is not available yet");
}

} // namespace

int main(int argc, char **argv)
{
    QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
    if (app.isRunning())
        return 0;

    QTranslator translator;
    loadTranslation(translator, QLocale::system().name(), translationDirectory());
    QCoreApplication::installTranslator(&translator);

    QApplication::setStyle(new qmacazrostyle);

    const QList<AZROcryptDevice *> *sessions = getDeviceList();
    if (sessions->isEmpty() && someDiskUnlocked()) {
        startUpAlert(QT_TRANSLATE_NOOP("QObject", "Your AZRO drive is already unlocked."),
                     QT_TRANSLATE_NOOP("QObject", "To configure your drive, please unplug and replug it."));
    } else if (sessions->isEmpty()) {
        startUpAlert(QT_TRANSLATE_NOOP("QObject", "There seem to be no AZRO drive connected."),
                     QT_TRANSLATE_NOOP("QObject", "Please plug in a AZRO drive before using this application."));
    } else if (sessions->size() > 1) {
        startUpAlert(QT_TRANSLATE_NOOP("QObject", "Several Velmo AZRO drives are connected to this computer."),
                     QT_TRANSLATE_NOOP("QObject", "In order to use this application, please plug only the AZRO drive that you want to configure."));
    } else {
        configure(sessions->first());
    }

    if (!cleanDeviceList())
        qDebug("cleanDeviceList failed");
    return 0;
}
