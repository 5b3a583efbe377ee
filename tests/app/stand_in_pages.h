// Small pages that stand in the assistant for the users list, the formatting page and the new
// user's information and fingerprints, each with the caption and the protocol members of the page
// it stands for and no more, so that the assistant's tests set exactly what a page reports.
#pragma once

#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/form_conventions.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// A white panel naming what it stands for; reports itself complete on every show, or not, as the
// test sets it.
class StandInPage : public QWidget {
  Q_OBJECT

 public:
  StandInPage(const QString& caption, const QString& standsFor) {
    beginForm(this, "StandInPage", QString(), BackgroundOrigin::Ancestor);
    setWindowTitle(caption);
    auto* layout = newPageLayout(this);
    QLabel* text = newPanelTextLabel(this, "StandInTextLabel", 79);
    text->setFont(formFont(FormFont::Body));
    text->setText(QStringLiteral("<p><b>%1</b></p><p>Stands in for %2.</p>").arg(caption, standsFor));
    layout->addWidget(text);
    layout->addItem(newPageFootSpacer());
  }

  // Reports the new state at once, and on every later show.
  void setComplete(bool complete) {
    completeOnShow = complete;
    emit pageCompleted(complete);
  }

  bool completeOnShow = true;
  int shows = 0;

 signals:
  void pageCompleted(bool completed);

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    ++shows;
    emit pageCompleted(completeOnShow);
  }
};

// The users list: complete while the drive has a user.
class UsersListStandIn : public StandInPage {
  Q_OBJECT

 public:
  UsersListStandIn() : StandInPage(QStringLiteral("Users registration"), QStringLiteral("the users list")) {}

  AZROcryptDevice* device = nullptr;

 public slots:
  void setAZRODevice(AZROcryptDevice* theAZRO) { device = theAZRO; }

 protected:
  void showEvent(QShowEvent* e) override {
    completeOnShow = device && !device->users().isEmpty();
    StandInPage::showEvent(e);
  }
};

// The formatting page: locks the assistant while it formats, then moves it on.
class FormattingStandIn : public StandInPage {
  Q_OBJECT

 public:
  FormattingStandIn() : StandInPage(QStringLiteral("Initialization"), QStringLiteral("the formatting page")) {}

  AZROcryptDevice* device = nullptr;

 public slots:
  void setAZRODevice(AZROcryptDevice* theAZRO) { device = theAZRO; }

 signals:
  void nextPage();
  void disallowCancel();
};

// The new user's information page: receives the user being created.
class UserInfoStandIn : public StandInPage {
  Q_OBJECT

 public:
  UserInfoStandIn() : StandInPage(QStringLiteral("User Information"), QStringLiteral("the user information page")) {}

  AZROcryptUser* user = nullptr;
  bool userEdition = true;

 public slots:
  void setAZROUser(AZROcryptUser* theUser, bool edition) {
    user = theUser;
    userEdition = edition;
  }
};

// The new user's fingerprints page: receives the user and may lock cancelling.
class UserFingersStandIn : public StandInPage {
  Q_OBJECT

 public:
  UserFingersStandIn()
      : StandInPage(QStringLiteral("Fingerprints registration"), QStringLiteral("the user fingers page")) {}

  AZROcryptUser* user = nullptr;

 public slots:
  void setAZROUser(AZROcryptUser* theUser, bool) { user = theUser; }

 signals:
  void disallowCancel();
};
