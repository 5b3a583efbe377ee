/*
 * Runs the tool from start to exit. Core dumps are turned off, then a second instance exits at
 * once, and the translation loads. If the system component is missing, the tool offers to install
 * it and quits. Otherwise it sets the style, finds the drives and configures the only one, then
 * cleans the device list.
 */
#include "app/start_up.h"

#include "app/alert.h"
#include "app/application.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/device_list.h"
#include "app/driver_check.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/azrocrypttool.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/form_conventions.h"
#include "app/forms/formattingpage.h"
#include "app/forms/initializationpage.h"
#include "app/forms/introductionpage.h"
#include "app/forms/licencepage.h"
#include "app/forms/passauthentication.h"
#include "app/forms/passphrasepage.h"
#include "app/forms/passprintpage.h"
#include "app/forms/userslist.h"
#include "app/forms/wizardcompletepage.h"
#include "app/secret_text.h"
#include "app/style.h"
#include "app/translation.h"

#include "cObjectArray.h"
#include "device/cDiskDevice.h"

#include <azro/factory_pass_phrase.h>

#include <QDebug>
#include <QLocale>
#include <QTranslator>

namespace {

// The texts are marked with QT_TRANSLATE_NOOP in the "QObject" context and translated only here.
void startUpAlert(int icon, const char* text, const char* informativeText) {
  showAlert(QObject::tr("Velmo AZRO drive"), QObject::tr(text), QObject::tr(informativeText), icon, AlertOk);
}

bool someDiskUnlocked() {
  cObjectArray disks;
  // True when the disk enumeration succeeds and returns at least one disk.
  return cDiskDevice::Enumerate(&disks) && disks.GetAt(0) != nullptr;
}

void runInitialisationAssistant(AZROcryptDevice* theAZRO) {
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  // The page order is the assistant's step order; the wizard takes each page.
  for (QWidget* page : std::initializer_list<QWidget*>{
           new IntroductionPage, new LicencePage, new PassPhrasePage, new PassPrintPage, new EncryptModePage,
           new UsersList, new InitializationPage, new FormattingPage, new WizardCompletePage})
    wizard.addPage(page);
  // Finish hands the assistant's own user over; initialising, the users list made the users.
  if (wizard.exec(theAZRO, true) == QDialog::Accepted) delete wizard.createdUser();
}

void runManagementTool(AZROcryptDevice* theAZRO) {
  {
    // Kept in its own block so the login dialog is destroyed before the management tool opens.
    PassAuthentication login(nullptr, QString(), false, topLevelDialogFlags);
    if (!login.exec(theAZRO)) return;
  }
  AZROCryptTool tool(nullptr, QString(), false, topLevelDialogFlags);
  const int result = tool.exec(theAZRO);
  if (result == QDialog::Accepted) {
    // Only an accepted tool leaves the drive set to unlock when the session closes.
    theAZRO->setUnlockOnClose();
  } else if (result == DriveReset) {
    startUpAlert(AlertInformation, QT_TRANSLATE_NOOP("QObject", "Your AZRO drive has been reset."),
                 QT_TRANSLATE_NOOP("QObject",
                                   "This application will now quit. You will be prompted for new "
                                   "settings the next time you launch it."));
  }
}

// The one drive: in factory state, initialised, or gone.
void configure(AZROcryptDevice* theAZRO) {
  theAZRO->setSessionState(AZROsessionConfiguring);
  // The factory pass phrase tells the drive's state: accepted means it is still in factory state,
  // rejected means it has been initialised.
  const int probe = theAZRO->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase));
  if (probe == AZROconnectFailure) {
    QString text;
    QString informativeText;
    // The null strings give the fatal path's default texts.
    theAZRO->communicationFailure(text, informativeText);
  } else if (probe == AZROconnectOk) {
    runInitialisationAssistant(theAZRO);
  } else {
    runManagementTool(theAZRO);
  }
}

// Exactly one session leads to configuration; a null list, no sessions or several sessions each
// get their own alert.
void dispatch(const QList<AZROcryptDevice*>* sessions) {
  if (!sessions) {
    startUpAlert(AlertCritical,
                 QT_TRANSLATE_NOOP("QObject", "The application could not get a list of AZRO drives connected."),
                 QT_TRANSLATE_NOOP("QObject", "Please plug in a AZRO drive before using this application."));
  } else if (sessions->isEmpty() && someDiskUnlocked()) {
    startUpAlert(AlertCritical, QT_TRANSLATE_NOOP("QObject", "Your AZRO drive is already unlocked."),
                 QT_TRANSLATE_NOOP("QObject", "To configure your drive, please unplug and replug it."));
  } else if (sessions->isEmpty()) {
    startUpAlert(AlertCritical, QT_TRANSLATE_NOOP("QObject", "There seem to be no AZRO drive connected."),
                 QT_TRANSLATE_NOOP("QObject", "Please plug in a AZRO drive before using this application."));
  } else if (sessions->size() > 1) {
    startUpAlert(AlertCritical,
                 QT_TRANSLATE_NOOP("QObject", "Several Velmo AZRO drives are connected to this computer."),
                 QT_TRANSLATE_NOOP("QObject",
                                   "In order to use this application, please plug only the AZRO "
                                   "drive that you want to configure."));
  } else {
    configure(sessions->first());
  }
}

}  // namespace

int runTool(QMacAzroApplication& app) {
  // Turned off first, before any pass phrase is held; a refusal is only traced.
  if (!turnCoreDumpsOff()) qDebug("core dumps could not be turned off");
  if (app.isRunning()) return 0;

  QTranslator translator;
  loadTranslation(translator, QLocale::system().name(), translationDirectory());
  QCoreApplication::installTranslator(&translator);

  // Drives are looked for only at the next start, whatever the answer.
  if (driverNeedsInstalling()) {
    runDriverPrompt();
    return 0;
  }

  // The style is set only when the tool goes on to show its dialogs.
  QApplication::setStyle(new qmacazrostyle);
  dispatch(getDeviceList());

  // Runs after every path through dispatch; a failure is only traced.
  if (!cleanDeviceList()) qDebug("cleanDeviceList failed");
  return 0;
}
