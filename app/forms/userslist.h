// The users of the drive, rebuilt from the finger records on its fingerprint module: where users
// are created, opened for editing and removed. A page of the initialisation assistant (complete
// once a user exists) and the users page of the management tool.
#pragma once

#include <QWidget>

class AZROcryptDevice;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class UsersList : public QWidget {
  Q_OBJECT

 public:
  // The role of a row's first column that holds its user's id.
  static constexpr int userIdRole = Qt::UserRole;

  explicit UsersList(QWidget* parent = nullptr, const QString& name = QString(),
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~UsersList() override;

  // Without the help text, as the management tool shows the list.
  virtual void hideHelpText();

  QFrame* UserListFrame;
  QLabel* UsersPageTextLabel;  // null once the help text is hidden
  QTreeWidget* AZROUsersListView;
  QPushButton* addUserPushButton;
  QPushButton* deleteUserPushButton;

 public slots:
  virtual void buildList();
  // The session (not owned); given before the page is first shown.
  virtual void setAZRODevice(AZROcryptDevice* theAZRO);
  virtual void selectedUserChanged();
  virtual void showUserInfo(QTreeWidgetItem* item);
  virtual void removeUser();
  virtual void languageChange();
  virtual void addNewUser();

 signals:
  // Whether the drive has at least one user.
  void pageCompleted(bool);

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* UsersListLayout;
  QGridLayout* UserListFrameLayout;
  QSpacerItem* spacer1;
  QGridLayout* layout2;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;

 private:
  void init();

  AZROcryptDevice* device = nullptr;
};
