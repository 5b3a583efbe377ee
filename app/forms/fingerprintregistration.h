// The dialog that enrols one finger of a user on the drive's fingerprint module: it starts the
// session's enrolment worker, shows the module's status texts and one swipe picture for each of
// the three swipes, and on success adds the finger to the user, which writes his record for it.
#pragma once

#include <QDialog>

class AZROSwipeCanvasView;
class AZROcryptUser;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

class FingerPrintRegistration : public QDialog {
  Q_OBJECT

 public:
  // The result when the module's memory is full.
  static constexpr int SensorMemoryFull = -1;

  explicit FingerPrintRegistration(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
  ~FingerPrintRegistration() override;

  bool event(QEvent* e) override;
  // Cancel, Escape or closing the window: ignored while the module analyses a swipe.
  void reject() override;

  // Enrols the finger (0..9) for the user (not owned): 1 enrolled, 0 cancelled,
  // SensorMemoryFull when the module has no room (then the dialog may not be shown at all).
  virtual int exec(AZROcryptUser* theUser, int theFinger);

  // While set, the module analyses a swipe and the dialog cannot be cancelled.
  bool isBusy() const { return busy; }

  QFrame* SwipeFrame;
  AZROSwipeCanvasView* firstSwipe;
  AZROSwipeCanvasView* secondSwipe;
  AZROSwipeCanvasView* thirdSwipe;
  // The picture of the swipe in progress, one of the three.
  AZROSwipeCanvasView* currentSwipe;
  QLabel* swipeTextLabel;
  QPushButton* CancelPushButton;
  QPushButton* RetryPushButton;

 public slots:
  virtual void init();
  virtual void retry();
  virtual void languageChange();

 protected:
  QGridLayout* FingerPrintRegistrationLayout;
  QHBoxLayout* SwipeFrameLayout;
  QSpacerItem* spacer1;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;

 private:
  void sensorStatus(unsigned long status, const QString& text);
  void enrolled(int slot);
  void enrollFailed(int code);
  // The first picture slides, the other two wait.
  void restartSwipes();
  // Moves on to the picture of the next swipe, the one before having succeeded.
  void nextSwipe(AZROSwipeCanvasView* swipe, const QString& text);
  QString swipePrompt() const;

  // Null once the session is gone on the fatal path.
  AZROcryptUser* user = nullptr;
  int finger = 0;
  bool busy = false;
  bool memoryFull = false;
};
