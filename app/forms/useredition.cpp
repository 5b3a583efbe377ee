/*
 * Builds the user edition dialog: a borderless frame that init fills with the information page
 * above the fingers page, a sunken rule, and a row with Cancel and OK pushed right by a spacer.
 * exec hands the same user to both pages in edit mode and runs the modal loop. The information
 * page's pageCompleted enables or disables OK. The fingers page's disallowCancel turns Cancel off,
 * after which reject refuses to close. accept saves the user before closing.
 */
#include "app/forms/useredition.h"

#include "app/azro_crypt_user.h"
#include "app/forms/form_conventions.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

UserEdition::UserEdition(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setModal(modal);
  beginForm(this, "UserEdition", name, BackgroundOrigin::Ancestor);

  UserEditionLayout = new QVBoxLayout(this);
  UserEditionLayout->setObjectName(QStringLiteral("UserEditionLayout"));
  UserEditionLayout->setContentsMargins(11, 11, 11, 11);
  UserEditionLayout->setSpacing(6);
  // Fixed size: the dialog always takes its layout's size hint, so it follows the pages when exec
  // switches them to edit mode and calls adjustSize.
  UserEditionLayout->setSizeConstraint(QLayout::SetFixedSize);

  mainUserEditFrame = new QFrame(this);
  mainUserEditFrame->setObjectName(QStringLiteral("mainUserEditFrame"));
  mainUserEditFrame->setFrameShape(QFrame::NoFrame);
  mainUserEditFrame->setLineWidth(0);
  mainUserEditFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  UserEditionLayout->addWidget(mainUserEditFrame);

  line7 = new QFrame(this);
  line7->setObjectName(QStringLiteral("line7"));
  line7->setFrameShape(QFrame::HLine);
  line7->setFrameShadow(QFrame::Sunken);
  UserEditionLayout->addWidget(line7);

  layout13 = new QHBoxLayout();
  layout13->setObjectName(QStringLiteral("layout13"));
  layout13->setContentsMargins(0, 0, 0, 0);
  layout13->setSpacing(6);
  spacer1 = new QSpacerItem(228, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout13->addItem(spacer1);
  cancelPushButton = new QPushButton(this);
  cancelPushButton->setObjectName(QStringLiteral("cancelPushButton"));
  cancelPushButton->setAutoDefault(false);
  layout13->addWidget(cancelPushButton);
  OKPushButton = new QPushButton(this);
  OKPushButton->setObjectName(QStringLiteral("OKPushButton"));
  OKPushButton->setFocusPolicy(Qt::TabFocus);
  OKPushButton->setFlat(false);
  layout13->addWidget(OKPushButton);
  UserEditionLayout->addLayout(layout13);

  // languageChange only sets the title and the two button texts, so it can run before init. init
  // runs last and creates both pages, so infoPage and fingersPage exist before exec is called.
  languageChange();
  sizeForm(this, QSize(403, 325));

  connect(OKPushButton, &QPushButton::clicked, this, &UserEdition::accept);
  connect(cancelPushButton, &QPushButton::clicked, this, &UserEdition::reject);
  init();
}

UserEdition::~UserEdition() = default;

void UserEdition::init() {
  styleFormButton(cancelPushButton);
  styleFormButton(OKPushButton);

  mainUserEditFrameLayout = new QVBoxLayout(mainUserEditFrame);
  mainUserEditFrameLayout->setObjectName(QStringLiteral("mainUserEditFrameLayout"));
  mainUserEditFrameLayout->setContentsMargins(2, 2, 2, 2);
  mainUserEditFrameLayout->setSpacing(0);
  infoPage = new UserInfoPage(mainUserEditFrame);
  mainUserEditFrameLayout->addWidget(infoPage);
  fingersPage = new UserFingersPage(mainUserEditFrame);
  mainUserEditFrameLayout->addWidget(fingersPage);

  connect(infoPage, &UserInfoPage::pageCompleted, this, &UserEdition::pageCompleted);
  connect(fingersPage, &UserFingersPage::disallowCancel, this, &UserEdition::disallowCancel);
}

void UserEdition::languageChange() {
  setWindowTitle(tr("Velmo AZRO drive - User information"));
  cancelPushButton->setText(tr("Cancel"));
  OKPushButton->setText(tr("OK"));
}

int UserEdition::exec(AZROcryptUser* theUser) {
  user = theUser;
  // Both pages get the user before the dialog shows, so their showEvent reports already see it.
  // adjustSize then fits the fixed-size dialog to the pages' edit look.
  infoPage->setAZROUser(user, true);
  fingersPage->setAZROUser(user, true);
  adjustSize();
  return QDialog::exec();
}

void UserEdition::pageCompleted(bool complete) {
  // Only the name decides: in edit mode the fingers page keeps at least one fingerprint, so its
  // reports are not followed.
  if (sender() == infoPage) infoComplete = complete;
  OKPushButton->setEnabled(infoComplete);
}

void UserEdition::disallowCancel() { cancelPushButton->setEnabled(false); }

void UserEdition::accept() {
  // Saved only when exec was given a user; the information page has already written an accepted
  // name and the chosen rights into it.
  if (user) user->save(-1);
  QDialog::accept();
}

void UserEdition::reject() {
  // Escape and closing the window also end in reject, so once Cancel is disabled the dialog can
  // only be left with OK.
  if (!cancelPushButton->isEnabled()) return;
  QDialog::reject();
}
