// Working the users list as a person does: reading its rows, double-clicking one, creating a user
// through the new-user assistant, removing one with the confirmation answered.
#pragma once

#include "app/forms/azroinstallwizard.h"
#include "app/forms/fingerprintregistration.h"
#include "app/forms/userfingerspage.h"
#include "app/forms/userinfopage.h"
#include "app/forms/userslist.h"
#include "check_routes.h"
#include "dialog_driver.h"
#include "finger_clicks.h"
#include "scripted_platform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <optional>

inline QStringList namesOf(const UsersList& list) {
  QStringList names;
  for (int row = 0; row < list.AZROUsersListView->topLevelItemCount(); ++row)
    names << list.AZROUsersListView->topLevelItem(row)->text(0);
  return names;
}

inline QTreeWidgetItem* rowOf(const UsersList& list, const QString& name) {
  const QList<QTreeWidgetItem*> found = list.AZROUsersListView->findItems(name, Qt::MatchExactly, 0);
  return found.isEmpty() ? nullptr : found.first();
}

// A click, then the second press, then its release.
inline void doubleClickAt(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

inline void doubleClickRow(UsersList& list, const QString& name) {
  QTreeWidget* view = list.AZROUsersListView;
  doubleClickAt(view->viewport(), view->visualItemRect(rowOf(list, name)).center());
}

// A picture of a window at a moment of the work, for those who want one.
using Snapshot = std::function<void(QWidget& window, const QString& moment)>;

// "New user...": the name typed and the rights chosen on the first page (read only turned on by
// that route, or left read and write), each finger enrolled with the module's own swipes on the
// second, then Finish, or Escape with the cancel confirmed.
inline void addUserThroughAssistant(UsersList& list, ScriptedPlatform& platform, const QString& name,
                                    std::optional<CheckRoute> readOnly, const QList<int>& fingers, bool finish,
                                    const Snapshot& shot = {}) {
  const Snapshot picture = shot ? shot : [](QWidget&, const QString&) {};
  driveNextDialog<AZROInstallWizard>([&](AZROInstallWizard& wizard) {
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Velmo AZRO drive - New user creation"));
    auto* info = wizard.findChild<UserInfoPage*>();
    auto* fingersPage = wizard.findChild<UserFingersPage*>();
    QVERIFY(info && fingersPage);
    QVERIFY(!wizard.nextPushButton->isEnabled());
    QTest::keyClicks(info->nameLineEdit, name);
    if (readOnly) turnOn(info->ROradioButton, *readOnly);
    QVERIFY(wizard.nextPushButton->isEnabled());
    picture(wizard, QStringLiteral("new-user-information"));
    QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton);
    QTRY_VERIFY(fingersPage->isVisible());
    picture(wizard, QStringLiteral("new-user-fingers"));
    for (int finger : fingers) {
      driveNextDialog<FingerPrintRegistration>([&picture](FingerPrintRegistration& enrolment) {
        picture(enrolment, QStringLiteral("enrolment"));
        QTRY_VERIFY_WITH_TIMEOUT(!enrolment.isVisible(), 30000);
      });
      clickFinger(*fingersPage, finger);
    }
    picture(wizard, QStringLiteral("new-user-fingers-enrolled"));
    QCOMPARE(wizard.nextPushButton->text(), QStringLiteral("Finish"));
    if (finish) {
      QVERIFY(wizard.nextPushButton->isEnabled());
      QTest::mouseClick(wizard.nextPushButton, Qt::LeftButton);
    } else {
      platform.answers = {1};
      QTest::keyClick(&wizard, Qt::Key_Escape);
    }
    QVERIFY(!wizard.isVisible());
  });
  QTest::mouseClick(list.addUserPushButton, Qt::LeftButton);
}

// Selects the user's row and removes him, answering the question Yes.
inline void removeListedUser(UsersList& list, ScriptedPlatform& platform, const QString& name) {
  list.AZROUsersListView->setCurrentItem(rowOf(list, name));
  platform.answers = {1};
  QTest::mouseClick(list.deleteUserPushButton, Qt::LeftButton);
}
