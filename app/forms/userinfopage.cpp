/*
 * Builds a white panel with a help text, the name field, a hidden refusal note under it, and two
 * rights radio buttons with pictures and texts, laid out on a grid. Every change of the field goes
 * through checkName, whose result is sent as pageCompleted. checkName shows or hides the note,
 * compares the name as the drive would store it against each user of the device, and writes an
 * accepted name into the user. A duplicate starts a single-shot timer that the next change stops,
 * so its alert appears only after typing pauses. Toggling a rights button writes the rights into
 * the user.
 */
#include "app/forms/userinfopage.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/drive_text.h"
#include "app/finger_record.h"
#include "app/forms/drive_text_validator.h"
#include "app/forms/form_conventions.h"
#include "app/pictures.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int maxNameLength = 32;
// One byte a character: every name the field takes fits in a record whole.
static_assert(maxNameLength <= FingerRecord::maxNameLength);

QLabel* textLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment);
  return label;
}

QLabel* pictureLabel(QWidget* parent, const char* name, const char* picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setPixmap(loadPixmap(QString::fromLatin1(picture)));
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

// The radio buttons never take focus, so the keyboard stays on the name field.
QRadioButton* rightsButton(QWidget* parent, const char* name) {
  auto* button = new QRadioButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Keeps the vertical policy and lets the widget take a share of the extra width with stretch 1.
void expandWithStretch(QWidget* widget) {
  QSizePolicy policy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
  policy.setHorizontalStretch(1);
  widget->setSizePolicy(policy);
}

}  // namespace

UserInfoPage::UserInfoPage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "UserInfoPage", name, BackgroundOrigin::Ancestor);

  UserInfoPageLayout = newPageLayout(this);

  permissionsButtonGroup = new QFrame(this);
  permissionsButtonGroup->setObjectName(QStringLiteral("permissionsButtonGroup"));
  makeWhitePanel(permissionsButtonGroup, 5);
  permissionsButtonGroup->setLineWidth(1);
  permissionsButtonGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  permissionsButtonGroupLayout = new QGridLayout(permissionsButtonGroup);
  permissionsButtonGroupLayout->setObjectName(QStringLiteral("permissionsButtonGroupLayout"));
  permissionsButtonGroupLayout->setAlignment(Qt::AlignTop);

  userInfoTextLabel = textLabel(permissionsButtonGroup, "userInfoTextLabel", Qt::AlignTop | Qt::AlignLeft);
  userInfoTextLabel->setMargin(5);
  userInfoTextLabel->setWordWrap(true);
  permissionsButtonGroupLayout->addWidget(userInfoTextLabel, 0, 0, 1, 6);
  // Row 1 is a fixed 7-pixel gap under the help text. The name, its refusal note and the two
  // rights rows follow in rows 2 to 5, with column 0 as indent and column 5 as right stretch.
  permissionsButtonGroupLayout->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 4);

  userNameTextLabel = textLabel(permissionsButtonGroup, "userNameTextLabel", Qt::AlignRight | Qt::AlignVCenter);
  permissionsButtonGroupLayout->addWidget(userNameTextLabel, 2, 1);
  nameLineEdit = new QLineEdit(permissionsButtonGroup);
  nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
  // The field takes at most 32 characters, a length the static_assert ties to a record's name
  // length.
  nameLineEdit->setMaxLength(maxNameLength);
  nameLineEdit->setFocusPolicy(Qt::StrongFocus);
  expandWithStretch(nameLineEdit);
  QPalette fieldPalette = nameLineEdit->palette();
  const QBrush metal(loadPixmap(QStringLiteral("bkgnd-metal.jpg")));
  fieldPalette.setBrush(QPalette::Window, metal);
  fieldPalette.setBrush(QPalette::Button, metal);
  fieldPalette.setColor(QPalette::Highlight, QColor(181, 213, 255));
  nameLineEdit->setPalette(fieldPalette);
  userNameTextLabel->setBuddy(nameLineEdit);
  permissionsButtonGroupLayout->addWidget(nameLineEdit, 2, 2, 1, 3);
  // Under the field, and only while it has something to say.
  nameRefusedTextLabel = textLabel(permissionsButtonGroup, "nameRefusedTextLabel", Qt::AlignLeft | Qt::AlignTop);
  // As wide as the field, never wider: it wraps instead.
  nameRefusedTextLabel->setWordWrap(true);
  nameRefusedTextLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  nameRefusedTextLabel->hide();
  permissionsButtonGroupLayout->addWidget(nameRefusedTextLabel, 3, 2, 1, 3);

  permissionsTextLabel = textLabel(permissionsButtonGroup, "permissionsTextLabel", Qt::AlignRight | Qt::AlignVCenter);
  permissionsButtonGroupLayout->addWidget(permissionsTextLabel, 4, 1);
  RWradioButton = rightsButton(permissionsButtonGroup, "RWradioButton");
  // Read and write starts checked; setAZROUser changes this only for rights 0 and leaves it for
  // any value other than 0 and 1.
  RWradioButton->setChecked(true);
  permissionsButtonGroupLayout->addWidget(RWradioButton, 4, 2);
  ROradioButton = rightsButton(permissionsButtonGroup, "ROradioButton");
  ROradioButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  permissionsButtonGroupLayout->addWidget(ROradioButton, 5, 2);
  pixmapLabel2 = pictureLabel(permissionsButtonGroup, "pixmapLabel2", "user-readwrite.png");
  permissionsButtonGroupLayout->addWidget(pixmapLabel2, 4, 3);
  pixmapLabel3 = pictureLabel(permissionsButtonGroup, "pixmapLabel3", "user-readonly.png");
  permissionsButtonGroupLayout->addWidget(pixmapLabel3, 5, 3);
  rwTextLabel = textLabel(permissionsButtonGroup, "rwTextLabel", Qt::AlignLeft | Qt::AlignVCenter);
  expandWithStretch(rwTextLabel);
  permissionsButtonGroupLayout->addWidget(rwTextLabel, 4, 4);
  roTextLabel = textLabel(permissionsButtonGroup, "roTextLabel", Qt::AlignLeft | Qt::AlignVCenter);
  expandWithStretch(roTextLabel);
  permissionsButtonGroupLayout->addWidget(roTextLabel, 5, 4);
  permissionsButtonGroupLayout->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 5);
  permissionsButtonGroupLayout->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 4, 0);
  // Row 6's expanding spacer pushes the rows to the top of the panel.
  permissionsButtonGroupLayout->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 4);

  permissionsButtons = new QButtonGroup(permissionsButtonGroup);
  permissionsButtons->setObjectName(QStringLiteral("permissionsButtons"));
  permissionsButtons->setExclusive(true);
  // The ids are the PermissionButton values that permissionsChanged maps to rights 1 and 0.
  permissionsButtons->addButton(RWradioButton, ReadWriteButton);
  permissionsButtons->addButton(ROradioButton, ReadOnlyButton);
  UserInfoPageLayout->addWidget(permissionsButtonGroup);

  spacer1 = newPageFootSpacer();
  UserInfoPageLayout->addItem(spacer1);

  languageChange();
  sizeForm(this, QSize(369, 198));
  // Whatever frame shows the page keeps room for the whole help text.
  setMinimumHeight(height());

  connect(nameLineEdit, &QLineEdit::textChanged, this, &UserInfoPage::nameChanged);
  // keepDriveTextOnly gives back the field's DriveTextValidator. Each refused character shows the
  // note, and checkName hides it again at the next change that is let in.
  connect(keepDriveTextOnly(nameLineEdit), &DriveTextValidator::refused, nameRefusedTextLabel, &QLabel::show);
  // The rights follow the button turned on, however it was; turning on the user's own rights (as
  // setAZROUser does) changes nothing.
  connect(permissionsButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) permissionsChanged(id);
  });
  init();
}

