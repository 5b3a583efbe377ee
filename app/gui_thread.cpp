/*
 * Tells whether the caller is on the application's main thread.
 */
#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QThread>

bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}
