/*
 * Builds the drive management dialog: two checkable tool buttons in an exclusive group, whose ids
 * 0 and 1 are also the stack indices of the users page and the advanced page, above Quit and
 * Unlock buttons. The constructor builds every widget, sets the texts, wires the buttons and only
 * then runs init, which needs those widgets. exec gives the session to the users list and runs the
 * dialog modally. Quit rejects (0), Unlock accepts (1), and a confirmed reset ends it with
 * DriveReset. Each time the dialog is shown, the stack's minimum height is refitted to its taller
 * page.
 */
#include "app/forms/azrocrypttool.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/forms/form_conventions.h"
#include "app/forms/userslist.h"
#include "app/pictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Buttons never take focus and never become default on their own, so Return goes only to the
// button given setDefault, which is Unlock.
QPushButton* pushButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  return button;
}

QLabel* panelLabel(QWidget* parent, const char* name) {
  QLabel* label = newPanelLabel(parent, name);
  makePanelText(label);
  return label;
}

// Controls on a white panel stand on white as well.
void makeWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

}  // namespace

// The order matters: the advanced page must exist before its reset button is connected, and init
// runs last because it styles, fills and clicks widgets built here.
AZROCryptTool::AZROCryptTool(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setModal(modal);
  beginForm(this, "AZROCryptTool", name, BackgroundOrigin::Own);
  setMouseTracking(true);

  AZROCryptToolLayout = new QVBoxLayout(this);
  AZROCryptToolLayout->setObjectName(QStringLiteral("AZROCryptToolLayout"));
  AZROCryptToolLayout->setContentsMargins(11, 11, 11, 11);
  AZROCryptToolLayout->setSpacing(6);
  // The dialog takes its size from the layout's size hint and cannot be resized by the user.
  AZROCryptToolLayout->setSizeConstraint(QLayout::SetFixedSize);

  ToolBarButtonGroup = new QFrame(this);
  ToolBarButtonGroup->setObjectName(QStringLiteral("ToolBarButtonGroup"));
  ToolBarButtonGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  ToolBarButtonGroup->setMouseTracking(true);
  ToolBarButtonGroup->setFrameShape(QFrame::NoFrame);
  ToolBarButtonGroup->setLineWidth(0);
  ToolBarButtonGroupLayout = new QGridLayout(ToolBarButtonGroup);
  ToolBarButtonGroupLayout->setObjectName(QStringLiteral("ToolBarButtonGroupLayout"));
  ToolBarButtonGroupLayout->setContentsMargins(0, 0, 0, 0);
  ToolBarButtonGroupLayout->setSpacing(6);
  ToolBarButtonGroupLayout->setAlignment(Qt::AlignTop);
  // Exclusive, so exactly one page button is down once one has been pressed; the ids given here
  // are used directly as stack indices.
  toolBarButtons = new QButtonGroup(ToolBarButtonGroup);
  toolBarButtons->setExclusive(true);
  UsersToolButton = newToolButton("UsersToolButton", "users.png");
  toolBarButtons->addButton(UsersToolButton, 0);
  ToolBarButtonGroupLayout->addWidget(UsersToolButton, 0, 0);
  AdvancedToolButton = newToolButton("AdvancedToolButton", "advanced.png");
  toolBarButtons->addButton(AdvancedToolButton, 1);
  ToolBarButtonGroupLayout->addWidget(AdvancedToolButton, 0, 1);
  // Sits in column 3, with column 2 left empty, and pushes both tool buttons to the left.
  spacer1 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  ToolBarButtonGroupLayout->addItem(spacer1, 0, 3);
  AZROCryptToolLayout->addWidget(ToolBarButtonGroup);

  MainWidgetStack = new QStackedWidget(this);
  MainWidgetStack->setObjectName(QStringLiteral("MainWidgetStack"));
  MainWidgetStack->setMinimumSize(stackMinimumSize);
  // Page 0, left empty here; init gives it a layout holding the users list.
  qt_dead_widget_UsersPage = new QWidget(MainWidgetStack);
  qt_dead_widget_UsersPage->setObjectName(QStringLiteral("qt_dead_widget_UsersPage"));
  MainWidgetStack->insertWidget(0, qt_dead_widget_UsersPage);
  // Inserts the advanced page at index 1, the id of AdvancedToolButton.
  buildAdvancedPage();
  AZROCryptToolLayout->addWidget(MainWidgetStack);

  line6 = new QFrame(this);
  line6->setObjectName(QStringLiteral("line6"));
  line6->setFrameShape(QFrame::HLine);
  line6->setFrameShadow(QFrame::Sunken);
  AZROCryptToolLayout->addWidget(line6);

  layout30 = new QHBoxLayout();
  layout30->setObjectName(QStringLiteral("layout30"));
  layout30->setContentsMargins(0, 0, 0, 0);
  layout30->setSpacing(6);
  spacer6 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout30->addItem(spacer6);
  QuitPushButton = pushButton(this, "QuitPushButton");
  layout30->addWidget(QuitPushButton);
  UnlockPushButton = pushButton(this, "UnlockPushButton");
  // Return unlocks the drive, because only this button is default.
  UnlockPushButton->setDefault(true);
  layout30->addWidget(UnlockPushButton);
  AZROCryptToolLayout->addLayout(layout30);

  languageChange();
  sizeForm(this, QSize(472, 391));

  // QDialog::exec returns 0 after reject and 1 after accept, the two results besides DriveReset.
  connect(QuitPushButton, &QPushButton::clicked, this, &AZROCryptTool::reject);
  connect(UnlockPushButton, &QPushButton::clicked, this, &AZROCryptTool::accept);
  // The page of the button down, however it went down.
  connect(toolBarButtons, &QButtonGroup::idToggled, MainWidgetStack, [this](int id, bool checked) {
    // An exclusive switch also reports the button going up; only the button going down picks the
    // page.
    if (checked) MainWidgetStack->setCurrentIndex(id);
  });
  connect(ResetTheAZROPushButton, &QPushButton::clicked, this, &AZROCryptTool::resetTheAZRO);
  init();
}

