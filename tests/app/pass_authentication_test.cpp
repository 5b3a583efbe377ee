// The pass-phrase dialog driven by the keyboard against a scripted session whose login worker is
// a real thread.
#include "app/forms/form_conventions.h"
#include "app/forms/passauthentication.h"
#include "app/style.h"
#include "dialog_driver.h"
#include "scripted_platform.h"
#include "scripted_session.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Three blocks of eight, one per field, so the block found in a field shows where the focus was:
// "abcdefgh" in the first, "12345678" in the second, "ABCDEFGH" in the third.
const QString passPhrase = QStringLiteral("abcdefgh12345678ABCDEFGH");
const QString prompt = QStringLiteral("Please enter your pass phrase to access the configuration tool.");
const QString wrongPassPhrase = QStringLiteral("You entered a wrong pass phrase. Please try again.");
const QString refusedCharacter = QStringLiteral("This character cannot be used in a pass phrase.");
// Eight Cyrillic letters fill one field. Every row that uses them expects the refusal text and no
// login.
const QString cyrillic = QString::fromUtf8("ЖЖЖЖЖЖЖЖ");

}  // namespace

// Each test makes its own dialog and ScriptedSession. The session records every login started in
// passPhrases and hands over its script one event at a time on next(), so the tests decide when
// each step reaches the dialog.
class PassAuthenticationTest : public QObject {
  Q_OBJECT

 private slots:
  // Set once before any dialog is built, so the fonts and sizes checked below are those under this
  // style.
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void builtAsDesigned();
  void focusMovesAfterTheEighthAndSixteenthCharacter();
  void fewerThan24CharactersStartNothing();
  void pastingEachFieldStartsTheLogin();
  void onlyWhatTheDriveStoresIsLetIn_data();
  void onlyWhatTheDriveStoresIsLetIn();
  void refusalGivesWayToTheStatusItCovered();
  void wrongPassPhraseClearsTheFieldsForAnotherTry();
  void successAcceptsTheDialog();
  void unknownStepsAreIgnoredAndOtherFailuresRefuse();
  void cancelBeforeAnyLogin();
  void cancelDuringTheLoginStopsTheWorker();
  void cancelDropsAResultAlreadyQueued_data();
  void cancelDropsAResultAlreadyQueued();
  void neverSmallerThanDesigned();
  void communicationFailureTakesTheFatalPathOnTheGraphicalThread();
  void returnKeyDoesNothing();
  void passPhraseIsNeverTraced();
};

