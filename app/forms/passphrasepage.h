// Third page of the initialisation assistant: the administrator chooses the drive's pass phrase,
// 24 characters in a row of three fields, and types it again in a second row. The first row is
// the session's pass phrase after every change; the page is complete when both rows hold the
// same 24 characters, each one the drive stores (the fields let in no other). Nothing goes to the
// drive from here.
#pragma once

#include <QWidget>

Q_MOC_INCLUDE("app/azro_crypt_device.h")

class AZROcryptDevice;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;

class PassPhrasePage : public QWidget {
  Q_OBJECT

 public:
  explicit PassPhrasePage(QWidget* parent = nullptr, const QString& name = QString(),
                          Qt::WindowFlags flags = Qt::WindowFlags());
  ~PassPhrasePage() override;

  QFrame* frame57;
  QLabel* EnterPassTextLabel;
  QLineEdit* PassLineEdit00;
  QLineEdit* PassLineEdit01;
  QLineEdit* PassLineEdit02;
  QLineEdit* PassLineEdit10;
  QLineEdit* PassLineEdit11;
  QLineEdit* PassLineEdit12;
  QLabel* CharCountTextLabel;
  // Shown when a field kept out a character the drive cannot store.
  QLabel* RefusedCharTextLabel;
  QLabel* ConfirmPassTextLabel;
  QLabel* InfoTextLabel;
  QLabel* textLabel1;
  QLabel* textLabel1_2;
  QLabel* textLabel1_2_2;
  QLabel* textLabel1_3;

 public slots:
  // The session (not owned), before the page first shows.
  virtual void setAZRODevice(AZROcryptDevice* theAZRO);
  void showEvent(QShowEvent* e) override;
  virtual void passChanged();

 signals:
  void pageCompleted(bool completed);

 protected:
  QGridLayout* PassPhrasePageLayout;
  QSpacerItem* spacer1;
  QGridLayout* frame57Layout;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;
  QSpacerItem* spacer4;
  QSpacerItem* spacer5;
  QSpacerItem* spacer6;

 protected slots:
  virtual void languageChange();

 private:
  void init();

  AZROcryptDevice* theAZRO = nullptr;
};
