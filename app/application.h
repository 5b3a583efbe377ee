// The application object: one instance per user, registered under its application id.
#pragma once

#include "app/single_instance_lock.h"

#include <QApplication>

// The application id under which the tool registers its one instance.
inline constexpr char azroApplicationId[] = "VelmoAZROCryptdriveConfigurationApplication";

class QMacAzroApplication : public QApplication {
  Q_OBJECT

 public:
  QMacAzroApplication(const QString& applicationId, int& argc, char** argv);
  ~QMacAzroApplication() override;

  // True when another instance with the same id runs; otherwise this instance is registered
  // under the id from now until the process ends.
  bool isRunning();

 private:
  SingleInstanceLock instanceLock;
};