// Built with top-level flags and shown only near the end, for the size and tab order; everything
// before that reads settings only.
void PassAuthenticationTest::builtAsDesigned() {
  PassAuthentication dialog(nullptr, QString(), false, topLevelDialogFlags);
  QCOMPARE(dialog.objectName(), QStringLiteral("PassAuthentication"));
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmo AZRO drive"));
  QCOMPARE(dialog.welcomeTextLabel->text(), QStringLiteral("<b>Welcome</b>"));
  QCOMPARE(dialog.authenticationTextLabel->text(), prompt);
  QCOMPARE(dialog.textLabel1->text(), QStringLiteral("-"));
  QCOMPARE(dialog.textLabel1_2->text(), QStringLiteral("-"));
  QCOMPARE(dialog.CancelPushButton->text(), QStringLiteral("Cancel"));
  QCOMPARE(dialog.ConfigurePushButton->text(), QStringLiteral("Configure the AZRO"));
  // The default button is hidden and disabled, so there is no enabled default for Return to press;
  // returnKeyDoesNothing checks that the keys change nothing.
  QVERIFY(dialog.ConfigurePushButton->isHidden());
  QVERIFY(!dialog.ConfigurePushButton->isEnabled());
  QVERIFY(dialog.ConfigurePushButton->isDefault());
  QVERIFY(!dialog.CancelPushButton->autoDefault());
  QCOMPARE(dialog.CancelPushButton->focusPolicy(), Qt::NoFocus);
  QCOMPARE(dialog.CancelPushButton->minimumSize(), QSize(80, 32));
  QCOMPARE(dialog.CancelPushButton->maximumHeight(), 32);
  QCOMPARE(dialog.welcomeTextLabel->font().family(), QStringLiteral("Lucida Grande"));
  QCOMPARE(dialog.welcomeTextLabel->font().pixelSize(), 13);
  QCOMPARE(dialog.authenticationTextLabel->font().pixelSize(), 11);
  QVERIFY(dialog.authenticationTextLabel->minimumSize().width() >= 382);
  QVERIFY(dialog.authenticationTextLabel->minimumSize().height() >= 47);

  for (QLineEdit* field : {dialog.PassLineEdit00, dialog.PassLineEdit01, dialog.PassLineEdit02}) {
    // Eight characters in each of three fields: the 24 characters a login needs.
    QCOMPARE(field->maxLength(), 8);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(!field->dragEnabled());
    QCOMPARE(field->font().family(), QStringLiteral("Monaco CE"));
    QCOMPARE(field->font().pixelSize(), 12);
    QVERIFY(QFontInfo(field->font()).fixedPitch());
    QCOMPARE(field->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(field->parentWidget(), dialog.PassButtonGroup);
    // Wide enough for all eight characters and the cursor.
    QVERIFY(field->maximumWidth() > QFontMetrics(field->font()).horizontalAdvance(QString(9, QChar(0x2022))));
  }
  // No label names the fields: their own names say which characters each holds.
  QCOMPARE(dialog.PassLineEdit00->accessibleName(), QStringLiteral("Pass phrase, characters 1 to 8"));
  QCOMPARE(dialog.PassLineEdit01->accessibleName(), QStringLiteral("Pass phrase, characters 9 to 16"));
  QCOMPARE(dialog.PassLineEdit02->accessibleName(), QStringLiteral("Pass phrase, characters 17 to 24"));

  dialog.show();
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  // The dialog keeps the size its contents need and cannot be resized.
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
  QVERIFY(dialog.width() >= 382 + 22);

  // Tab order: the three fields, then the welcome text; the buttons take no focus.
  QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit00);
  // Each Tab starts from wherever the focus is. The last step wraps from the welcome text back to
  // the first field, so no button is ever reached.
  for (QWidget* next : std::initializer_list<QWidget*>{dialog.PassLineEdit01, dialog.PassLineEdit02,
                                                       dialog.welcomeTextLabel, dialog.PassLineEdit00}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void PassAuthenticationTest::focusMovesAfterTheEighthAndSixteenthCharacter() {
  PassAuthentication dialog;
  ScriptedSession session;
  runDialog(dialog, session, [&] {
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit00);
    // Seven characters keep the focus in the first field; the eighth moves it on.
    typeText(passPhrase.left(7));
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit00);
    typeText(passPhrase.mid(7, 1));
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit01);
    typeText(passPhrase.mid(8, 8));
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit02);
    // 23 characters so far: the focus stays put and no login has started.
    typeText(passPhrase.mid(16, 7));
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit02);
    QVERIFY(session.passPhrases.isEmpty());
    QVERIFY(dialog.PassButtonGroup->isEnabled());

    // The 24th character starts one login with the whole phrase and disables the fields. It also
    // moves the focus to the dialog, leaving only Cancel to press.
    typeText(passPhrase.right(1));
    QCOMPARE(session.passPhrases, QStringList{passPhrase});
    QVERIFY(!dialog.PassButtonGroup->isEnabled());
    QVERIFY(!dialog.PassLineEdit00->isEnabled());
    QCOMPARE(QApplication::focusWidget(), &dialog);
    QVERIFY(dialog.CancelPushButton->isEnabled());
  });
}

void PassAuthenticationTest::fewerThan24CharactersStartNothing() {
  PassAuthentication dialog;
  ScriptedSession session;
  runDialog(dialog, session, [&] {
    // The middle field left one short: the focus stays in it, Tab moves on by hand.
    typeText(passPhrase.left(15));
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit01);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit02);
    // The middle field holds 7 and each other field 8, which makes 23, one short. So the wait
    // below finds no login started.
    typeText(passPhrase.right(8));
    QTest::qWait(20);
    QVERIFY(session.passPhrases.isEmpty());
    QVERIFY(dialog.PassButtonGroup->isEnabled());

    // Completing the middle field starts the login.
    dialog.PassLineEdit01->setFocus();
    // The cursor goes to the end without selecting anything. The typed x is appended as the middle
    // field's eighth character, making 24.
    dialog.PassLineEdit01->end(false);
    typeText(QStringLiteral("x"));
    QCOMPARE(session.passPhrases.size(), 1);
  });
}

void PassAuthenticationTest::pastingEachFieldStartsTheLogin() {
  PassAuthentication dialog;
  ScriptedSession session;
  runDialog(dialog, session, [&] {
    // Each paste fills the focused field with eight characters, which moves the focus to the next
    // field. So three pastes from the first field fill all three, and only the third starts the
    // login.
    for (int i = 0; i < 3; ++i) {
      QVERIFY(session.passPhrases.isEmpty());
      QApplication::clipboard()->setText(passPhrase.mid(8 * i, 8));
      QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    }
    QCOMPARE(session.passPhrases, QStringList{passPhrase});
  });
}

