// The fatal path of the device session, against the software drive. The path is taken once per
// process, so each case runs in a process of its own (one test per function).
#include "app/azro_crypt_device.h"
#include "app/communication_failure.h"
#include "app/device_list.h"
#include "app/forms/passauthentication.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "software_drive.h"

#include <QThread>

namespace {

using Bytes = std::vector<std::uint8_t>;

const QString defaultText =
        QStringLiteral("The communication with the Velmo AZRO drive has failed for an unknown reason. ");
const QString quitRequest =
        QStringLiteral(" Please quit this application, unplug and replug the Velmo AZRO drive. ");


void checkFatalAlert(const ScriptedPlatform &platform)
{
    QCOMPARE(platform.alerts.size(), 1);
    QCOMPARE(platform.alertThreads.first(), QThread::currentThread());
    QCOMPARE(platform.alerts.first().icon, AlertCritical);
    QCOMPARE(platform.alerts.first().text, defaultText);
    QCOMPARE(platform.alerts.first().informativeText, quitRequest);
    QCOMPARE(platform.exitStatuses, QList<int> { communicationFailureExitStatus });
}

} // namespace

class FatalPathTest : public QObject
{
    Q_OBJECT

private slots:
    void failureWhileTheWorkerLoadsUsers();
    void unreadableFingerListOnTheGraphicalThread();
};

void FatalPathTest::failureWhileTheWorkerLoadsUsers()
{
    ScriptedPlatform platform;
    SoftwareDrive drive;
    QVERIFY(initialiseDrive());
    getDeviceList();
    QCOMPARE(deviceList.size(), 1);
    AZROcryptDevice *session = deviceList.first();
    drive.breakFingerListAfterLogin();
    bool closedBeforeTheAlert = false;
    platform.onAlert = [&](const AlertSpec &) {
        closedBeforeTheAlert = deviceList.isEmpty() && drive.module().SessionState() == 12;
    };
    TraceRecorder traces;

    PassAuthentication dialog;
    runDialog(dialog, *session, [&] {
        typeText(QString::fromLatin1(adminPassPhrase));
        QTRY_COMPARE(platform.exitStatuses.size(), 1);
    });
    checkFatalAlert(platform);
    QVERIFY(closedBeforeTheAlert);
    QVERIFY(traces.anyHolds({ QStringLiteral("PTFingerList failed") }));
}

void FatalPathTest::unreadableFingerListOnTheGraphicalThread()
{
    ScriptedPlatform platform;
    SoftwareDrive drive;
    cObjectArray drives;
    QVERIFY(cAZRODevice::Enumerate(&drives));
    // Outside the drive list: the path's closing of the listed sessions leaves it alone.
    AZROcryptDevice session(dynamic_cast<cAZRODevice *>(drives.GetAt(0)));
    QCOMPARE(session.connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)),
             int(AZROconnectOk));
    drive.knobs().faults.replaceNextAnswer = Bytes { 0, 0, 0x0D, 0x02, 3, 0, 0, 0 };
    TraceRecorder traces;

    QVERIFY(session.fingerList().isEmpty());
    checkFatalAlert(platform);
    QVERIFY(traces.anyHolds({ QStringLiteral("PTFingerList failed") }));

    // Once per session.
    QString text;
    QString informativeText;
    session.communicationFailure(text, informativeText);
    QCOMPARE(platform.alerts.size(), 1);
    QVERIFY(text.isNull());
}

QTEST_MAIN(FatalPathTest)
#include "fatal_path_test.moc"
