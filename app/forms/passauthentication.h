// The login dialog of an initialised drive: the administrator types the 24-character pass phrase
// in three masked fields; the login starts by itself at the 24th character and runs on the
// session's worker, whose events the dialog shows as status texts. The fields let in only what the
// drive stores; the status line says so while a refused character is the last thing typed.
#pragma once

#include <QDialog>

class LoginSession;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class PassAuthentication : public QDialog {
  Q_OBJECT

 public:
  explicit PassAuthentication(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~PassAuthentication() override;

  QLabel* pixmapLabel1_2;
  QLabel* welcomeTextLabel;
  QFrame* PassButtonGroup;
  QLineEdit* PassLineEdit00;
  QLabel* textLabel1;
  QLineEdit* PassLineEdit01;
  QLabel* textLabel1_2;
  QLineEdit* PassLineEdit02;
  QLabel* authenticationTextLabel;
  QFrame* line2;
  QPushButton* CancelPushButton;
  QPushButton* ConfigurePushButton;

 public slots:
  // Runs the dialog for the session (not owned): 1 once logged in and the users are loaded,
  // 0 when cancelled.
  virtual int exec(LoginSession* theAZRO);
  bool event(QEvent* e) override;
  virtual void languageChange();
  virtual void passChanged();
  void reject() override;
  void done(int result) override;

 protected:
  QVBoxLayout* PassAuthenticationLayout;
  QHBoxLayout* layout5_2;
  QSpacerItem* spacer1;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;
  QSpacerItem* spacer4;
  QSpacerItem* spacer5;
  QHBoxLayout* PassButtonGroupLayout;
  QSpacerItem* spacer6;
  QSpacerItem* spacer7;
  QHBoxLayout* layout9;
  QSpacerItem* spacer8;

 private:
  void init();
  void connectFailed(int result);
  // The refusal of a character in the status line, or the status it stood in for.
  void showRefusal(bool refused);
  void clearFields();

  LoginSession* theAZRO = nullptr;
  bool loggingIn = false;
  bool refusalShown = false;
  QString statusBeforeRefusal;
};