void PassAuthenticationTest::onlyWhatTheDriveStoresIsLetIn_data() {
  // Script steps: "focus:<field>" a click into a field, "type:", "paste:" and "compose:" into the
  // focused field, "set:<text>" given by program to all three fields.
  QTest::addColumn<QStringList>("script");
  QTest::addColumn<QStringList>("started");  // the pass phrases logged in with
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("firstField");

  QTest::newRow("Cyrillic in all three fields")
      << QStringList{"focus:PassLineEdit00", "type:" + cyrillic,     "focus:PassLineEdit01",
                     "type:" + cyrillic,     "focus:PassLineEdit02", "type:" + cyrillic}
      << QStringList{} << refusedCharacter << QString();
  // Ж is refused and a is let in. The status returns to the prompt and the field keeps only a.
  QTest::newRow("a refused character, then one let in")
      << QStringList{QString::fromUtf8("type:Жa")} << QStringList{} << prompt << "a";
  // A paste holding any refused character puts nothing in the field.
  QTest::newRow("a paste with a Cyrillic letter")
      << QStringList{QString::fromUtf8("paste:abcdefgЖ")} << QStringList{} << refusedCharacter << QString();
  QTest::newRow("a paste with a control character")
      << QStringList{"paste:abc\a" "defg"} << QStringList{} << refusedCharacter << QString();
  QTest::newRow("a composed Cyrillic letter")
      << QStringList{QString::fromUtf8("compose:Ж")} << QStringList{} << refusedCharacter << QString();
  // 24 characters, all within Latin-1. Typing them fills the three fields and starts a login with
  // the whole string; the first field holds its first eight.
  const QString latin1 = QString::fromUtf8("Crème-Brûlée-Straße-ÿ123");
  QTest::newRow("Latin-1 letters log in")
      << QStringList{"type:" + latin1} << QStringList{latin1} << prompt << latin1.left(8);
  // Text set by program lands in the fields as given, but it is refused all the same and starts no
  // login.
  QTest::newRow("given by program, 24 characters the drive cannot store start nothing")
      << QStringList{"set:" + cyrillic} << QStringList{} << refusedCharacter << cyrillic;
}

void PassAuthenticationTest::onlyWhatTheDriveStoresIsLetIn() {
  QFETCH(QStringList, script);
  QFETCH(QStringList, started);
  QFETCH(QString, status);
  QFETCH(QString, firstField);
  PassAuthentication dialog;
  ScriptedSession session;
  runDialog(dialog, session, [&] {
    for (const QString& step : script) {
      // Everything after the first colon, colons included: "paste:a:b" gives "a:b".
      const QString argument = step.section(QLatin1Char(':'), 1);
      // Any step not named below, such as set:, falls to the last branch and sets all three
      // fields.
      if (step.startsWith(QLatin1String("focus:")))
        QTest::mouseClick(dialog.findChild<QLineEdit*>(argument), Qt::LeftButton);
      else if (step.startsWith(QLatin1String("type:")))
        typeText(argument);
      else if (step.startsWith(QLatin1String("paste:")))
        pasteText(argument);
      else if (step.startsWith(QLatin1String("compose:")))
        composeText(argument);
      else
        for (QLineEdit* field : {dialog.PassLineEdit00, dialog.PassLineEdit01, dialog.PassLineEdit02})
          field->setText(argument);
    }
    QCOMPARE(session.passPhrases, started);
    QCOMPARE(dialog.authenticationTextLabel->text(), status);
    QCOMPARE(dialog.PassLineEdit00->text(), firstField);
  });
}

// The refusal stands in the status line until a character is let in, and then the status it
// covered comes back.
void PassAuthenticationTest::refusalGivesWayToTheStatusItCovered() {
  PassAuthentication dialog;
  ScriptedSession session;
  // A connect step, then a rejection: the status becomes the wrong pass phrase text and the fields
  // reopen empty.
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventConnectFailed, AZROconnectRejected}};
  runDialog(dialog, session, [&] {
    typeText(QStringLiteral("wrongpasswrongpasswrong!"));
    session.next();
    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    typeText(QString::fromUtf8("ЖЖ"));
    // A refused character covers the status line, and the field stays empty.
    QCOMPARE(dialog.authenticationTextLabel->text(), refusedCharacter);
    typeText(QStringLiteral("a"));
    // The first character let in brings back the status it covered, not the prompt.
    QCOMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    QCOMPARE(dialog.PassLineEdit00->text(), QStringLiteral("a"));
  });
}

