// The initialisation assistant's formatting page: once shown it forbids cancelling, has the session
// format the drive on its worker, shows the worker's steps with a bar that measures the time
// waited, and moves the assistant on when the worker is done. A failed format is fatal.
#pragma once

#include <QWidget>

Q_MOC_INCLUDE("app/azro_crypt_device.h")

class AZROcryptDevice;
class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSpacerItem;
class QTimer;
class QVBoxLayout;

class FormattingPage : public QWidget {
  Q_OBJECT

 public:
  explicit FormattingPage(QWidget* parent = nullptr, const QString& name = QString(),
                          Qt::WindowFlags flags = Qt::WindowFlags());
  ~FormattingPage() override;

  // The bar counts to this; each tick of the timer adds progressStep.
  static constexpr int progressSteps = 1000;
  static constexpr int progressStep = 4;

  QFrame* frame55;
  QLabel* InfoTextLabel;
  QLabel* FormattingTextLabel;
  QProgressBar* FormattingProgressBar;
  QTimer* progressTimer;

 signals:
  // Part of the assistant's page protocol; this page never reports itself complete.
  void pageCompleted(bool completed);
  void disallowCancel();
  void nextPage();

 public slots:
  virtual void setAZRODevice(AZROcryptDevice* theAZRO);
  // The first show starts the format; later ones (a window restored) leave it running.
  void showEvent(QShowEvent* e) override;
  virtual void timerprogress();

 protected:
  bool event(QEvent* e) override;

  QVBoxLayout* FormattingPageLayout;
  QGridLayout* frame55Layout;
  QSpacerItem* spacer1;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;
  QSpacerItem* spacer4;

 protected slots:
  virtual void languageChange();

 private:
  void init();
  void showStep(int step);
  void formatDone();
  void formatFailed(const QString& errorText);

  AZROcryptDevice* device = nullptr;
  bool formatStarted = false;
  // The time waited, in steps of the bar; it goes on past the bar's end.
  int progressValue = 0;
};
