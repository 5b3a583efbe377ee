/*
 * Draws two hand pictures, each holding five small finger marks, together with a help text and a
 * Remove button. The page filters mouse events on the hands and the marks. A release over a mark
 * selects that finger: an unregistered finger is enrolled through the registration dialog, a
 * registered one enables removal. A release over bare hand clears the selection. Every change
 * redraws the marks from the user's finger list and rewrites the help text. pageCompleted and
 * disallowCancel tell the enclosing dialog whether it may finish and whether cancelling is still
 * possible.
 */
#include "app/forms/userfingerspage.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/form_conventions.h"
#include "app/pictures.h"
#include "app/user_texts.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <array>

namespace {

// Where each finger's mark lies on its hand, and where the mark sits in that rectangle.
struct FingerPlace {
  bool leftHand;
  QRect rect;
  Qt::Alignment alignment;
};

constexpr Qt::Alignment topLeft = Qt::AlignTop | Qt::AlignLeft;
constexpr Qt::Alignment topCentre = Qt::AlignTop | Qt::AlignHCenter;
constexpr Qt::Alignment topRight = Qt::AlignTop | Qt::AlignRight;

// Marks 0 to 4 sit on the left hand and 5 to 9 on the right. Each rectangle is in the coordinates
// of its 155 by 147 hand frame, and the alignment places the finger picture inside it.
const std::array<FingerPlace, fingerCount> fingerPlaces{{
    {true, QRect(10, 53, 20, 40), topLeft},
    {true, QRect(33, 21, 20, 50), topLeft},
    {true, QRect(60, 6, 20, 50), topCentre},
    {true, QRect(93, 15, 20, 50), topCentre},
    {true, QRect(120, 72, 30, 40), topRight},
    {false, QRect(5, 72, 30, 40), topLeft},
    {false, QRect(42, 15, 20, 50), topCentre},
    {false, QRect(75, 6, 20, 50), topCentre},
    {false, QRect(102, 21, 20, 50), topRight},
    {false, QRect(125, 53, 20, 40), topRight},
}};

QString fingerLabelName(int finger) { return QStringLiteral("finger") + QString::number(finger); }

// The hand picture is the frame's window brush, painted because autoFillBackground is on; the
// fixed size matches the coordinates in fingerPlaces.
QFrame* handFrame(QWidget* parent, const char* name, const char* picture) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFixedSize(155, 147);
  frame->setFrameShape(QFrame::NoFrame);
  QPalette palette = frame->palette();
  palette.setBrush(QPalette::Window, QBrush(loadPixmap(QString::fromLatin1(picture))));
  frame->setPalette(palette);
  frame->setAutoFillBackground(true);
  return frame;
}

// The help text in its panel: white, top-left, word-wrapped.
void makeHelpText(QLabel* label) {
  label->setObjectName(QStringLiteral("fingersTextLabel"));
  label->setMargin(5);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  label->setWordWrap(true);
}

}  // namespace

UserFingersPage::UserFingersPage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "UserFingersPage", name, BackgroundOrigin::Ancestor);

  UserFingersPageLayout = newPageLayout(this);

  handsFrame = new QFrame(this);
  handsFrame->setObjectName(QStringLiteral("handsFrame"));
  makeWhitePanel(handsFrame, 5);
  handsFrame->setLineWidth(1);
  handsFrameLayout = new QGridLayout(handsFrame);
  handsFrameLayout->setObjectName(QStringLiteral("handsFrameLayout"));
  handsFrameLayout->setContentsMargins(1, 1, 1, 1);
  handsFrameLayout->setSpacing(0);

  // Row 0 holds the help text across all four columns; in row 1 an expanding spacer on each side
  // centres the two hands.
  fingersTextLabel = new QLabel(handsFrame);
  makeHelpText(fingersTextLabel);
  fingersTextLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  fingersTextLabel->setMinimumSize(300, 95);
  handsFrameLayout->addWidget(fingersTextLabel, 0, 0, 1, 4);

  spacer1 = new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  handsFrameLayout->addItem(spacer1, 1, 0);
  lhandframe = handFrame(handsFrame, "lhandframe", "hand-left.png");
  handsFrameLayout->addWidget(lhandframe, 1, 1);
  rhandframe = handFrame(handsFrame, "rhandframe", "hand-right.png");
  handsFrameLayout->addWidget(rhandframe, 1, 2);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  handsFrameLayout->addItem(spacer2, 1, 3);
  UserFingersPageLayout->addWidget(handsFrame);

  for (int finger = 0; finger < fingerCount; ++finger) {
    const FingerPlace& place = fingerPlaces[std::size_t(finger)];
    // Each mark is a child of its hand frame and is named finger0, finger1 and so on, which is how
    // fingerLabel and eventFilter find it again.
    auto* label = new QLabel(place.leftHand ? lhandframe : rhandframe);
    label->setObjectName(fingerLabelName(finger));
    label->setGeometry(place.rect);
    label->setAlignment(place.alignment);
    label->setPixmap(loadPixmap(QStringLiteral("finger-default.png")));
  }

  layout26 = new QHBoxLayout();
  layout26->setObjectName(QStringLiteral("layout26"));
  layout26->setContentsMargins(0, 0, 0, 0);
  layout26->setSpacing(6);
  RemoveFingerPushButton = new QPushButton(this);
  RemoveFingerPushButton->setObjectName(QStringLiteral("RemoveFingerPushButton"));
  RemoveFingerPushButton->setEnabled(false);
  RemoveFingerPushButton->setFocusPolicy(Qt::NoFocus);
  RemoveFingerPushButton->setAutoDefault(false);
  layout26->addWidget(RemoveFingerPushButton);
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout26->addItem(spacer3);
  UserFingersPageLayout->addLayout(layout26);

  languageChange();
  sizeForm(this, QSize(376, 284));

  connect(RemoveFingerPushButton, &QPushButton::clicked, this, &UserFingersPage::removeFinger);
  init();
}

