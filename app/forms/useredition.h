// The dialog in which an existing user is changed: his name and rights above, his fingerprints
// below. OK writes a changed name or changed rights to every record of the user; fingerprints are
// written or deleted at once by the fingers page, after which the dialog can no longer be cancelled.
#pragma once

#include <QDialog>

class AZROcryptUser;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class UserFingersPage;
class UserInfoPage;

class UserEdition : public QDialog {
  Q_OBJECT

 public:
  explicit UserEdition(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());
  ~UserEdition() override;

  // Edits the user (not owned; never one of the session's users): 1 after OK, 0 after Cancel.
  virtual int exec(AZROcryptUser* theUser);

  QFrame* mainUserEditFrame;
  UserInfoPage* infoPage;
  UserFingersPage* fingersPage;
  QFrame* line7;
  QPushButton* cancelPushButton;
  QPushButton* OKPushButton;

 public slots:
  // OK follows the information page's report.
  virtual void pageCompleted(bool complete);
  virtual void disallowCancel();
  // Saves the user.
  void accept() override;
  // Ignored once a change was written to the drive.
  void reject() override;
  virtual void languageChange();

 protected:
  QVBoxLayout* UserEditionLayout;
  QVBoxLayout* mainUserEditFrameLayout;
  QHBoxLayout* layout13;
  QSpacerItem* spacer1;

 private:
  void init();

  AZROcryptUser* user = nullptr;
  // The information page's last report.
  bool infoComplete = false;
};
