/*
 * Lists a drive session's users as sorted rows, with buttons to add and remove users and a
 * double-click that opens a user for editing. Each row keeps its user's id in its first column, so
 * every action looks the user up again in the device's current users rather than holding a
 * pointer. The list is rebuilt whenever the page shows and after every add, edit or removal. Each
 * rebuild also re-enables the buttons and emits pageCompleted, which is true when at least one
 * user exists.
 */
#include "app/forms/userslist.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/azroinstallwizard.h"
#include "app/forms/form_conventions.h"
#include "app/forms/useredition.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"
#include "app/user_texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A new user needs two fingerprints: he can be added while the module holds at most this many.
constexpr int mostFingersForANewUser = moduleFingerCapacity - 2;

// Rows sort by name as people read them, not by character codes.
class UserItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;

  // Compares by whichever column the tree sorts on, falling back to column 0 for an item not yet
  // in a tree.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    // localeAwareCompare orders accented and mixed-case names as the system locale would.
    return text(column).localeAwareCompare(other.text(column)) < 0;
  }
};

// Builds the page's plain push buttons: they never take keyboard focus and are never the default,
// so Enter does not trigger them.
QPushButton* listButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFlat(false);
  // White for both Window and Button, so the button's surroundings match the white panel it sits
  // in.
  QPalette palette = button->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::Button, Qt::white);
  button->setPalette(palette);
  return button;
}

// Reads back the id that buildList stored under userIdRole in the row's first column.
AZROuserId userIdOf(const QTreeWidgetItem* item) { return item->data(0, UsersList::userIdRole).value<AZROuserId>(); }

}  // namespace

// Builds the widgets, sets their texts and size, and connects the signals, then calls init to
// apply fonts and button styles.
UsersList::UsersList(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "UsersList", name, BackgroundOrigin::Ancestor);

  UsersListLayout = newPageLayout(this);

  UserListFrame = new QFrame(this);
  UserListFrame->setObjectName(QStringLiteral("UserListFrame"));
  makeWhitePanel(UserListFrame);
  UserListFrameLayout = new QGridLayout(UserListFrame);
  UserListFrameLayout->setObjectName(QStringLiteral("UserListFrameLayout"));
  // Margins of 1 keep the frame's border visible around the children.
  UserListFrameLayout->setContentsMargins(1, 1, 1, 1);
  UserListFrameLayout->setSpacing(0);

  UsersPageTextLabel = new QLabel(UserListFrame);
  UsersPageTextLabel->setObjectName(QStringLiteral("UsersPageTextLabel"));
  UsersPageTextLabel->setMinimumHeight(50);
  UsersPageTextLabel->setMargin(5);
  makePanelText(UsersPageTextLabel);
  UserListFrameLayout->addWidget(UsersPageTextLabel, 0, 0);
  // This spacer is the one hideHelpText collapses once the label is gone.
  spacer1 = new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding);
  UserListFrameLayout->addItem(spacer1, 1, 0);

  layout2 = new QGridLayout();
  layout2->setObjectName(QStringLiteral("layout2"));
  layout2->setContentsMargins(10, 10, 10, 10);
  layout2->setSpacing(6);
  AZROUsersListView = new QTreeWidget(UserListFrame);
  AZROUsersListView->setObjectName(QStringLiteral("AZROUsersListView"));
  AZROUsersListView->setColumnCount(3);
  AZROUsersListView->setMaximumHeight(130);
  AZROUsersListView->setFocusPolicy(Qt::NoFocus);
  AZROUsersListView->setAllColumnsShowFocus(true);
  AZROUsersListView->setRootIsDecorated(false);
  AZROUsersListView->setSelectionMode(QAbstractItemView::SingleSelection);
  AZROUsersListView->setIconSize(QSize(16, 16));
  // Sorted by name; the headers do not let the user change the order.
  AZROUsersListView->setSortingEnabled(true);
  // With sorting enabled, each row added later is placed by its name without any further call.
  AZROUsersListView->sortByColumn(0, Qt::AscendingOrder);
  AZROUsersListView->header()->setSortIndicatorShown(false);
  AZROUsersListView->header()->setSectionsClickable(false);
  AZROUsersListView->header()->setSectionsMovable(false);
  AZROUsersListView->header()->setSectionResizeMode(QHeaderView::Stretch);
  layout2->addWidget(AZROUsersListView, 0, 0, 1, 3);
  addUserPushButton = listButton(UserListFrame, "addUserPushButton");
  layout2->addWidget(addUserPushButton, 1, 0);
  deleteUserPushButton = listButton(UserListFrame, "deleteUserPushButton");
  // Disabled until a row is selected; selectedUserChanged keeps it in step.
  deleteUserPushButton->setEnabled(false);
  layout2->addWidget(deleteUserPushButton, 1, 1);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout2->addItem(spacer2, 1, 2);
  UserListFrameLayout->addLayout(layout2, 2, 0);
  UsersListLayout->addWidget(UserListFrame);

  spacer3 = newPageFootSpacer();
  UsersListLayout->addItem(spacer3);

  // Sets the texts before sizeForm, so sizing sees the real strings.
  languageChange();
  sizeForm(this, QSize(384, 276));

  // Both signals update the delete button: a click on the already selected row emits no selection
  // change.
  connect(AZROUsersListView, &QTreeWidget::itemClicked, this, &UsersList::selectedUserChanged);
  connect(AZROUsersListView, &QTreeWidget::itemSelectionChanged, this, &UsersList::selectedUserChanged);
  connect(deleteUserPushButton, &QPushButton::clicked, this, &UsersList::removeUser);
  connect(addUserPushButton, &QPushButton::clicked, this, &UsersList::addNewUser);
  connect(AZROUsersListView, &QTreeWidget::itemDoubleClicked, this, &UsersList::showUserInfo);
  init();
}

