// A user's name and rights: the first page of the new-user assistant and the upper half of the
// user edition dialog (edit mode). It writes an accepted name and the rights turned on into the
// user it is given and never writes to the drive; a name another user has is refused, and an
// alert says so once the typing has paused. The field lets in only what the drive stores, and
// says so.
#pragma once

#include <QTimer>
#include <QWidget>

class AZROcryptUser;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;

class UserInfoPage : public QWidget {
  Q_OBJECT

 public:
  // The rights of each radio button's id.
  enum PermissionButton { ReadWriteButton = 0, ReadOnlyButton = 1 };
  static constexpr int sameNameDelayMs = 1000;

  explicit UserInfoPage(QWidget* parent = nullptr, const QString& name = QString(),
                        Qt::WindowFlags flags = Qt::WindowFlags());
  ~UserInfoPage() override;

  QFrame* permissionsButtonGroup;
  QButtonGroup* permissionsButtons;
  QLabel* userInfoTextLabel;  // null in edit mode
  QLabel* userNameTextLabel;
  QLineEdit* nameLineEdit;
  // Shown when the field kept out a character the drive cannot store.
  QLabel* nameRefusedTextLabel;
  QLabel* permissionsTextLabel;
  QRadioButton* RWradioButton;
  QRadioButton* ROradioButton;
  QLabel* pixmapLabel2;
  QLabel* pixmapLabel3;
  QLabel* rwTextLabel;
  QLabel* roTextLabel;
  // Started by a name another user has; its end brings the alert.
  QTimer sameNameTimer;

 public slots:
  // The user edited (not owned, never one of the session's users: checking a name rebuilds
  // them); edit mode in the user edition dialog.
  virtual void setAZROUser(AZROcryptUser* theUser, bool userEdition);
  virtual void nameChanged(const QString& newName);
  virtual void languageChange();
  virtual void permissionsChanged(int newPermission);
  virtual void sameNameSinceDelay();

 signals:
  // Whether the page may be left: the name is neither empty nor another user's, and the drive stores it.
  void pageCompleted(bool);

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* UserInfoPageLayout;
  QGridLayout* permissionsButtonGroupLayout;
  QSpacerItem* spacer1;

 private:
  void init();
  // Takes the name into the user when it is acceptable; a taken name starts the alert's delay.
  bool checkName(const QString& name);
  void setEditLook();

  AZROcryptUser* user = nullptr;
};