AZROCryptTool::~AZROCryptTool() = default;

// Parented to ToolBarButtonGroup, so that frame must exist before this is called; checkable so the
// exclusive group can hold it down.
QToolButton* AZROCryptTool::newToolButton(const char* name, const char* icon) {
  auto* button = new QToolButton(ToolBarButtonGroup);
  button->setObjectName(QString::fromLatin1(name));
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  button->setMinimumSize(64, 64);
  button->setMouseTracking(true);
  button->setCheckable(true);
  button->setIcon(QIcon(loadPixmap(QString::fromLatin1(icon))));
  button->setIconSize(QSize(34, 34));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Page 1 of the stack: the reset explanation, the fingerprint checkbox and the reset button on a
// white panel, above a fixed 29-pixel gap.
void AZROCryptTool::buildAdvancedPage() {
  AdvancedPage = new QWidget(MainWidgetStack);
  AdvancedPage->setObjectName(QStringLiteral("AdvancedPage"));
  AdvancedPageLayout = new QVBoxLayout(AdvancedPage);
  AdvancedPageLayout->setObjectName(QStringLiteral("AdvancedPageLayout"));
  AdvancedPageLayout->setContentsMargins(2, 2, 2, 2);
  AdvancedPageLayout->setSpacing(6);

  frame14 = new QFrame(AdvancedPage);
  frame14->setObjectName(QStringLiteral("frame14"));
  makeWhitePanel(frame14);
  frame14Layout = new QVBoxLayout(frame14);
  frame14Layout->setObjectName(QStringLiteral("frame14Layout"));
  frame14Layout->setContentsMargins(1, 1, 1, 1);
  frame14Layout->setSpacing(6);

  ResetAZROTextLabel = panelLabel(frame14, "ResetAZROTextLabel");
  frame14Layout->addWidget(ResetAZROTextLabel);

  layout18 = new QHBoxLayout();
  layout18->setObjectName(QStringLiteral("layout18"));
  layout18->setContentsMargins(0, 0, 0, 0);
  layout18->setSpacing(6);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout18->addItem(spacer2);
  AlsoRemoveFPCheckBox = new QCheckBox(frame14);
  AlsoRemoveFPCheckBox->setObjectName(QStringLiteral("AlsoRemoveFPCheckBox"));
  AlsoRemoveFPCheckBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  AlsoRemoveFPCheckBox->setFocusPolicy(Qt::NoFocus);
  makeWhite(AlsoRemoveFPCheckBox);
  layout18->addWidget(AlsoRemoveFPCheckBox);
  ResetTheAZROPushButton = pushButton(frame14, "ResetTheAZROPushButton");
  ResetTheAZROPushButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  makeWhite(ResetTheAZROPushButton);
  layout18->addWidget(ResetTheAZROPushButton);
  // A fixed gap that keeps the reset button away from the panel's right edge.
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
  layout18->addItem(spacer3);
  frame14Layout->addLayout(layout18);

  ResetAZROTextLabel_2 = panelLabel(frame14, "ResetAZROTextLabel_2");
  frame14Layout->addWidget(ResetAZROTextLabel_2);
  // Expands to take spare height, so the panel's text and controls stay at its top.
  spacer4 = new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding);
  frame14Layout->addItem(spacer4);

  AdvancedPageLayout->addWidget(frame14);
  spacer5 = new QSpacerItem(20, 29, QSizePolicy::Minimum, QSizePolicy::Fixed);
  AdvancedPageLayout->addItem(spacer5);
  MainWidgetStack->insertWidget(1, AdvancedPage);
}

