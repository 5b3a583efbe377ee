/*
 * Gives the resources folder, which tests can override, and paths of files inside it.
 */
#include "app/resource_paths.h"

#include <QCoreApplication>

namespace {

QString chosenDirectory;

}  // namespace

QString resourcesDirectory() {
  if (!chosenDirectory.isEmpty()) return chosenDirectory;
  // Relative to the program's folder, e.g. <bundle>/Contents/MacOS/../Resources/.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/");
}

void setResourcesDirectory(const QString& directory) {
  // A trailing slash is added so that callers can append file names directly, e.g. "/x/res"
  // becomes "/x/res/"; an empty text clears the override.
  chosenDirectory =
      directory.isEmpty() || directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

QString driveIconPath() { return resourcesDirectory() + QStringLiteral("DriveIcon.icns"); }
