#include "app/app_platform.h"

#include "app/alert_box.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

class ToolkitPlatform final : public AppPlatform {
 public:
  int runAlert(const AlertSpec& alert) override {
    AlertBox box(alert);
    box.exec();
    return box.pressedPosition();
  }

  void exitProcess(int status) override {
    QCoreApplication::quit();
    // Straight out: the dialogs still on the stack must not run their modal loops on, and
    // the toolkit's globals must not be torn down under a live application object. A lock
    // file left behind is taken over as stale by the next start.
    std::fflush(nullptr);
    std::_Exit(status);
  }
};

ToolkitPlatform toolkitPlatform;
AppPlatform* installed = nullptr;

}  // namespace

AppPlatform& appPlatform() { return installed ? *installed : toolkitPlatform; }

void installAppPlatform(AppPlatform* platform) { installed = platform; }
