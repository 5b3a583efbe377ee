// Fourth page of the initialisation assistant: offers to print a sheet with the pass phrase the
// previous page put into the session. Printing is optional: the page is always complete.
#pragma once

#include <QWidget>

Q_MOC_INCLUDE("app/azro_crypt_device.h")

class AZROcryptDevice;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class PassPrintPage : public QWidget {
  Q_OBJECT

 public:
  explicit PassPrintPage(QWidget* parent = nullptr, const QString& name = QString(),
                         Qt::WindowFlags flags = Qt::WindowFlags());
  ~PassPrintPage() override;

  QFrame* frame53;
  QPushButton* printPushButton;
  QLabel* PassPrintTextLabel;
  QLabel* InfoTextLabel;

 public slots:
  void showEvent(QShowEvent* e) override;
  // The session (not owned), before the page first shows.
  virtual void setAZRODevice(AZROcryptDevice* theAZRO);
  // The print dialog, then the page set-up dialog; the sheet is printed unless one of them is
  // cancelled. Nothing of it is kept afterwards.
  virtual void printPassPhrase();

 signals:
  void pageCompleted(bool completed);

 protected:
  QVBoxLayout* PassPrintPageLayout;
  QSpacerItem* spacer1;
  QGridLayout* frame53Layout;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;

 protected slots:
  virtual void languageChange();

 private:
  void init();

  AZROcryptDevice* theAZRO = nullptr;
};
