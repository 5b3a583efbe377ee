// The configuration tool: its application object, registered under the tool's id, and its life.
#include "app/application.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
  return runTool(app);
}
