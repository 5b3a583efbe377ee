// Renders the forms offscreen into PNG files, to look at them:
//   QT_QPA_PLATFORM=offscreen app_render_forms <folder>
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/device_list.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/azrocrypttool.h"
#include "app/forms/azroswipecanvasview.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/forms/formattingpage.h"
#include "app/forms/initializationpage.h"
#include "app/forms/introductionpage.h"
#include "app/forms/licencepage.h"
#include "app/forms/pass_phrase_sheet.h"
#include "app/forms/passauthentication.h"
#include "app/forms/passphrasepage.h"
#include "app/forms/passprintpage.h"
#include "app/forms/useredition.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"
#include "app/forms/userslist.h"
#include "app/forms/wizardcompletepage.h"
#include "app/pictures.h"
#include "app/style.h"
#include "finger_clicks.h"
#include "scripted_platform.h"
#include "software_drive.h"
#include "stand_in_pages.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Saves the picture under that name in the folder, with the format taken from the name's suffix.
// On failure it writes to stderr and returns false. On success it prints the path and size to
// stdout, so a run lists every picture it made.
bool write(const QPixmap& picture, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  if (!picture.save(path)) {
    std::fprintf(stderr, "app_render_forms: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
  return true;
}

// Shows the form and runs pending events so it is laid out and painted before the grab. The
// optional hook runs only once the form is visible, for clicks or typing that need a shown widget,
// and events run again so its effect is painted. The form stays shown, so saving it again grabs it
// as the earlier hook left it.
bool save(QWidget& form, const QDir& folder, const QString& name, void (*shown)(QWidget&) = nullptr) {
  form.show();
  QApplication::processEvents();
  if (shown) {
    shown(form);
    QApplication::processEvents();
  }
  return write(form.grab(), folder, name);
}

// Twenty-four characters, taken eight at a time by the pass phrase fields: a field whose name ends
// in 2 gets mid(16, 8), "ABCDEFGH".
const QString samplePassPhrase = QStringLiteral("abcdefgh12345678ABCDEFGH");

// A character the drive cannot store, entered into the field as a person would: the field refuses it.
void enterRefusedCharacter(QLineEdit* field) {
  // Focus puts the cursor in the picture. Unlike setText(), insert() validates the result as
  // typing would, so a field that refuses the character keeps its text as it was.
  field->setFocus();
  field->insert(QString::fromUtf8("Ж"));
}

// What a person would have done on the page before going on.
void fillIn(QWidget* page) {
  // click() rather than setChecked(), so the page's clicked handlers run as they would for a mouse
  // click.
  if (auto* licence = qobject_cast<LicencePage*>(page)) licence->IAgreeRadioButton->click();
  if (auto* entry = qobject_cast<PassPhrasePage*>(page)) {
    // The last digit of each field's name picks its eight characters, so both rows get the same
    // three parts; PassLineEdit01 and PassLineEdit11 both take mid(8, 8), "12345678".
    for (QLineEdit* field : {entry->PassLineEdit00, entry->PassLineEdit01, entry->PassLineEdit02, entry->PassLineEdit10,
                             entry->PassLineEdit11, entry->PassLineEdit12})
      field->setText(samplePassPhrase.mid(8 * (field->objectName().back().digitValue()), 8));
    // Focus ends on the last field, as it would after typing the last part.
    entry->PassLineEdit12->setFocus();
  }
  if (auto* mode = qobject_cast<EncryptModePage*>(page)) mode->TripleDESRadioButton->click();
  if (auto* info = qobject_cast<UserInfoPage*>(page)) info->nameLineEdit->setText(QStringLiteral("Dora Lindqvist"));
}

// A page that takes text, part typed and then refusing a character; false for the other pages.
bool refuseACharacter(QWidget* page) {
  if (auto* entry = qobject_cast<PassPhrasePage*>(page)) {
    // The first field holds a whole part and the second holds three characters, "123", before the
    // refused character goes into the second. fillIn() later overwrites these fields with
    // setText().
    entry->PassLineEdit00->setText(samplePassPhrase.left(8));
    entry->PassLineEdit01->setText(samplePassPhrase.mid(8, 3));
    enterRefusedCharacter(entry->PassLineEdit01);
    return true;
  }
  if (auto* info = qobject_cast<UserInfoPage*>(page)) {
    info->nameLineEdit->setText(QStringLiteral("Dora"));
    enterRefusedCharacter(info->nameLineEdit);
    return true;
  }
  return false;
}

// The assistant at each of its pages, stepped by its own Next inside its modal loop, then
// cancelled: "<prefix>-<n>-<page>.png", as shown and, where the page asks for input, filled in.
bool saveAssistant(AZROcryptDevice* session, bool initialization, const QList<QWidget*>& pages, const QDir& folder,
                   const QString& prefix) {
  // It is installed only for this call; its destructor uninstalls it once the wizard is gone.
  ScriptedPlatform platform;  // the cancel question is answered Yes
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  for (QWidget* page : pages) wizard.addPage(page);
  bool ok = true;
  // The timer fires once exec() has entered the wizard's modal loop, so every page is grabbed from
  // inside that loop. The reject() at the end closes the loop and lets exec() return. The locals
  // captured by reference outlive the lambda, because exec() blocks until it has run.
  QTimer::singleShot(0, &wizard, [&] {
    for (int i = 0; i < pages.size(); ++i) {
      QApplication::processEvents();
      // For example, prefix "assistant" with the third page, PassPhrasePage, gives
      // "assistant-3-passphrasepage", the whole name lower-cased.
      const QString name =
          QStringLiteral("%1-%2-%3").arg(prefix).arg(i + 1).arg(pages[i]->metaObject()->className()).toLower();
      // The call comes before "&& ok", so every picture is still written after one has failed.
      ok = write(wizard.grab(), folder, name + QStringLiteral(".png")) && ok;
      // This is read before any input, so a "-filled" picture is taken only for pages whose Next
      // stayed disabled until they were filled in, plus EncryptModePage whatever its Next showed.
      const bool wasComplete = wizard.nextPushButton->isEnabled();
      // The refused picture is taken before fillIn(), which then replaces the part-typed text.
      if (refuseACharacter(pages[i])) {
        QApplication::processEvents();
        ok = write(wizard.grab(), folder, name + QStringLiteral("-refused.png")) && ok;
      }
      fillIn(pages[i]);
      QApplication::processEvents();
      if (!wasComplete || qobject_cast<EncryptModePage*>(pages[i]))
        ok = write(wizard.grab(), folder, name + QStringLiteral("-filled.png")) && ok;
      // There is no step after the last page, so that page is grabbed and the wizard is then
      // rejected from it.
      if (i + 1 < pages.size()) wizard.pageFwd();
    }
    wizard.reject();
  });
  wizard.exec(session, initialization);
  return ok;
}

// Paints the pass phrase sheet straight into an image rather than through a printer. The painter
// is ended before the image is converted, so all of the painting is in it.
bool saveSheet(const QDir& folder) {
  // An A4 page at screen resolution, as the printer reports it.
  QImage sheet(794, 1123, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  paintPassPhraseSheet(painter, sheet.rect(), passPhraseSheetLine(samplePassPhrase),
                       loadPixmap(QStringLiteral("velmologo-small.png")));
  painter.end();
  return write(QPixmap::fromImage(sheet), folder, QStringLiteral("passphrase-sheet.png"));
}

// Both assistants over a factory-state software drive in this process.
bool saveAssistants(const QDir& folder) {
  SoftwareDrive drive;
  getDeviceList();
  // getDeviceList() fills the global deviceList from the drive that now exists. The first session
  // is logged in with the factory pass phrase before the assistants use it.
  AZROcryptDevice* session = deviceList.value(0);
  if (!session ||
      session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)) != AZROconnectOk) {
    std::fputs("app_render_forms: the software drive did not take the factory pass phrase\n", stderr);
    return false;
  }
  // The initialization assistant with its nine pages in order, then the new-user assistant with
  // two, both over the same logged-in session.
  bool ok =
      saveAssistant(session, true,
                    {new IntroductionPage, new LicencePage, new PassPhrasePage, new PassPrintPage, new EncryptModePage,
                     new UsersList, new InitializationPage, new FormattingStandIn, new WizardCompletePage},
                    folder, QStringLiteral("assistant"));
  ok = saveAssistant(session, false, {new UserInfoPage, new UserFingersPage}, folder, QStringLiteral("newuser")) && ok;
  return ok;
}

// The enrolment dialog as the module's reports leave it; the first picture's finger has slid a
// little way down.
bool saveEnrolment(const QDir& folder, const QString& name, std::initializer_list<QEvent*> events) {
  FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
  // The retry button is hidden, and the first picture's animation is stepped twenty times by hand,
  // so the picture comes out the same on each run.
  dialog.RetryPushButton->hide();
  dialog.firstSwipe->setStepAnimate();
  for (int advance = 0; advance < 20; ++advance) dialog.firstSwipe->scene()->advance();
  // Each event is sent synchronously in the order listed and deleted afterwards, since sendEvent()
  // does not take ownership.
  for (QEvent* event : events) {
    QCoreApplication::sendEvent(&dialog, event);
    delete event;
  }
  // All three animations are stopped, so none moves between these events and the grab.
  for (AZROSwipeCanvasView* swipe : {dialog.firstSwipe, dialog.secondSwipe, dialog.thirdSwipe})
    swipe->animationTimer.stop();
  return save(dialog, folder, name);
}

bool renderEnrolments(const QDir& folder) {
  // Each picture starts from a fresh dialog, so each list replays the earlier events before its
  // own; each later list begins with the one before it.
  bool ok = saveEnrolment(folder, QStringLiteral("enrolment-first-swipe.png"), {});
  ok = saveEnrolment(folder, QStringLiteral("enrolment-second-swipe.png"), {new AZROsensorStatusEvent(13)}) && ok;
  ok = saveEnrolment(folder, QStringLiteral("enrolment-bad-swipe.png"),
                     {new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(28)}) &&
       ok;
  ok = saveEnrolment(folder, QStringLiteral("enrolment-analysing.png"),
                     {new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14), new AZROsensorStatusEvent(0)}) &&
       ok;
  ok = saveEnrolment(folder, QStringLiteral("enrolment-images-differ.png"),
                     {new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14), new AZROsensorStatusEvent(0),
                      new AZROenrollFailedEvent(AZROtfmImagesDiffer)}) &&
       ok;
  ok = saveEnrolment(folder, QStringLiteral("enrolment-memory-full.png"),
                     {new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14), new AZROsensorStatusEvent(0),
                      new AZROenrollFailedEvent(AZROtfmMemoryFull)}) &&
       ok;
  return ok;
}