void PassAuthenticationTest::wrongPassPhraseClearsTheFieldsForAnotherTry() {
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventConnectFailed, AZROconnectRejected}};
  const int result = runDialog(dialog, session, [&] {
    typeText(QStringLiteral("wrongpasswrongpasswrong!"));
    QCOMPARE(session.passPhrases.size(), 1);
    session.next();
    // The connect step has been posted; QTRY waits until the dialog shows it.
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
    QVERIFY(!dialog.PassButtonGroup->isEnabled());  // until the refusal arrives

    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    QVERIFY(dialog.PassButtonGroup->isEnabled());
    // The rejection empties and reopens every field and puts the focus back in the first.
    for (QLineEdit* field : {dialog.PassLineEdit00, dialog.PassLineEdit01, dialog.PassLineEdit02}) {
      QVERIFY(field->text().isEmpty());
      QVERIFY(field->isEnabled());
    }
    QCOMPARE(QApplication::focusWidget(), dialog.PassLineEdit00);

    // Another try, this one accepted.
    session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventStep, AZROstepLoadUsers}, {AZROeventDone, 0}};
    typeText(passPhrase);
    QCOMPARE(session.passPhrases, (QStringList{QStringLiteral("wrongpasswrongpasswrong!"), passPhrase}));
    // The second login has started, but the old text stays until its first step arrives.
    QCOMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
    // Load users, then done: the dialog accepts.
    session.next();
    session.next();
    QTRY_VERIFY(!dialog.isVisible());
  });
  QCOMPARE(result, 1);
}

void PassAuthenticationTest::successAcceptsTheDialog() {
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventStep, AZROstepLoadUsers}, {AZROeventDone, 0}};
  const int result = runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    session.next();
    // Two steps have been delivered, and the status shows the last one, user loading. The dialog
    // still waits for the done event.
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Getting user list..."));
    QVERIFY(dialog.isVisible());
    session.next();
    QTRY_VERIFY(!dialog.isVisible());
  });
  QCOMPARE(result, 1);
  QCOMPARE(session.failures, 0);
  // The fields of the closed dialog no longer hold the pass phrase.
  QVERIFY(dialog.PassLineEdit00->text().isEmpty());
  QVERIFY(dialog.PassLineEdit02->text().isEmpty());
}

void PassAuthenticationTest::unknownStepsAreIgnoredAndOtherFailuresRefuse() {
  PassAuthentication dialog;
  ScriptedSession session;
  // Step 7 and failure code 9 are values other than the named ones in the script.
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventStep, 7}, {AZROeventConnectFailed, 9}};
  runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    session.next();
    // Both steps are posted, then delivered here, however busy the machine is.
    session.awaitPost();
    session.awaitPost();
    QCoreApplication::sendPostedEvents(&dialog);
    // The unknown step left the status as the connect step set it.
    QCOMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
    session.next();
    // The unnamed failure code is handled as a refusal: the wrong pass phrase text, the fields
    // reopened and no failure counted.
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
    QVERIFY(dialog.PassButtonGroup->isEnabled());
    QCOMPARE(session.failures, 0);
  });
}

void PassAuthenticationTest::cancelBeforeAnyLogin() {
  PassAuthentication dialog;
  ScriptedSession session;
  const int result = runDialog(dialog, session, [&] {
    typeText(QStringLiteral("abc"));
    QTest::mouseClick(dialog.CancelPushButton, Qt::LeftButton);
  });
  QCOMPARE(result, 0);
  // Fewer than 24 characters started no login, so there was no worker for Cancel to stop.
  QVERIFY(session.passPhrases.isEmpty());
  QCOMPARE(session.stops, 0);
}

void PassAuthenticationTest::cancelDuringTheLoginStopsTheWorker() {
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventStep, AZROstepLoadUsers}, {AZROeventDone, 0}};
  const int result = runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
    // Cancel comes while the worker is between the connect step and the rest of its script.
    QTest::mouseClick(dialog.CancelPushButton, Qt::LeftButton);
  });
  QCOMPARE(result, 0);
  // Cancel during the login asks the session to stop exactly once.
  QCOMPARE(session.stops, 1);
  // Whatever the worker would still have posted never reaches the dialog.
  QCoreApplication::processEvents();
  QCOMPARE(dialog.result(), 0);
}