UserFingersPage::~UserFingersPage() = default;

void UserFingersPage::init() {
  fingersTextLabel->setFont(formFont(FormFont::Body));
  styleFormButton(RemoveFingerPushButton, ButtonSize::Compact);
  selectedFinger = -1;
  mousePressed = false;
  // Filters are installed on every mark and on both hands, so a release over a mark reaches the
  // filter as the mark's event and a release over bare hand as the frame's.
  for (int finger = 0; finger < fingerCount; ++finger) {
    if (QLabel* label = fingerLabel(finger)) label->installEventFilter(this);
  }
  lhandframe->installEventFilter(this);
  rhandframe->installEventFilter(this);
}

void UserFingersPage::languageChange() {
  setWindowTitle(tr("Fingerprints registration"));
  fingersTextLabel->setText(
      tr("<font size=\"+1\"><b>Select a finger to register your fingerprint.</b></font><br>\n<br>\nYou have to "
         "register at least two different fingerprints for each user."));
  RemoveFingerPushButton->setText(tr("Remove this fingerprint..."));
  for (int finger = 0; finger < fingerCount; ++finger) {
    if (QLabel* label = handsFrame->findChild<QLabel*>(fingerLabelName(finger)))
      label->setAccessibleName(fingerName(unsigned(finger)));
  }
}

QLabel* UserFingersPage::fingerLabel(int finger) const {
  QLabel* label = handsFrame->findChild<QLabel*>(fingerLabelName(finger));
  if (!label) qDebug("finger label not found");
  return label;
}

void UserFingersPage::setAZROUser(AZROcryptUser* theUser, bool _userEdition) {
  user = theUser;
  userEdition = _userEdition;
  if (!userEdition) return;

  // Below the Remove button, and the hands side by side.
  delete fingersTextLabel;
  // Zero-size spacers drop the side stretch around the hands, and invalidate makes the grid take
  // the new sizes.
  spacer1->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
  spacer2->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
  handsFrameLayout->invalidate();
  fingersTextLabel = new QLabel(this);
  makeHelpText(fingersTextLabel);
  fingersTextLabel->setMinimumSize(300, 79);
  makeWhitePanel(fingersTextLabel);
  fingersTextLabel->setFont(formFont(FormFont::Body));
  UserFingersPageLayout->addWidget(fingersTextLabel);
}

void UserFingersPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each showing re-reports whether the user has more than one finger and redraws, so the dialog's
  // finish state and the marks match the user's current fingers.
  emit pageCompleted(userFingerCount() > 1);
  displayFingerPixmaps();
}

bool UserFingersPage::eventFilter(QObject* watched, QEvent* event) {
  // Releases count only after a mouse press has been seen on a watched object; mousePressed is set
  // below and only init clears it.
  if (mousePressed && event->type() == QEvent::MouseButtonRelease) {
    if (watched == lhandframe || watched == rhandframe) {
      if (selectedFinger != -1) clearSelection();
      return true;
    }
    const QString name = watched->objectName();
    if (name.startsWith(QStringLiteral("finger"))) {
      // The finger index is the last character of the object name: "finger7" gives 7. The release
      // is consumed here.
      fingerReleased(name.right(1).toInt());
      return true;
    }
  }
  // Presses are not consumed and go on to the widget as usual.
  if (event->type() == QEvent::MouseButtonPress) mousePressed = true;
  return QWidget::eventFilter(watched, event);
}

void UserFingersPage::fingerReleased(int finger) {
  selectedFinger = finger;
  displayFingerPixmaps();
  // A registered finger is only selected. In edit mode the last remaining finger cannot be
  // removed, so with one finger the button stays off.
  if (userHasFinger(finger)) {
    RemoveFingerPushButton->setEnabled(!(userEdition && userFingerCount() == 1));
    return;
  }
  // An unregistered finger is enrolled at once. The marks are redrawn again afterwards because
  // enrolment may have added the finger.
  RemoveFingerPushButton->setEnabled(false);
  addFinger();
  displayFingerPixmaps();
}

