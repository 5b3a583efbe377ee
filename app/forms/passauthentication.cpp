/*
 * Builds the pass-phrase login dialog and runs the login from it. The constructor lays out a logo,
 * a welcome line, three masked fields split by dashes, a status line and the buttons. It sends
 * each field's edits to passChanged and each validator's refusals to showRefusal, then sets fonts
 * and focus in init. exec stores the session; passChanged starts the login once the joined text is
 * a whole pass phrase, and event turns the worker's events into status texts, a retry after a
 * wrong pass phrase, or accept. loggingIn marks a running login so that reject can stop the
 * worker, and done empties the fields on every close.
 */
#include "app/forms/passauthentication.h"

#include "app/azro_events.h"
#include "app/drive_text.h"
#include "app/forms/drive_text_validator.h"
#include "app/forms/form_conventions.h"
#include "app/forms/pass_phrase_fields.h"
#include "app/login_session.h"
#include "app/pictures.h"
#include "app/secret_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Buttons take no keyboard focus, so Tab cycles only through the fields and the welcome label
// chained below.
QPushButton* dialogButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

PassAuthentication::PassAuthentication(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setModal(modal);
  beginForm(this, "PassAuthentication", name, BackgroundOrigin::Own);

  PassAuthenticationLayout = new QVBoxLayout(this);
  PassAuthenticationLayout->setObjectName(QStringLiteral("PassAuthenticationLayout"));
  PassAuthenticationLayout->setContentsMargins(11, 11, 11, 11);
  PassAuthenticationLayout->setSpacing(6);

  layout5_2 = new QHBoxLayout();
  layout5_2->setObjectName(QStringLiteral("layout5_2"));
  layout5_2->setContentsMargins(0, 0, 0, 0);
  layout5_2->setSpacing(6);
  spacer1 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout5_2->addItem(spacer1);
  pixmapLabel1_2 = new QLabel(this);
  pixmapLabel1_2->setObjectName(QStringLiteral("pixmapLabel1_2"));
  pixmapLabel1_2->setPixmap(loadPixmap(QStringLiteral("velmologo-small.png")));
  layout5_2->addWidget(pixmapLabel1_2);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout5_2->addItem(spacer2);
  PassAuthenticationLayout->addLayout(layout5_2);

  spacer3 = new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding);
  PassAuthenticationLayout->addItem(spacer3);

  welcomeTextLabel = new QLabel(this);
  welcomeTextLabel->setObjectName(QStringLiteral("welcomeTextLabel"));
  welcomeTextLabel->setMinimumHeight(45);
  welcomeTextLabel->setFrameShape(QFrame::NoFrame);
  welcomeTextLabel->setMargin(3);
  welcomeTextLabel->setAlignment(Qt::AlignCenter);
  welcomeTextLabel->setWordWrap(true);
  welcomeTextLabel->setFocusPolicy(Qt::TabFocus);
  PassAuthenticationLayout->addWidget(welcomeTextLabel);

  spacer4 = new QSpacerItem(20, 34, QSizePolicy::Minimum, QSizePolicy::Expanding);
  PassAuthenticationLayout->addItem(spacer4);

  PassButtonGroup = new QFrame(this);
  PassButtonGroup->setObjectName(QStringLiteral("PassButtonGroup"));
  PassButtonGroup->setFrameShape(QFrame::NoFrame);
  PassButtonGroupLayout = new QHBoxLayout(PassButtonGroup);
  PassButtonGroupLayout->setObjectName(QStringLiteral("PassButtonGroupLayout"));
  PassButtonGroupLayout->setContentsMargins(0, 0, 0, 0);
  PassButtonGroupLayout->setSpacing(6);
  PassButtonGroupLayout->setAlignment(Qt::AlignTop);
  spacer6 = new QSpacerItem(56, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  PassButtonGroupLayout->addItem(spacer6);
  PassLineEdit00 = newPassPhraseField(PassButtonGroup, "PassLineEdit00");
  PassButtonGroupLayout->addWidget(PassLineEdit00);
  textLabel1 = newPassPhraseSeparator(PassButtonGroup, "textLabel1");
  PassButtonGroupLayout->addWidget(textLabel1);
  PassLineEdit01 = newPassPhraseField(PassButtonGroup, "PassLineEdit01");
  PassButtonGroupLayout->addWidget(PassLineEdit01);
  textLabel1_2 = newPassPhraseSeparator(PassButtonGroup, "textLabel1_2");
  PassButtonGroupLayout->addWidget(textLabel1_2);
  PassLineEdit02 = newPassPhraseField(PassButtonGroup, "PassLineEdit02");
  PassButtonGroupLayout->addWidget(PassLineEdit02);
  spacer7 = new QSpacerItem(56, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  PassButtonGroupLayout->addItem(spacer7);
  PassAuthenticationLayout->addWidget(PassButtonGroup);

  spacer5 = new QSpacerItem(20, 34, QSizePolicy::Minimum, QSizePolicy::Expanding);
  PassAuthenticationLayout->addItem(spacer5);

  authenticationTextLabel = new QLabel(this);
  authenticationTextLabel->setObjectName(QStringLiteral("authenticationTextLabel"));
  authenticationTextLabel->setMinimumSize(382, 47);
  makeWhitePanel(authenticationTextLabel);
  authenticationTextLabel->setLineWidth(1);
  authenticationTextLabel->setMargin(2);
  authenticationTextLabel->setAlignment(Qt::AlignCenter);
  authenticationTextLabel->setWordWrap(true);
  PassAuthenticationLayout->addWidget(authenticationTextLabel);

  line2 = new QFrame(this);
  line2->setObjectName(QStringLiteral("line2"));
  line2->setFrameShape(QFrame::HLine);
  line2->setFrameShadow(QFrame::Sunken);
  PassAuthenticationLayout->addWidget(line2);

  layout9 = new QHBoxLayout();
  layout9->setObjectName(QStringLiteral("layout9"));
  layout9->setContentsMargins(0, 0, 0, 0);
  layout9->setSpacing(6);
  CancelPushButton = dialogButton(this, "CancelPushButton");
  // Without auto-default, Cancel never becomes the default button, so Enter cannot cancel the
  // dialog.
  CancelPushButton->setAutoDefault(false);
  layout9->addWidget(CancelPushButton);
  spacer8 = new QSpacerItem(120, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout9->addItem(spacer8);
  ConfigurePushButton = dialogButton(this, "ConfigurePushButton");
  // init disables and hides this button, so the login starts from passChanged, not from a click or
  // from Enter.
  ConfigurePushButton->setDefault(true);
  layout9->addWidget(ConfigurePushButton);
  PassAuthenticationLayout->addLayout(layout9);

  languageChange();
  sizeForm(this, QSize(404, 358));
  // Fixed, and never below the designed size (a fixed-size layout would shrink it to its hint).
  setFixedSize(size());

  connect(CancelPushButton, &QPushButton::clicked, this, &PassAuthentication::reject);
  connect(ConfigurePushButton, &QPushButton::clicked, this, &PassAuthentication::accept);
  for (QLineEdit* field : {PassLineEdit00, PassLineEdit01, PassLineEdit02}) {
    connect(field, &QLineEdit::textChanged, this, &PassAuthentication::passChanged);
    // A refused character changes no text and so fires no textChanged; the validator's own signal
    // is what puts the refusal on screen.
    connect(keepDriveTextOnly(field), &DriveTextValidator::refused, this, [this] { showRefusal(true); });
  }

  setTabOrder(PassLineEdit00, PassLineEdit01);
  setTabOrder(PassLineEdit01, PassLineEdit02);
  // The chain ends at the welcome label, which takes Tab focus.
  setTabOrder(PassLineEdit02, welcomeTextLabel);
  // init runs after languageChange and after all connections, so the first field gets focus once
  // everything is wired.
  init();
}

PassAuthentication::~PassAuthentication() = default;

void PassAuthentication::init() {
  welcomeTextLabel->setFont(formFont(FormFont::Large));
  authenticationTextLabel->setFont(formFont(FormFont::Body));
  for (QLineEdit* field : {PassLineEdit00, PassLineEdit01, PassLineEdit02}) setUpPassPhraseField(field);
  for (QPushButton* button : {CancelPushButton, ConfigurePushButton}) styleFormButton(button);
  ConfigurePushButton->setEnabled(false);
  ConfigurePushButton->hide();
  PassLineEdit00->setFocus();
}

void PassAuthentication::languageChange() {
  setWindowTitle(tr("Velmo AZRO drive"));
  welcomeTextLabel->setText(tr("<b>Welcome</b>"));
  authenticationTextLabel->setText(tr("Please enter your pass phrase to access the configuration tool."));
  textLabel1->setText(tr("-"));
  textLabel1_2->setText(tr("-"));
  namePassPhraseFields({PassLineEdit00, PassLineEdit01, PassLineEdit02}, tr("Pass phrase, characters %1 to %2"));
  CancelPushButton->setText(tr("Cancel"));
  ConfigurePushButton->setText(tr("Configure the AZRO"));
}

// The session must be stored before the modal loop starts, because passChanged starts no login
// while theAZRO is null. The result is Accepted after AZROeventDone and Rejected after Cancel or
// Escape.
int PassAuthentication::exec(LoginSession* theAZRO) {
  this->theAZRO = theAZRO;
  return QDialog::exec();
}

void PassAuthentication::passChanged() {
  // Focus moves on only when the changed field is full, is not the last one, and focusNextChild
  // actually moved focus.
  if (fieldIsFullAndNotLast(sender(), {PassLineEdit02}) && focusNextChild()) selectFocusedField(this);

  QString passPhrase = joinedPassPhrase({PassLineEdit00, PassLineEdit01, PassLineEdit02});
  // A refused edit changes no text: the next change that is let in takes the refusal back.
  showRefusal(!isDriveText(passPhrase));
  // A whole pass phrase with a session starts the login. The field group is disabled so nothing
  // more can be typed, and focus leaves it for the dialog. loggingIn is set before startConnect so
  // that a Cancel from then on stops the worker.
  if (isWholePassPhrase(passPhrase) && theAZRO) {
    PassButtonGroup->setEnabled(false);
    setFocus();
    loggingIn = true;
    theAZRO->startConnect(this, passPhrase);
  }
  // The local joined text is wiped on every call, whether or not a login started.
  wipeText(passPhrase);
}

bool PassAuthentication::event(QEvent* e) {
  // Every event, of any type, goes to receiveWorkerEvent first; the switch then decides whether
  // the dialog handles it itself.
  receiveWorkerEvent(e);
  switch (static_cast<int>(e->type())) {
    case AZROeventStep:
      switch (static_cast<AZROstepEvent*>(e)->value) {
        case AZROstepConnect: authenticationTextLabel->setText(tr("Connecting to the AZRO...")); break;
        case AZROstepLoadUsers: authenticationTextLabel->setText(tr("Getting user list...")); break;
        default: break;
      }
      // Step events are consumed even for steps that have no status text.
      return true;
    case AZROeventConnectFailed: connectFailed(static_cast<AZROconnectFailedEvent*>(e)->value); return true;
    case AZROeventDone:
      // loggingIn is cleared before accept, so a later reject does not stop a worker that has
      // finished; accept ends in done, which empties the fields.
      loggingIn = false;
      accept();
      return true;
    default: return QDialog::event(e);
  }
}

// A communication failure is handed to the session's communicationFailure, and the dialog is left
// as it was, with its fields still disabled. Any other result counts as a wrong pass phrase: the
// status says so, the fields are emptied and enabled again, and focus returns to the first one.
void PassAuthentication::connectFailed(int result) {
  loggingIn = false;
  if (result == AZROconnectFailure) {
    QString text;
    QString informativeText;
    theAZRO->communicationFailure(text, informativeText);
    return;
  }
  authenticationTextLabel->setText(tr("You entered a wrong pass phrase. Please try again."));
  clearFields();
  // The fields are emptied while the group is still disabled, and only then enabled again.
  PassButtonGroup->setEnabled(true);
  PassLineEdit00->setFocus();
}

void PassAuthentication::showRefusal(bool refused) {
  // Acts only on a change of state, so repeated refusals keep the status saved at the first one.
  // Example: the status reads the prompt, and a refused character saves it and shows the refusal.
  // The next accepted edit calls showRefusal(false) from passChanged, and the prompt comes back.
  if (refused == refusalShown) return;
  refusalShown = refused;
  if (refused) {
    statusBeforeRefusal = authenticationTextLabel->text();
    authenticationTextLabel->setText(tr("This character cannot be used in a pass phrase."));
  } else {
    authenticationTextLabel->setText(statusBeforeRefusal);
  }
}

void PassAuthentication::clearFields() {
  PassLineEdit00->clear();
  PassLineEdit01->clear();
  PassLineEdit02->clear();
}

void PassAuthentication::reject() {
  // The login worker must not go on posting to a dialog that has gone.
  if (loggingIn && theAZRO) theAZRO->stopWorker();
  loggingIn = false;
  QDialog::reject();
}

// Both accept and reject end here, so every close empties the fields.
void PassAuthentication::done(int result) {
  // The dialog lives on after it closes; the pass phrase does not stay in its fields.
  clearFields();
  QDialog::done(result);
}
