/*
 * Enrols one finger through a dialog driven by events from the session's enrolment worker. exec
 * resets the three swipe pictures and starts enrolment; event then dispatches status, success and
 * failure events. Status events move the current picture from the first to the third as the module
 * asks for each swipe, and an analysis phase locks Cancel through busy until a failure clears it.
 * Success adds the finger to the user and accepts. Failures show a reason and offer Retry, except
 * two: a full memory turns a later cancel into SensorMemoryFull, and a communication failure hands
 * over to the session's fatal path.
 */
#include "app/forms/fingerprintregistration.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/forms/azroswipecanvasview.h"
#include "app/forms/form_conventions.h"
#include "app/forms/sensor_messages.h"
#include "app/user_texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The grid's margin on each side, also taken off the dialog width to size the text label.
constexpr int layoutMargin = 11;
constexpr int minimumDialogWidth = 360;

// No focus and no auto-default, so Return presses neither button.
QPushButton* dialogButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FingerPrintRegistration::FingerPrintRegistration(QWidget* parent, const QString& name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setModal(modal);
  // Ancestor leaves background filling off. The dialog is a window, which fills its own background
  // anyway.
  beginForm(this, "FingerPrintRegistration", name, BackgroundOrigin::Ancestor);
  setSizeGripEnabled(false);

  FingerPrintRegistrationLayout = new QGridLayout(this);
  FingerPrintRegistrationLayout->setObjectName(QStringLiteral("FingerPrintRegistrationLayout"));
  FingerPrintRegistrationLayout->setContentsMargins(layoutMargin, layoutMargin, layoutMargin, layoutMargin);
  FingerPrintRegistrationLayout->setSpacing(6);
  // The fixed size constraint keeps the dialog at its layout's size hint, so the user cannot
  // resize it.
  FingerPrintRegistrationLayout->setSizeConstraint(QLayout::SetFixedSize);

  SwipeFrame = new QFrame(this);
  SwipeFrame->setObjectName(QStringLiteral("SwipeFrame"));
  SwipeFrame->setFrameShape(QFrame::NoFrame);
  SwipeFrame->setMinimumWidth(300);
  SwipeFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  FingerPrintRegistrationLayout->addWidget(SwipeFrame, 0, 0, 1, 3);

  SwipeFrameLayout = new QHBoxLayout(SwipeFrame);
  SwipeFrameLayout->setObjectName(QStringLiteral("SwipeFrameLayout"));
  SwipeFrameLayout->setContentsMargins(0, 0, 0, 0);
  firstSwipe = new AZROSwipeCanvasView(SwipeFrame);
  firstSwipe->setObjectName(QStringLiteral("firstSwipe"));
  SwipeFrameLayout->addWidget(firstSwipe);
  spacer1 = new QSpacerItem(20, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
  SwipeFrameLayout->addItem(spacer1);
  secondSwipe = new AZROSwipeCanvasView(SwipeFrame);
  secondSwipe->setObjectName(QStringLiteral("secondSwipe"));
  SwipeFrameLayout->addWidget(secondSwipe);
  spacer2 = new QSpacerItem(20, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
  SwipeFrameLayout->addItem(spacer2);
  thirdSwipe = new AZROSwipeCanvasView(SwipeFrame);
  thirdSwipe->setObjectName(QStringLiteral("thirdSwipe"));
  SwipeFrameLayout->addWidget(thirdSwipe);
  // Swipes begin at the first picture; exec and retry go back to it.
  currentSwipe = firstSwipe;

  swipeTextLabel = new QLabel(this);
  swipeTextLabel->setObjectName(QStringLiteral("swipeTextLabel"));
  // The layout fixes the dialog's size, so its widest row carries the dialog's minimum width.
  swipeTextLabel->setMinimumSize(minimumDialogWidth - 2 * layoutMargin, 60);
  makeWhitePanel(swipeTextLabel);
  swipeTextLabel->setMargin(2);
  swipeTextLabel->setAlignment(Qt::AlignCenter);
  swipeTextLabel->setWordWrap(true);
  FingerPrintRegistrationLayout->addWidget(swipeTextLabel, 1, 0, 1, 3);

  CancelPushButton = dialogButton(this, "CancelPushButton");
  FingerPrintRegistrationLayout->addWidget(CancelPushButton, 2, 0);
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  FingerPrintRegistrationLayout->addItem(spacer3, 2, 1);
  RetryPushButton = dialogButton(this, "RetryPushButton");
  FingerPrintRegistrationLayout->addWidget(RetryPushButton, 2, 2);

  languageChange();
  sizeForm(this, QSize(minimumDialogWidth, 191));

  connect(CancelPushButton, &QPushButton::clicked, this, &FingerPrintRegistration::reject);
  connect(RetryPushButton, &QPushButton::clicked, this, &FingerPrintRegistration::retry);
  init();
}

FingerPrintRegistration::~FingerPrintRegistration() = default;

void FingerPrintRegistration::init() {
  swipeTextLabel->setFont(formFont(FormFont::Body));
  styleFormButton(CancelPushButton);
  styleFormButton(RetryPushButton);
  busy = false;
}

void FingerPrintRegistration::languageChange() {
  setWindowTitle(tr("Fingerprint registration"));
  CancelPushButton->setText(tr("Cancel"));
  RetryPushButton->setText(tr("Retry"));
  swipeTextLabel->setText(tr("Please swipe your finger over the sensor."));
}

QString FingerPrintRegistration::swipePrompt() const {
  // finger is cast to unsigned for fingerName; exec's precondition keeps it in 0..9.
  return tr("Please swipe your %1 over the sensor.").arg(fingerName(unsigned(finger)));
}

void FingerPrintRegistration::restartSwipes() {
  currentSwipe = firstSwipe;
  firstSwipe->setStepAnimate();
  secondSwipe->setStepDefault();
  thirdSwipe->setStepDefault();
}

int FingerPrintRegistration::exec(AZROcryptUser* theUser, int theFinger) {
  user = theUser;
  finger = theFinger;
  memoryFull = false;
  // Text, pictures and the Retry button are reset on each call, so the same dialog can be run
  // again for another finger.
  swipeTextLabel->setText(swipePrompt());
  restartSwipes();
  RetryPushButton->hide();

  // When startEnrollment returns false, a warning is shown and exec returns SensorMemoryFull at
  // once without showing the dialog, so the caller can tell this from a cancel (0).
  if (!user->getDevice()->startEnrollment(this)) {
    showAlert(tr("Velmo AZRO drive"), tr("The AZRO sensor memory is full."),
              tr("You have to remove a fingerprint before registering a new one."), AlertWarning,
              AlertCancel | AlertDefault | AlertEscape);
    return SensorMemoryFull;
  }
  return QDialog::exec();
}

bool FingerPrintRegistration::event(QEvent* e) {
  // Every event, whatever its type, is passed to receiveWorkerEvent before the worker events below
  // are handled.
  receiveWorkerEvent(e);
  switch (static_cast<int>(e->type())) {
    case AZROeventSensorStatus: {
      const auto& status = static_cast<const AZROsensorStatusEvent&>(*e);
      // The status code chooses the reaction and sensorMessage supplies the text. The texts for
      // swipe requests are then filled with the finger's name.
      sensorStatus(status.value, sensorMessage(status));
      return true;
    }
    case AZROeventEnrolled: enrolled(static_cast<int>(static_cast<AZROenrolledEvent*>(e)->value)); return true;
    case AZROeventEnrollFailed: enrollFailed(static_cast<AZROenrollFailedEvent*>(e)->value); return true;
    default: return QDialog::event(e);
  }
}

void FingerPrintRegistration::sensorStatus(unsigned long status, const QString& text) {
  switch (status) {
    // While analysing, Cancel is disabled and busy blocks reject, whether it comes from Cancel,
    // Escape or closing. The current picture is marked succeeded. Only enrollFailed clears busy;
    // enrolled closes the dialog.
    case AZROsensorAnalyzing:
      CancelPushButton->setEnabled(false);
      busy = true;
      swipeTextLabel->setText(text);
      currentSwipe->setStepSucceed();
      return;
    case AZROsensorSwipeFirst:
      // Ignored when the first picture is already current, so a repeated request does not restart
      // its slide.
      if (currentSwipe == firstSwipe) return;
      swipeTextLabel->setText(text.arg(fingerName(unsigned(finger))));
      currentSwipe = firstSwipe;
      currentSwipe->setStepAnimate();
      return;
    // Again moves to the second picture and Last to the third; nextSwipe marks the one before as
    // succeeded.
    case AZROsensorSwipeAgain: nextSwipe(secondSwipe, text); return;
    case AZROsensorSwipeLast: nextSwipe(thirdSwipe, text); return;
    case AZROsensorScanned:
    case AZROsensorProcessing:
    case AZROsensorScanning: swipeTextLabel->setText(text); return;
    default:
      // Other codes count only when they describe a bad image: the text is shown and the picture
      // fails, then slides again after the retry delay. Any other code is ignored.
      if (isSensorImageProblem(status)) {
        swipeTextLabel->setText(text);
        currentSwipe->setStepFailed(true);
      }
      return;
  }
}

void FingerPrintRegistration::nextSwipe(AZROSwipeCanvasView* swipe, const QString& text) {
  // A repeated request for the current picture changes nothing, for example a second SwipeAgain
  // while the second picture slides.
  if (currentSwipe == swipe) return;
  swipeTextLabel->setText(text.arg(fingerName(unsigned(finger))));
  currentSwipe->setStepSucceed();
  currentSwipe = swipe;
  currentSwipe->setStepAnimate();
}

void FingerPrintRegistration::enrolled(int slot) {
  // The slot reported by the module goes into the user together with the finger; accept then makes
  // exec return 1.
  user->addFinger(finger, slot);
  accept();
}

void FingerPrintRegistration::enrollFailed(int code) {
  // Analysis is over, so Cancel works again.
  busy = false;
  CancelPushButton->setEnabled(true);

  QString reason;
  switch (code) {
    case AZROtfmTimedOut: reason = tr("Fingerprint registration timed out.<br>Please retry."); break;
    case AZROtfmImagesDiffer:
      reason =
          tr("The three fingerprint images differ too much. You have to use the same finger the three times.<br>Please "
             "retry.");
      break;
    case AZROtfmAlreadyEnrolled:
      reason = tr("This fingerprint was already registered on the AZRO.<br>Please choose another finger.");
      break;
    case AZROtfmMemoryFull:
      reason =
          tr("The AZRO sensor memory is full, the fingerprint could not be registered.<br>You have to remove a "
             "fingerprint before registering a new one.");
      break;
    case AZROtfmCommFailure: {
      AZROcryptDevice* session = user->getDevice();
      // The fatal path deletes the session; nothing of it or its users is touched afterwards.
      user = nullptr;
      // The two texts are passed in by reference and are not used afterwards.
      QString text;
      QString informativeText;
      session->communicationFailure(text, informativeText);
      return;
    }
    default: break;
  }
  swipeTextLabel->setText(tr("<b>Fingerprint analyzis failed.</b><br>") + reason);
  // No automatic retry here: the picture stays failed until Retry or Cancel.
  currentSwipe->setStepFailed(false);
  // A full memory offers no Retry, and memoryFull makes a later cancel return SensorMemoryFull
  // instead of 0.
  if (code == AZROtfmMemoryFull)
    memoryFull = true;
  else
    RetryPushButton->show();
}

void FingerPrintRegistration::retry() {
  memoryFull = false;
  swipeTextLabel->setText(swipePrompt());
  restartSwipes();
  RetryPushButton->hide();
  // Unlike exec, a refusal here leaves the dialog open with only a text. memoryFull was cleared
  // above, so cancelling then returns 0.
  if (!user->getDevice()->startEnrollment(this))
    swipeTextLabel->setText(
        tr("The AZRO sensor memory is full. You have to remove a fingerprint before registering a new one."));
}

void FingerPrintRegistration::reject() {
  // Nothing happens while busy, whether Cancel, Escape or closing the window called this.
  if (busy) return;
  if (user) {
    // The worker is stopped before the finger is removed from the user.
    user->getDevice()->stopWorker();
    user->removeFinger(finger);
  }
  // done with SensorMemoryFull makes exec return -1 after a full memory; any other cancel returns
  // 0.
  if (memoryFull)
    done(SensorMemoryFull);
  else
    QDialog::reject();
}
