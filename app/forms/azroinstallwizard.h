// The setup assistant: a stack of pages shown one after another, with Previous/Cancel and
// Next/Finish under it and, while initialising a drive, a step list with badges and the logo.
// It knows nothing of its pages' contents; a page takes part through whichever of these members
// it has:
//   signal pageCompleted(bool)   whether the user may go on from it (at the latest when shown)
//   signal nextPage()            moves the assistant on by itself
//   signal disallowCancel()      from now on neither going back nor cancelling
//   slot setAZRODevice(AZROcryptDevice*)      the session, before the first page shows
//   slot setAZROUser(AZROcryptUser*,bool)     the user being created (false: not an edition)
// A page's caption (window title) names its step; pages with equal captions share one step.
#pragma once

#include <QDialog>

Q_MOC_INCLUDE("app/azro_crypt_device.h")
Q_MOC_INCLUDE("app/azro_crypt_user.h")

class AZROcryptDevice;
class AZROcryptUser;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;

class AZROInstallWizard : public QDialog {
  Q_OBJECT

 public:
  explicit AZROInstallWizard(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                             Qt::WindowFlags flags = Qt::WindowFlags());
  ~AZROInstallWizard() override;

  // Null once the step list and the logo are gone (new-user creation).
  QLabel* logoPixmapLabel;
  QFrame* WizardPageList;
  QStackedWidget* WizardPageStack;
  QFrame* line9;
  QPushButton* prevPushButton;
  QPushButton* nextPushButton;

 public slots:
  // Runs the assistant over the session (not owned): initialising a drive, or creating a user.
  // 1 after Finish, 0 after a confirmed cancel.
  virtual int exec(AZROcryptDevice* theAZRO, bool initialization);
  // Adds a page at the end; the assistant takes it over. All pages come before exec.
  virtual void addPage(QWidget* page);
  // The user exec created, once it returned 1: the caller then owns it. Null after a cancel,
  // which deleted it.
  virtual AZROcryptUser* createdUser();
  virtual void pageFwd();
  virtual void pageRwd();
  // The page of that id is about to be shown.
  virtual void pageChanged(int pageToShow);
  virtual void pageCompleted(bool completed);
  virtual void disallowCancel();
  void reject() override;

 signals:
  void setPagesAZRODevice(AZROcryptDevice* theAZRO);
  void setPagesAZROUser(AZROcryptUser* theUser, bool userEdition);

 protected slots:
  virtual void languageChange();

 protected:
  QGridLayout* AZROInstallWizardLayout;
  QHBoxLayout* logoLayout;
  QSpacerItem* spacer1;
  QSpacerItem* spacer2;
  QVBoxLayout* listLayout;
  QSpacerItem* spacer3;
  QHBoxLayout* layout86;
  QSpacerItem* spacer4;

 private:
  void init();
  void addStep(const QString& caption);
  void markStep(const QString& caption, const char* badge, bool current);
  void showPage(int id);
  void removeStepList();
  void fitPageStack();

  AZROcryptDevice* device = nullptr;
  AZROcryptUser* newUser = nullptr;
  // The caller took newUser over with the assistant's acceptance.
  bool userHandedOver = false;
  int firstPageId = -1;
  int shownPageId = -1;
};
