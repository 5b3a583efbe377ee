// Renders the forms offscreen into PNG files, to look at them:
//   QT_QPA_PLATFORM=offscreen app_render_forms <folder>
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/forms/azroswipecanvasview.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/forms/passauthentication.h"
#include "app/forms/useredition.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"
#include "app/forms/userslist.h"
#include "app/style.h"
#include "finger_clicks.h"
#include "software_drive.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdio>

namespace {

bool save(QWidget &form, const QDir &folder, const QString &name, void (*shown)(QWidget &) = nullptr)
{
    form.show();
    QApplication::processEvents();
    if (shown) {
        shown(form);
        QApplication::processEvents();
    }
    const QString path = folder.filePath(name);
    if (!form.grab().save(path)) {
        std::fprintf(stderr, "app_render_forms: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), form.width(), form.height());
    return true;
}

// The enrolment dialog as the module's reports leave it; the first picture's finger has slid a
// little way down.
bool saveEnrolment(const QDir &folder, const QString &name, std::initializer_list<QEvent *> events)
{
    FingerPrintRegistration dialog(nullptr, QString(), false, childDialogFlags);
    dialog.RetryPushButton->hide();
    dialog.firstSwipe->setStepAnimate();
    for (int advance = 0; advance < 20; ++advance)
        dialog.firstSwipe->scene()->advance();
    for (QEvent *event : events) {
        QCoreApplication::sendEvent(&dialog, event);
        delete event;
    }
    for (AZROSwipeCanvasView *swipe : { dialog.firstSwipe, dialog.secondSwipe, dialog.thirdSwipe })
        swipe->animationTimer.stop();
    return save(dialog, folder, name);
}

bool renderEnrolments(const QDir &folder)
{
    bool ok = saveEnrolment(folder, QStringLiteral("enrolment-first-swipe.png"), {});
    ok = saveEnrolment(folder, QStringLiteral("enrolment-second-swipe.png"),
                       { new AZROsensorStatusEvent(13) }) && ok;
    ok = saveEnrolment(folder, QStringLiteral("enrolment-bad-swipe.png"),
                       { new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(28) }) && ok;
    ok = saveEnrolment(folder, QStringLiteral("enrolment-analysing.png"),
                       { new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14),
                         new AZROsensorStatusEvent(0) }) && ok;
    ok = saveEnrolment(folder, QStringLiteral("enrolment-images-differ.png"),
                       { new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14),
                         new AZROsensorStatusEvent(0), new AZROenrollFailedEvent(AZROtfmImagesDiffer) }) && ok;
    ok = saveEnrolment(folder, QStringLiteral("enrolment-memory-full.png"),
                       { new AZROsensorStatusEvent(13), new AZROsensorStatusEvent(14),
                         new AZROsensorStatusEvent(0), new AZROenrollFailedEvent(AZROtfmMemoryFull) }) && ok;
    return ok;
}

// The forms of users and fingerprints over a software drive that holds three users.
bool renderUserForms(const QDir &folder)
{
    SoftwareDrive drive;
    {
        PreparingLogin login;
        if (!storeUserRecords(login, { { 1, 6, 0, "20070315", "Anna Berger" }, { 1, 7, 0, "20070315", "Anna Berger" },
                                       { 0, 1, 1, "20080229", "Bruno Keller" }, { 0, 3, 1, "20080229", "Bruno Keller" },
                                       { 1, 5, 4, "20091102", "Clara Novak" }, { 1, 9, 4, "20091102", "Clara Novak" } }))
            return false;
    }
    AZROcryptDevice *session = driveSession();
    if (!session)
        return false;

    UsersList list;
    list.setAZRODevice(session);
    bool ok = save(list, folder, QStringLiteral("userslist.png"));
    list.AZROUsersListView->setCurrentItem(list.AZROUsersListView->topLevelItem(1));
    ok = save(list, folder, QStringLiteral("userslist-selected.png")) && ok;
    UsersList tool;
    tool.setAZRODevice(session);
    tool.hideHelpText();
    ok = save(tool, folder, QStringLiteral("userslist-tool.png")) && ok;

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

    AZROcryptUser anna(*session->users().value(0));
    UserFingersPage selected;
    selected.setAZROUser(&anna, false);
    ok = save(selected, folder, QStringLiteral("userfingers-selected.png"),
              [](QWidget &page) { clickFinger(static_cast<UserFingersPage &>(page), 7); })
            && ok;

    UserEdition edition(nullptr, QString(), false, childDialogFlags);
    edition.infoPage->setAZROUser(&anna, true);
    edition.fingersPage->setAZROUser(&anna, true);
    ok = save(edition, folder, QStringLiteral("useredition.png"),
              [](QWidget &dialog) { clickFinger(*static_cast<UserEdition &>(dialog).fingersPage, 6); })
            && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: app_render_forms <folder>\n", stderr);
        return 2;
    }
    QApplication::setStyle(new qmacazrostyle);
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    PassAuthentication empty(nullptr, QString(), false, topLevelDialogFlags);
    bool ok = save(empty, folder, QStringLiteral("passauth.png"));

    PassAuthentication typing(nullptr, QString(), false, topLevelDialogFlags);
    for (QLineEdit *field : { typing.PassLineEdit00, typing.PassLineEdit01, typing.PassLineEdit02 }) {
        field->blockSignals(true);
        field->setText(field == typing.PassLineEdit02 ? QStringLiteral("abc") : QStringLiteral("abcdefgh"));
    }
    typing.PassLineEdit02->setFocus();
    // As typed: the cursor after the third character, nothing selected.
    ok = save(typing, folder, QStringLiteral("passauth-typing.png"),
              [](QWidget &form) { static_cast<PassAuthentication &>(form).PassLineEdit02->end(false); })
            && ok;

    PassAuthentication refused(nullptr, QString(), false, topLevelDialogFlags);
    refused.authenticationTextLabel->setText(
            QCoreApplication::translate("PassAuthentication", "You entered a wrong pass phrase. Please try again."));
    ok = save(refused, folder, QStringLiteral("passauth-refused.png")) && ok;

    AZROSwipeCanvasView swipe;
    ok = save(swipe, folder, QStringLiteral("swipe-default.png")) && ok;
    ok = renderEnrolments(folder) && ok;
    ok = renderUserForms(folder) && ok;
    return ok ? 0 : 1;
}