// The forms of users and fingerprints over a software drive that holds three users.
bool renderUserForms(const QDir& folder) {
  SoftwareDrive drive;
  {
    // The records are stored through a login of their own, scoped so it is over before
    // driveSession() opens the session the forms use. There are six records, two sharing each
    // name.
    PreparingLogin login;
    if (!storeUserRecords(login, {{1, 6, 0, "20070315", "Anna Berger"},
                                  {1, 7, 0, "20070315", "Anna Berger"},
                                  {0, 1, 1, "20080229", "Bruno Keller"},
                                  {0, 3, 1, "20080229", "Bruno Keller"},
                                  {1, 5, 4, "20091102", "Clara Novak"},
                                  {1, 9, 4, "20091102", "Clara Novak"}}))
      return false;
  }
  AZROcryptDevice* session = driveSession();
  if (!session) return false;

  UsersList list;
  list.setAZRODevice(session);
  bool ok = save(list, folder, QStringLiteral("userslist.png"));
  // Selects the second row of the list for the selected picture.
  list.AZROUsersListView->setCurrentItem(list.AZROUsersListView->topLevelItem(1));
  ok = save(list, folder, QStringLiteral("userslist-selected.png")) && ok;
  // A second list with its help text hidden, as the management tool shows it.
  UsersList tool;
  tool.setAZRODevice(session);
  tool.hideHelpText();
  ok = save(tool, folder, QStringLiteral("userslist-tool.png")) && ok;

  // A user not yet saved, on the session, for the pictures of a new user's pages.
  AZROcryptUser newUser(session);
  UserInfoPage info;
  info.setAZROUser(&newUser, false);
  ok = save(info, folder, QStringLiteral("userinfo-new.png")) && ok;
  info.nameLineEdit->setText(QStringLiteral("Dora Lindqvist"));
  info.ROradioButton->setChecked(true);
  ok = save(info, folder, QStringLiteral("userinfo-typed.png")) && ok;

  UserFingersPage noFingers;
  noFingers.setAZROUser(&newUser, false);
  ok = save(noFingers, folder, QStringLiteral("userfingers-new.png")) && ok;

  // Built from the session's user with id 0, so these pages work on their own object rather than
  // the session's.
  AZROcryptUser anna(*session->users().value(0));
  UserFingersPage selected;
  selected.setAZROUser(&anna, false);
  // The finger is clicked only after the page is shown.
  ok = save(selected, folder, QStringLiteral("userfingers-selected.png"),
            [](QWidget& page) { clickFinger(static_cast<UserFingersPage&>(page), 7); }) &&
       ok;

  AZROCryptTool manage(nullptr, QString(), false, topLevelDialogFlags);
  manage.usersList->setAZRODevice(session);
  manage.usersList->hideHelpText();
  // The same dialog is saved twice; the second show() changes nothing, and only the hook's button
  // switches the page.
  ok = save(manage, folder, QStringLiteral("tool-users.png"),
            [](QWidget& tool) { static_cast<AZROCryptTool&>(tool).UsersToolButton->click(); }) &&
       ok;
  ok = save(manage, folder, QStringLiteral("tool-advanced.png"),
            [](QWidget& tool) { static_cast<AZROCryptTool&>(tool).AdvancedToolButton->click(); }) &&
       ok;

  UserEdition edition(nullptr, QString(), false, childDialogFlags);
  edition.infoPage->setAZROUser(&anna, true);
  edition.fingersPage->setAZROUser(&anna, true);
  // The finger picked for the first picture stays selected in the second, which only adds the
  // refused character.
  ok = save(edition, folder, QStringLiteral("useredition.png"),
            [](QWidget& dialog) { clickFinger(*static_cast<UserEdition&>(dialog).fingersPage, 6); }) &&
       ok;
  ok = save(edition, folder, QStringLiteral("useredition-refused.png"),
            [](QWidget& dialog) { enterRefusedCharacter(static_cast<UserEdition&>(dialog).infoPage->nameLineEdit); }) &&
       ok;
  return ok;
}