// The three kinds of result that can already be queued when the user cancels: success, a lost
// drive and a refusal.
void PassAuthenticationTest::cancelDropsAResultAlreadyQueued_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("value");
  QTest::newRow("done") << int(AZROeventDone) << 0;
  QTest::newRow("drive lost") << int(AZROeventConnectFailed) << int(AZROconnectFailure);
  QTest::newRow("refused") << int(AZROeventConnectFailed) << int(AZROconnectRejected);
}

void PassAuthenticationTest::cancelDropsAResultAlreadyQueued() {
  QFETCH(int, type);
  QFETCH(int, value);
  ScriptedPlatform platform;
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventType(type), value}};
  const int result = runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
    // The result is queued for the dialog when the user cancels.
    session.next();
    // Both posts, the step and the result, are awaited, so the result is surely queued before
    // reject runs.
    session.awaitPost();
    session.awaitPost();
    dialog.reject();
  });
  QCOMPARE(result, 0);
  QCoreApplication::processEvents();
  // Processing the queued result afterwards neither accepts the dialog, nor counts a failure, nor
  // raises an alert.
  QCOMPARE(dialog.result(), 0);
  QCOMPARE(session.failures, 0);
  QVERIFY(platform.alerts.isEmpty());
  // The status is still the connect text, because the queued result was dropped without being
  // shown.
  QCOMPARE(dialog.authenticationTextLabel->text(), QStringLiteral("Connecting to the AZRO..."));
}

void PassAuthenticationTest::neverSmallerThanDesigned() {
  PassAuthentication dialog(nullptr, QString(), false, topLevelDialogFlags);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // 404 is the 382 label minimum plus the 22 checked in builtAsDesigned; the dialog is shown at
  // exactly its fixed size.
  QVERIFY(dialog.width() >= 404);
  QVERIFY(dialog.height() >= 358);
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
  QCOMPARE(dialog.size(), dialog.minimumSize());
}

void PassAuthenticationTest::communicationFailureTakesTheFatalPathOnTheGraphicalThread() {
  ScriptedPlatform platform;
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventConnectFailed, AZROconnectFailure}};
  runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    session.next();
    // A lost drive ends the application, so the wait is for the exit status the platform records,
    // not for the dialog to close.
    QTRY_COMPARE(platform.exitStatuses.size(), 1);
  });
  QCOMPARE(session.failures, 1);
  QCOMPARE(platform.alerts.size(), 1);
  // The alert is raised on the test's own thread, the graphical one, although the failure came
  // from the login worker.
  QCOMPARE(platform.alertThreads.first(), QThread::currentThread());
  const AlertSpec& alert = platform.alerts.first();
  QCOMPARE(alert.icon, AlertCritical);
  QCOMPARE(alert.text,
           QStringLiteral("The communication with the Velmo AZRO drive has failed for an unknown reason. "));
  QCOMPARE(alert.informativeText,
           QStringLiteral(" Please quit this application, unplug and replug the Velmo AZRO drive. "));
  // A failure exit status, never zero.
  QVERIFY(platform.exitStatuses.first() != 0);
}

void PassAuthenticationTest::returnKeyDoesNothing() {
  PassAuthentication dialog;
  ScriptedSession session;
  const int result = runDialog(dialog, session, [&] {
    typeText(QStringLiteral("abc"));
    // Return in the field and Enter on the dialog both leave the dialog open and the typed text
    // untouched.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    // Gives any queued handling of the keys time to run before the checks.
    QTest::qWait(20);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.PassLineEdit00->text(), QStringLiteral("abc"));
  });
  QCOMPARE(result, 0);
}

void PassAuthenticationTest::passPhraseIsNeverTraced() {
  PassAuthentication dialog;
  ScriptedSession session;
  session.script = {{AZROeventStep, AZROstepConnect}, {AZROeventConnectFailed, AZROconnectRejected}};
  TraceRecorder traces;
  runDialog(dialog, session, [&] {
    typeText(passPhrase);
    session.next();
    session.next();
    QTRY_COMPARE(dialog.authenticationTextLabel->text(), wrongPassPhrase);
  });
  // Each field holds one block of eight, so each block is searched for on its own; a trace of any
  // single field would still be found.
  QVERIFY2(!traces.anyHolds({passPhrase.left(8), passPhrase.mid(8, 8), passPhrase.right(8)}),
           "a trace line holds the pass phrase");
}

QTEST_MAIN(PassAuthenticationTest)
#include "pass_authentication_test.moc"