// Applies the form fonts and button styles, then fills the users page with a UsersList.
void AZROCryptTool::init() {
  for (QWidget* widget : std::initializer_list<QWidget*>{ResetAZROTextLabel, ResetAZROTextLabel_2, AlsoRemoveFPCheckBox,
                                                         UsersToolButton, AdvancedToolButton})
    widget->setFont(formFont(FormFont::Body));
  for (QPushButton* button : {ResetTheAZROPushButton, QuitPushButton, UnlockPushButton}) styleFormButton(button);

  auto* usersLayout = new QVBoxLayout(qt_dead_widget_UsersPage);
  usersLayout->setContentsMargins(2, 2, 2, 2);
  usersList = new UsersList(qt_dead_widget_UsersPage);
  usersLayout->addWidget(usersList);

  UsersToolButton->setAutoRaise(true);
  AdvancedToolButton->setAutoRaise(true);
  // animateClick presses the button after a short delay through the event loop; the toggle that
  // follows raises page 0 through the constructor's idToggled connection.
  UsersToolButton->animateClick();
}

// As high as the taller page needs at the stack's width, so that the window keeps its size when
// the other page is raised: the stack itself asks only for the height of the page it shows.
void AZROCryptTool::fitPageStack() {
  // Example: with a sizeHint width of 300, the width becomes 450; pages needing 180 and 260 at
  // that width give a minimum height of 260, and pages both under 200 give 200.
  const int width = qMax(stackMinimumSize.width(), MainWidgetStack->sizeHint().width());
  int height = stackMinimumSize.height();
  for (int id = 0; id < MainWidgetStack->count(); ++id) {
    const QWidget* page = MainWidgetStack->widget(id);
    // A page whose height depends on its width, such as one with wrapping text, is measured at the
    // stack's width, not at its own preferred width.
    const int needed = page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    height = qMax(height, qMax(needed, page->minimumSizeHint().height()));
  }
  MainWidgetStack->setMinimumHeight(height);
}

// The users page loses its help text once the tool has its session: fitted when shown.
void AZROCryptTool::showEvent(QShowEvent* e) {
  // Runs before QDialog shows the dialog, so it opens at the fitted height.
  fitPageStack();
  QDialog::showEvent(e);
}

void AZROCryptTool::languageChange() {
  setWindowTitle(tr("Velmo AZRO drive"));
  UsersToolButton->setText(tr("Users"));
  UsersToolButton->setToolTip(tr("Users"));
  AdvancedToolButton->setText(tr("Advanced"));
  AdvancedToolButton->setToolTip(tr("Advanced"));
  ResetAZROTextLabel->setText(
      tr("<p><b>Click \"Reset the AZRO\" to change the pass phrase or the encryption mode.</b></p>"));
  AlsoRemoveFPCheckBox->setText(tr("Also remove all the user profiles\nand fingerprints data"));
  AlsoRemoveFPCheckBox->setToolTip(
      tr("Check this option to clear the fingerprint sensor memory.<br>All the users profiles will be deleted."));
  ResetTheAZROPushButton->setText(tr("Reset the AZRO..."));
  ResetTheAZROPushButton->setToolTip(
      tr("To change the pass phrase or the encryption method, the AZRO drive must be "
         "reset to its factory settings."));
  ResetAZROTextLabel_2->setText(
      tr("<p><b>If you reset the drive, all your data will be lost.<br>Be sure to backup "
         "any important data before resetting the drive!</b></p>"));
  QuitPushButton->setText(tr("Quit"));
  UnlockPushButton->setText(tr("Unlock drive"));
}

// device is set only here, and resetTheAZRO uses it, so the reset is reached through a dialog run
// by this method.
int AZROCryptTool::exec(AZROcryptDevice* theAZRO) {
  // The fixed-size layout still decides the final size.
  resize(404, 360);
  device = theAZRO;
  usersList->setAZRODevice(device);
  // Done before the dialog is shown, so the fit in showEvent measures the users page without its
  // help text.
  usersList->hideHelpText();
  return QDialog::exec();
}

// No is both the default and the Escape answer, so only an explicit Yes goes on to the reset.
void AZROCryptTool::resetTheAZRO() {
  const int answer =
      showAlert(tr("Velmo AZRO drive"), tr("Are you sure you want to reset the AZRO?"),
                tr("This can not be cancelled."), AlertWarning, AlertYes, AlertNo | AlertDefault | AlertEscape);
  if (answer != AlertYes) return;
  // The checkbox decides whether the user profiles and fingerprint data are cleared along with the
  // reset.
  device->resetDevice(AlsoRemoveFPCheckBox->isChecked());
  // Ends exec with -2 once resetDevice returns; the caller tells this result apart from Quit and
  // Unlock.
  done(DriveReset);
}