UserInfoPage::~UserInfoPage() = default;

void UserInfoPage::init() {
  for (QWidget* widget : std::initializer_list<QWidget*>{userInfoTextLabel, userNameTextLabel, nameRefusedTextLabel,
                                                         permissionsTextLabel, rwTextLabel, roTextLabel, nameLineEdit})
    widget->setFont(formFont(FormFont::Body));
  // Single-shot, 1000 ms: one alert per pause, not one per keystroke.
  sameNameTimer.setSingleShot(true);
  sameNameTimer.setInterval(sameNameDelayMs);
  connect(&sameNameTimer, &QTimer::timeout, this, &UserInfoPage::sameNameSinceDelay);
}

void UserInfoPage::languageChange() {
  setWindowTitle(tr("User Information"));
  userNameTextLabel->setText(tr("User name:"));
  nameRefusedTextLabel->setText(tr("This character cannot be used in a user name."));
  permissionsTextLabel->setText(tr("Permissions:"));
  RWradioButton->setText(QString());
  ROradioButton->setText(QString());
  rwTextLabel->setText(tr("Read and write"));
  roTextLabel->setText(tr("Read only"));
  // The buttons carry no text of their own: they are named by the text beside them.
  RWradioButton->setAccessibleName(rwTextLabel->text());
  ROradioButton->setAccessibleName(roTextLabel->text());
  // In edit mode the help label no longer exists, so it is skipped.
  if (userInfoTextLabel)
    userInfoTextLabel->setText(tr(
        "<p><font size=\"+1\"><b>Please enter a name for the new user and set his permissions.</b></font></p>\n<p>For "
        "more informations about permissions and AZRO administration, please refer to the manual.</p>"));
}

