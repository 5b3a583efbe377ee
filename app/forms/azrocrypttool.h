// The management tool of an initialised drive, opened after the pass-phrase login: the users page
// (the users list) and the advanced page, from which the drive is reset to its factory settings.
// It ends in one of three results: unlock the drive when quitting, quit leaving it locked, or
// the drive was reset.
#pragma once

#include <QDialog>

Q_MOC_INCLUDE("app/azro_crypt_device.h")

class AZROcryptDevice;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class UsersList;

// The result of a tool whose drive was reset; "Unlock drive" gives 1, "Quit" 0.
constexpr int DriveReset = -2;

class AZROCryptTool : public QDialog {
  Q_OBJECT

 public:
  explicit AZROCryptTool(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());
  ~AZROCryptTool() override;

  // Runs the tool modally over the session (not owned): 1, 0 or DriveReset.
  virtual int exec(AZROcryptDevice* theAZRO);

  QFrame* ToolBarButtonGroup;
  QButtonGroup* toolBarButtons;
  QToolButton* UsersToolButton;
  QToolButton* AdvancedToolButton;
  QStackedWidget* MainWidgetStack;
  QWidget* qt_dead_widget_UsersPage;
  QWidget* AdvancedPage;
  QFrame* frame14;
  QLabel* ResetAZROTextLabel;
  QCheckBox* AlsoRemoveFPCheckBox;
  QPushButton* ResetTheAZROPushButton;
  QLabel* ResetAZROTextLabel_2;
  QFrame* line6;
  QPushButton* QuitPushButton;
  QPushButton* UnlockPushButton;
  UsersList* usersList = nullptr;

 public slots:
  // Asks for confirmation, then resets the drive and ends the tool with DriveReset.
  virtual void resetTheAZRO();

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* AZROCryptToolLayout;
  QGridLayout* ToolBarButtonGroupLayout;
  QSpacerItem* spacer1;
  QVBoxLayout* AdvancedPageLayout;
  QVBoxLayout* frame14Layout;
  QHBoxLayout* layout18;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;
  QSpacerItem* spacer4;
  QSpacerItem* spacer5;
  QHBoxLayout* layout30;
  QSpacerItem* spacer6;

 protected slots:
  virtual void languageChange();

 private:
  void init();
  QToolButton* newToolButton(const char* name, const char* icon);
  void buildAdvancedPage();
  void fitPageStack();

  static constexpr QSize stackMinimumSize{450, 200};
  AZROcryptDevice* device = nullptr;
};
