// The fixtures of the Qt tests whose code meets drive sessions: alerts go to a scripted platform that records
// them (no alert may wait for a person), and every session is closed after each test. Test classes derive from
// one and list their test functions as private slots; one that needs more in init() or cleanup() declares its
// own and calls the fixture's.
#pragma once

#include "app/device_list.h"
#include "app/style.h"
#include "scripted_platform.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <memory>

// Sessions and workers without forms: a test leaves no session behind and raises no alert.
class SessionFixture : public QObject {
  Q_OBJECT

 protected slots:
  void initTestCase() { platform = std::make_unique<ScriptedPlatform>(); }
  void cleanupTestCase() { platform.reset(); }
  void init() { QVERIFY(deviceList.isEmpty()); }
  void cleanup() {
    cleanDeviceList();
    QVERIFY(platform->alerts.isEmpty());
  }

 protected:
  std::unique_ptr<ScriptedPlatform> platform;
};

// Forms over sessions, in the application's style: each test starts with no alerts, answers or alert hook.
class FormSessionFixture : public QObject {
  Q_OBJECT

 protected slots:
  void initTestCase() {
    QApplication::setStyle(new qmacazrostyle);
    platform = std::make_unique<ScriptedPlatform>();
  }
  void cleanupTestCase() { platform.reset(); }
  void init() {
    platform->alerts.clear();
    platform->answers.clear();
    platform->onAlert = nullptr;
  }
  void cleanup() { cleanDeviceList(); }

 protected:
  std::unique_ptr<ScriptedPlatform> platform;
};
