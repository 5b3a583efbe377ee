/*
 * Ties the application object to an instance lock in the user's runtime directory; isRunning
 * reports whether acquiring that lock failed.
 */
#include "app/application.h"

QMacAzroApplication::QMacAzroApplication(const QString& applicationId, int& argc, char** argv)
    : QApplication(argc, argv), instanceLock(SingleInstanceLock::userRuntimeDirectory(), applicationId) {}

QMacAzroApplication::~QMacAzroApplication() = default;

bool QMacAzroApplication::isRunning() { return !instanceLock.acquire(); }