void UserFingersPage::clearSelection() {
  selectedFinger = -1;
  RemoveFingerPushButton->setEnabled(false);
  displayFingerPixmaps();
}

bool UserFingersPage::userHasFinger(int finger) const { return user && user->getFingers().contains(finger); }

int UserFingersPage::userFingerCount() const { return user ? int(user->getFingers().size()) : 0; }

void UserFingersPage::addFinger() {
  if (!user || !isFingerIndex(selectedFinger)) return;
  FingerPrintRegistration dialog(this, QString(), false, childDialogFlags);
  dialog.setFocus();
  const int result = dialog.exec(user, selectedFinger);
  // Accepted: the finish state is rechecked (two or more fingers) and cancelling is no longer
  // allowed. SensorMemoryFull: the module takes no more fingers, so one finger is enough to
  // finish. Any other result reports nothing.
  if (result == QDialog::Accepted) {
    emit pageCompleted(userFingerCount() > 1);
    emit disallowCancel();
  } else if (result == FingerPrintRegistration::SensorMemoryFull) {
    emit pageCompleted(userFingerCount() >= 1);
  }
  // Gives focus back to this page's window once the child dialog has closed.
  window()->activateWindow();
}

void UserFingersPage::removeFinger() {
  if (!user || !isFingerIndex(selectedFinger)) return;
  // No is both default and Escape, so only an explicit Yes removes. Like an enrolment, a removal
  // is reported as a change that can no longer be cancelled.
  const int answer =
      showAlert(tr("Velmo AZRO drive"),
                tr("Are you sure you want to remove the fingerprint for your %1 from the AZRO Device?")
                    .arg(fingerName(unsigned(selectedFinger))),
                tr("This can not be cancelled."), AlertWarning, AlertYes, AlertNo | AlertDefault | AlertEscape);
  if (answer == AlertYes) {
    user->removeFinger(selectedFinger);
    displayFingerPixmaps();
    emit pageCompleted(userFingerCount() > 1);
    emit disallowCancel();
  }
  // Whatever the answer, the selection is dropped and the Remove button turned off.
  clearSelection();
}

void UserFingersPage::displayFingerPixmaps() {
  const QPixmap unregistered = loadPixmap(QStringLiteral("finger-default.png"));
  const QPixmap registered = loadPixmap(QStringLiteral("finger-reg.png"));
  for (int finger = 0; finger < fingerCount; ++finger) {
    QLabel* label = fingerLabel(finger);
    if (!label) continue;
    // The selected finger gets the active picture, registered or not; every other mark shows
    // whether the user has that finger.
    if (finger == selectedFinger)
      label->setPixmap(loadPixmap(userHasFinger(finger) ? QStringLiteral("finger-active-reg.png")
                                                        : QStringLiteral("finger-active.png")));
    else
      label->setPixmap(userHasFinger(finger) ? registered : unregistered);
  }
  // helpText reads the user's device, so it is only asked for when a user is set.
  if (user) fingersTextLabel->setText(helpText());
}

QString UserFingersPage::helpText() const {
  // stored counts every finger the device lists, whichever user it belongs to; fingers counts only
  // this user's.
  const int stored = int(user->getDevice()->fingerList().size());
  const int fingers = userFingerCount();
  // Edit mode never speaks of finishing: with the module full only removal is offered, otherwise
  // enrolment and removal.
  if (userEdition) {
    if (stored >= moduleFingerCapacity)
      return tr("<p>To remove an existing fingerprint, click on the corresponding finger.</p>");
    return tr(
        "<p><font size=\"+1\"><b>Click on an unregistered finger to enroll a new fingerprint.</b></font></p>\n<p>To "
        "remove an existing fingerprint, click on the corresponding finger.</p>");
  }
  // In the assistant, a user with 0 or 1 finger is asked for more whatever the module holds. Only
  // from two fingers on does a full module matter: stored at capacity with 2 fingers gives the
  // finish text plus the removal hint.
  if (fingers == 0)
    return tr(
        "<p><font size=\"+1\"><b>Click on a finger to register your fingerprint.</b></font></p>\n<p>You have to "
        "register at least two different fingerprints for each user.</p>");
  if (fingers == 1)
    return tr(
        "<p><font size=\"+1\"><b>Click on another finger to register your fingerprint.</b></font></p>\n<p>You have to "
        "register at least two different fingerprints for each user.</p>");
  // A full module takes no further finger: the user can only finish.
  if (stored >= moduleFingerCapacity)
    return tr("<p><font size=\"+1\"><b>Click \"Finish\" to register this user on the AZRO.</b></font></p>") +
           tr("<p>To remove an existing fingerprint, click on the corresponding finger.</p>");
  return tr(
      "<p><font size=\"+1\"><b>Click \"Finish\" to register this user on the AZRO, or select another "
      "finger.</b></font></p>");
}
