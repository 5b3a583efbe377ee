// One user's fingerprints as two hands with ten clickable fingers: a click on a finger he has not
// registered enrols it, a click on a registered one selects it for removal. A page of the new-user
// assistant, and the lower half of the user edition dialog (edit mode).
#pragma once

#include <QWidget>

class AZROcryptUser;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class UserFingersPage : public QWidget {
  Q_OBJECT

 public:
  explicit UserFingersPage(QWidget* parent = nullptr, const QString& name = QString(),
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~UserFingersPage() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The finger selected by a click (0..9), -1 for none.
  int getSelectedFinger() const { return selectedFinger; }
  // The mark of that finger, "finger0" to "finger9".
  QLabel* fingerLabel(int finger) const;

  QFrame* handsFrame;
  QLabel* fingersTextLabel;
  QFrame* lhandframe;
  QFrame* rhandframe;
  QPushButton* RemoveFingerPushButton;

 public slots:
  // The user shown (not owned); edit mode in the user edition dialog.
  virtual void setAZROUser(AZROcryptUser* theUser, bool _userEdition);
  virtual void languageChange();
  virtual void displayFingerPixmaps();
  virtual void addFinger();
  virtual void removeFinger();

 signals:
  // Whether the user may finish: more than one finger (one when the module turned out full).
  void pageCompleted(bool);
  // A change was written to the drive: it cannot be taken back by cancelling.
  void disallowCancel();

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* UserFingersPageLayout;
  QGridLayout* handsFrameLayout;
  QSpacerItem* spacer1;
  QSpacerItem* spacer2;
  QHBoxLayout* layout26;
  QSpacerItem* spacer3;

 private:
  void init();
  void fingerReleased(int finger);
  void clearSelection();
  bool userHasFinger(int finger) const;
  int userFingerCount() const;
  QString helpText() const;

  AZROcryptUser* user = nullptr;
  bool userEdition = false;
  int selectedFinger = -1;
  bool mousePressed = false;
};
