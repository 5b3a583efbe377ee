// The whole tool worked as a person does, over runs of its start-up against one drive: the
// initialisation assistant of a drive in factory state and, with the drive plugged in again, the
// pass-phrase dialog and the management tool. Each run's dialogs are queued on a sequence before
// the start-up runs them; pictures are taken at each moment worth seeing.
#pragma once

#include "app/azro_events.h"
#include "app/communication_failure.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/azrocrypttool.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/formattingpage.h"
#include "app/forms/licencepage.h"
#include "app/forms/passauthentication.h"
#include "app/forms/userslist.h"
#include "app/forms/wizardcompletepage.h"
#include "dialog_sequence.h"
#include "users_list_driver.h"

#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

// Does something when the watched object is about to receive an event of that type.
class BeforeEvent : public QObject {
 public:
  BeforeEvent(QObject& watched, QEvent::Type type, std::function<void()> action)
      : type(type), action(std::move(action)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A worker's posted event comes by the toolkit's queue: taken over before its type is read.
    receiveWorkerEvent(event);
    if (event->type() == type) action();
    return QObject::eventFilter(watched, event);
  }

 private:
  const QEvent::Type type;
  const std::function<void()> action;
};

// The snapshot of a run that takes no pictures.
inline void noPicture(QWidget&, const QString&) {}

// The users each run makes, and the fingers they enrol.
inline const QString firstUser = QStringLiteral("Anna Berger");
inline const QList<int> firstUserFingers{1, 2};
inline const QString secondUser = QStringLiteral("Bruno Keller");
inline const QList<int> secondUserFingers{6, 7};

// What a run of the assistant meets on its users page and does there, and how its formatting ends.
struct AssistantRun {
  QStringList listed;         // the users the page lists when it is reached: those the drive kept
  QString added = firstUser;  // the user then added with his fingers; none when empty
  QList<int> addedFingers = firstUserFingers;
  bool formattingFails = false;  // the formatting ends in the fatal path instead of the completion page
};

// The nine pages of the assistant with the pass phrase, Triple DES and, by default, the first user
// with two fingers; the formatting ends it, and Finish closes it. A failed formatting leaves the
// assistant to the sequence, as the process would end.
inline void walkTheAssistant(DialogSequence& sequence, ScriptedPlatform& platform, const QString& passPhrase,
                             const Snapshot& shot, const AssistantRun& run = {}) {
  sequence.then<AZROInstallWizard>([&platform, passPhrase, shot, run](AZROInstallWizard& wizard) {
    const auto page = [&](const char* moment) { shot(wizard, QString::fromLatin1(moment)); };
    const auto next = [&] { QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton); };
    const auto current = [&] { return wizard.WizardPageStack->currentWidget(); };

    page("introduction");
    next();
    page("licence");
    QTest::mouseClick(wizard.findChild<LicencePage*>()->IAgreeRadioButton, Qt::LeftButton);
    page("licence-agreed");
    next();
    typeText(passPhrase);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeText(passPhrase);
    page("pass-phrase");
    QVERIFY(wizard.nextPushButton->isEnabled());
    next();
    page("pass-phrase-sheet");
    next();
    QTest::mouseClick(wizard.findChild<EncryptModePage*>()->TripleDESRadioButton, Qt::LeftButton);
    page("encryption-mode");
    next();

    auto* users = wizard.findChild<UsersList*>();
    QCOMPARE(current(), users);
    page("users");
    QCOMPARE(namesOf(*users), run.listed);
    QCOMPARE(wizard.nextPushButton->isEnabled(), !run.listed.isEmpty());
    if (!run.added.isEmpty()) {
      addUserThroughAssistant(*users, platform, run.added, std::nullopt, run.addedFingers, true, shot);
      QCOMPARE(namesOf(*users), run.listed + QStringList{run.added});
      page("users-added");
    }
    QVERIFY(wizard.nextPushButton->isEnabled());
    next();
    page("initialization");
    // The page as it stands when the worker reports it done: formatting.
    BeforeEvent formatted(*wizard.findChild<FormattingPage*>(), AZROdoneEvent::eventType, [&] { page("formatting"); });
    next();

    QCOMPARE(current(), wizard.findChild<FormattingPage*>());
    // Waiting, partitioning and formatting, with generous room for a busy machine.
    if (run.formattingFails) {
      QTRY_COMPARE_WITH_TIMEOUT(platform.exitStatuses, QList<int>{communicationFailureExitStatus}, 120000);
      page("formatting-failed");
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(current() == wizard.findChild<WizardCompletePage*>(), 120000);
    QVERIFY(platform.exitStatuses.isEmpty());
    page("complete");
    QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Finish"));
    next();
    QVERIFY(!wizard.isVisible());
  });
}

// The pass-phrase dialog of an initialised drive, the pass phrase typed and taken.
inline void logIn(DialogSequence& sequence, const QString& passPhrase, const Snapshot& shot) {
  sequence.then<PassAuthentication>([passPhrase, shot](PassAuthentication& login) {
    shot(login, QStringLiteral("login"));
    typeText(passPhrase);
    shot(login, QStringLiteral("login-typed"));
    QTRY_VERIFY_WITH_TIMEOUT(!login.isVisible(), 30000);
    QCOMPARE(login.result(), int(QDialog::Accepted));
  });
}

// The second run: the pass phrase, then in the management tool the second user added, the first
// removed, a look at the advanced page, and "Unlock drive".
inline void walkTheManagementTool(DialogSequence& sequence, ScriptedPlatform& platform, const QString& passPhrase,
                                  const Snapshot& shot) {
  logIn(sequence, passPhrase, shot);
  sequence.then<AZROCryptTool>([&platform, shot](AZROCryptTool& tool) {
    UsersList& users = *tool.usersList;
    QTRY_VERIFY(tool.UsersToolButton->isChecked());
    QCOMPARE(namesOf(users), QStringList{firstUser});
    shot(tool, QStringLiteral("tool-users"));
    addUserThroughAssistant(users, platform, secondUser, CheckRoute::Click, secondUserFingers, true, shot);
    QCOMPARE(namesOf(users), (QStringList{firstUser, secondUser}));
    shot(tool, QStringLiteral("tool-user-added"));
    removeListedUser(users, platform, firstUser);
    QCOMPARE(namesOf(users), QStringList{secondUser});
    shot(tool, QStringLiteral("tool-user-removed"));
    QTest::mouseClick(tool.AdvancedToolButton, Qt::LeftButton);
    shot(tool, QStringLiteral("tool-advanced"));
    QTest::mouseClick(tool.UsersToolButton, Qt::LeftButton);
    QTest::mouseClick(tool.UnlockPushButton, Qt::LeftButton);
    QVERIFY(!tool.isVisible());
    QCOMPARE(tool.result(), int(QDialog::Accepted));
  });
}
