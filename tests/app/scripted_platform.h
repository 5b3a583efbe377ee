// A platform for tests: alerts are answered from a script and recorded, and the process end is
// recorded instead of taken.
#pragma once

#include "app/app_platform.h"

#include <QList>
#include <QThread>
#include <functional>

class ScriptedPlatform final : public AppPlatform {
 public:
  ScriptedPlatform() { installAppPlatform(this); }
  ~ScriptedPlatform() override { installAppPlatform(nullptr); }
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  int runAlert(const AlertSpec& alert) override {
    alerts.append(alert);
    alertThreads.append(QThread::currentThread());
    if (onAlert) onAlert(alert);
    return answers.isEmpty() ? alert.defaultPosition : answers.takeFirst();
  }

  void exitProcess(int status) override { exitStatuses.append(status); }

  QList<int> answers;  // positions to press, in turn; the default button once they run out
  std::function<void(const AlertSpec&)> onAlert;
  QList<AlertSpec> alerts;
  QList<QThread*> alertThreads;
  QList<int> exitStatuses;
};