UsersList::~UsersList() = default;

// Applies the body font to the list and the help text, and the compact button style to both
// buttons.
void UsersList::init() {
  for (QWidget* widget : std::initializer_list<QWidget*>{AZROUsersListView, UsersPageTextLabel})
    widget->setFont(formFont(FormFont::Body));
  styleFormButton(addUserPushButton, ButtonSize::Compact);
  styleFormButton(deleteUserPushButton, ButtonSize::Compact);
}

void UsersList::languageChange() {
  setWindowTitle(tr("Users registration"));
  AZROUsersListView->setHeaderLabels({tr("User name"), tr("Permissions"), tr("Registration date")});
  AZROUsersListView->setAccessibleName(windowTitle());
  addUserPushButton->setText(tr("New user..."));
  deleteUserPushButton->setText(tr("Remove user..."));
  // Null once hideHelpText has deleted the label.
  if (UsersPageTextLabel)
    UsersPageTextLabel->setText(
        tr("<p><font size=\"+1\"><b>Click \"new user\" to register the fingerprints of a new "
           "user.</b></font></p>\n<p>You must create at least one user to access the AZRO drive.</p>"));
}

// Deleting the label takes it out of its layout; the spacer above the list is shrunk to nothing
// and the layout invalidated, so the list moves up.
void UsersList::hideHelpText() {
  delete UsersPageTextLabel;
  UsersPageTextLabel = nullptr;
  spacer1->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
  UserListFrameLayout->invalidate();
}

void UsersList::setAZRODevice(AZROcryptDevice* theAZRO) { device = theAZRO; }

// Rebuilds on every show, so changes made elsewhere while the page was hidden appear.
void UsersList::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  buildList();
}

// Rows come from the device's users map, one per entry, keyed by user id. With no device the list
// stays empty and no signal is emitted.
void UsersList::buildList() {
  AZROUsersListView->clear();
  if (!device) return;
  const QMap<AZROuserId, AZROcryptUser*>& users = device->users();
  const bool anyUser = !users.isEmpty();
  for (auto it = users.cbegin(); it != users.cend(); ++it) {
    const AZROcryptUser* user = it.value();
    auto* item = new UserItem();
    item->setText(0, user->getName());
    item->setText(1, rightsText(user->rights));
    item->setIcon(1, rightsPixmap(user->rights));
    // The date is shown day first, e.g. 03/07/2024.
    item->setText(2, user->getDate().toString(QStringLiteral("dd/MM/yyyy")));
    item->setData(0, userIdRole, QVariant::fromValue<AZROuserId>(it.key()));
    AZROUsersListView->addTopLevelItem(item);
  }
  // clear dropped the selection, so this disables the delete button.
  selectedUserChanged();
  // Add stays enabled while two more fingers fit: e.g. with a capacity of 10, up to 8 recorded
  // fingers.
  addUserPushButton->setEnabled(device->fingerList().size() <= mostFingersForANewUser);
  emit pageCompleted(anyUser);
}

void UsersList::selectedUserChanged() {
  deleteUserPushButton->setEnabled(!AZROUsersListView->selectedItems().isEmpty());
}

// Opens the double-clicked user in a modal edition dialog. A row whose user has since disappeared
// is ignored.
void UsersList::showUserInfo(QTreeWidgetItem* item) {
  if (!item || !device) return;
  const AZROcryptUser* listed = device->users().value(userIdOf(item));
  if (!listed) return;
  // The pages rebuild the session's users at every change of the name: they work on a copy.
  AZROcryptUser copy(*listed);
  UserEdition dialog(this, QString(), false, childDialogFlags);
  dialog.exec(&copy);
  // Rebuilt afterwards, so edits to name or rights show in the row.
  buildList();
}

// Removes the first selected user after a confirmation that defaults to No and treats Escape as
// No.
void UsersList::removeUser() {
  const QList<QTreeWidgetItem*> selected = AZROUsersListView->selectedItems();
  if (selected.isEmpty() || !device) return;
  const AZROuserId userId = userIdOf(selected.first());
  const AZROcryptUser* listed = device->users().value(userId);
  if (!listed) return;
  const int answer =
      showAlert(tr("Velmo AZRO drive"), tr("Are you sure you want to remove user %1 ?").arg(listed->getName()),
                QString(), AlertWarning, AlertYes, AlertNo | AlertDefault | AlertEscape);
  if (answer != AlertYes) return;
  // Looked up again: the session's users may have been rebuilt while the question was open.
  if (AZROcryptUser* user = device->users().value(userId)) user->removeFromDevice();
  buildList();
}

// Runs a two-page wizard, user info then fingers, modally over the device.
void UsersList::addNewUser() {
  if (!device || device->fingerList().size() >= moduleFingerCapacity) return;
  AZROInstallWizard wizard(nullptr, QString(), false, topLevelDialogFlags);
  wizard.addPage(new UserInfoPage);
  wizard.addPage(new UserFingersPage);
  // A cancelled wizard leaves the list as it was.
  if (wizard.exec(device, false) != QDialog::Accepted) return;
  // The wizard hands over the user it created; the page deletes that object and reads the users
  // back from the device instead.
  delete wizard.createdUser();
  buildList();
}