void UserInfoPage::setAZROUser(AZROcryptUser* theUser, bool userEdition) {
  user = theUser;
  if (userEdition) setEditLook();
  // The user must be set first and be non-null: setText fires nameChanged when the text differs,
  // and checkName then writes into that user.
  nameLineEdit->setText(user->getName());
  // Rights 1 and 0 pick a button; any other value leaves the buttons as they are. Checking the
  // user's own rights comes back through permissionsChanged, which finds nothing to change.
  if (user->rights == 1)
    RWradioButton->setChecked(true);
  else if (user->rights == 0)
    ROradioButton->setChecked(true);
}

void UserInfoPage::setEditLook() {
  // Deleting the label also takes it out of the grid. Null tells languageChange to skip it, and a
  // minimum height of 0 drops the room kept for the help text.
  delete userInfoTextLabel;
  userInfoTextLabel = nullptr;
  setMinimumHeight(0);
  for (QWidget* widget : std::initializer_list<QWidget*>{userNameTextLabel, nameRefusedTextLabel, permissionsTextLabel,
                                                         rwTextLabel, roTextLabel, nameLineEdit})
    widget->setFont(formFont(FormFont::Body));
  // The foot spacer shrinks to a 10-pixel gap, and invalidate makes the layout use it.
  spacer1->changeSize(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum);
  UserInfoPageLayout->invalidate();
  permissionsButtonGroup->setFrameShape(QFrame::NoFrame);

  // The group shows the page's background instead of its white.
  const QBrush background = palette().brush(QPalette::Window);
  // findChildren returns every descendant, not only direct children, and the group itself is added
  // in front. Each one gets the page's window brush and stops filling its background, so the page
  // shows through.
  QList<QWidget*> widgets = permissionsButtonGroup->findChildren<QWidget*>();
  widgets.prepend(permissionsButtonGroup);
  for (QWidget* widget : std::as_const(widgets)) {
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
  }
  QPalette fieldPalette = nameLineEdit->palette();
  fieldPalette.setColor(QPalette::Base, Qt::white);
  nameLineEdit->setPalette(fieldPalette);
}

bool UserInfoPage::checkName(const QString& name) {
  // Each call stops a pending alert, so the alert fires only if no change follows within
  // sameNameDelayMs.
  sameNameTimer.stop();
  // A refused edit changes no text: the next change that is let in hides the refusal.
  const bool storable = isDriveText(name);
  nameRefusedTextLabel->setVisible(!storable);
  // Empty, unstorable or userless names are refused without touching the user, who keeps the last
  // accepted name.
  if (name.isEmpty() || !storable || !user) return false;
  // Two names that the drive would store alike are one name.
  const QString stored = FingerRecord::storedName(name);
  const QMap<AZROuserId, AZROcryptUser*>& users = user->getDevice()->users();
  for (auto it = users.cbegin(); it != users.cend(); ++it) {
    // The edited user's own entry is skipped by id, so keeping the current name is not a clash.
    if (FingerRecord::storedName(it.value()->getName()) == stored && it.key() != user->getUserId()) {
      sameNameTimer.start();
      return false;
    }
  }
  // Only here is the name written into the user.
  user->setName(name);
  return true;
}

void UserInfoPage::nameChanged(const QString& newName) { emit pageCompleted(checkName(newName)); }

void UserInfoPage::permissionsChanged(int newPermission) {
  // ReadWriteButton gives 1, ReadOnlyButton 0, and any other id -1, which is ignored. Unchanged
  // rights leave saved as it was; a real change clears it.
  const int rights = newPermission == ReadWriteButton ? 1 : newPermission == ReadOnlyButton ? 0 : -1;
  if (rights < 0 || !user || user->rights == rights) return;
  user->rights = rights;
  user->saved = false;
}

void UserInfoPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A name refused before is refused again: what the user holds is always what is shown.
  emit pageCompleted(checkName(nameLineEdit->text()));
  nameLineEdit->setFocus();
}

// Runs when sameNameTimer ends. The alert only informs; the name stays refused until the field
// changes.
void UserInfoPage::sameNameSinceDelay() {
  showAlert(tr("Velmo AZRO drive"), tr("Another user already uses this name."), tr("Please choose another name."),
            AlertCritical, AlertOk | AlertDefault | AlertEscape);
}