// The formatting page after the worker's steps: waiting for the disk a while, then formatting,
// then done.
bool renderFormatting(const QDir& folder) {
  FormattingPage page;
  bool ok = true;
  // Each state holds the step event, the number of progress ticks to give by hand and the picture
  // name.
  const struct {
    int step;
    int ticks;
    const char* name;
  } states[]{{AZROstepSetup, 0, "formatting-setup.png"},
             {AZROstepWaitDisk, 30, "formatting-waiting.png"},
             {AZROstepFormat, 60, "formatting-format.png"}};
  for (const auto& state : states) {
    AZROstepEvent step(state.step);
    QCoreApplication::sendEvent(&page, &step);
    // The page's own timer is stopped so that only the ticks counted here move the progress:
    // thirty for the waiting picture, sixty for the formatting one.
    page.progressTimer->stop();
    for (int tick = 0; tick < state.ticks; ++tick) page.timerprogress();
    ok = save(page, folder, QString::fromLatin1(state.name)) && ok;
  }
  // The done event comes last, after the formatting state.
  AZROdoneEvent done(0);
  QCoreApplication::sendEvent(&page, &done);
  return save(page, folder, QStringLiteral("formatting-done.png")) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The exit status is 2 for wrong arguments, 1 when any picture failed and 0 otherwise.
  if (argc != 2) {
    std::fputs("usage: app_render_forms <folder>\n", stderr);
    return 2;
  }
  // The application takes ownership of the style.
  QApplication::setStyle(new qmacazrostyle);
  // The folder is not created here; if it is missing, every write fails.
  const QDir folder(QString::fromLocal8Bit(argv[1]));

  PassAuthentication empty(nullptr, QString(), false, topLevelDialogFlags);
  bool ok = save(empty, folder, QStringLiteral("passauth.png"));

  PassAuthentication typing(nullptr, QString(), false, topLevelDialogFlags);
  for (QLineEdit* field : {typing.PassLineEdit00, typing.PassLineEdit01, typing.PassLineEdit02}) {
    // Signals stay blocked, so filling the fields triggers none of the form's reactions to edits.
    // The third field gets only three characters, as if typing were still under way.
    field->blockSignals(true);
    field->setText(field == typing.PassLineEdit02 ? QStringLiteral("abc") : QStringLiteral("abcdefgh"));
  }
  typing.PassLineEdit02->setFocus();
  // As typed: the cursor after the third character, nothing selected.
  ok = save(typing, folder, QStringLiteral("passauth-typing.png"),
            [](QWidget& form) { static_cast<PassAuthentication&>(form).PassLineEdit02->end(false); }) &&
       ok;

  PassAuthentication refused(nullptr, QString(), false, topLevelDialogFlags);
  // The message goes through translation, so it shows as a loaded translation would give it.
  refused.authenticationTextLabel->setText(
      QCoreApplication::translate("PassAuthentication", "You entered a wrong pass phrase. Please try again."));
  ok = save(refused, folder, QStringLiteral("passauth-refused.png")) && ok;

  PassAuthentication refusedCharacter(nullptr, QString(), false, topLevelDialogFlags);
  // Three characters come first, so the refused one is tried after them.
  refusedCharacter.PassLineEdit00->setText(QStringLiteral("abc"));
  ok = save(refusedCharacter, folder, QStringLiteral("passauth-refused-character.png"),
            [](QWidget& form) { enterRefusedCharacter(static_cast<PassAuthentication&>(form).PassLineEdit00); }) &&
       ok;

  // The assistants and the user forms each make their own software drive.
  ok = saveAssistants(folder) && ok;
  ok = saveSheet(folder) && ok;

  AZROSwipeCanvasView swipe;
  ok = save(swipe, folder, QStringLiteral("swipe-default.png")) && ok;
  ok = renderEnrolments(folder) && ok;
  ok = renderUserForms(folder) && ok;
  ok = renderFormatting(folder) && ok;
  return ok ? 0 : 1;
}
