// Driving the pass-phrase dialog as a person would, from inside its modal loop, and recording the
// trace lines written meanwhile.
#pragma once

#include "app/forms/passauthentication.h"
#include "app/login_session.h"
#include "text_entry.h"

#include <QApplication>
#include <QDialog>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs a dialog modally (through exec, which starts its modal loop) while the driver works it
// from inside that loop; the dialog is closed afterwards if the driver left it open (for example
// after a failed check), by its own reject and, should that keep it open, by force.
inline int runModal(QDialog& dialog, const std::function<int()>& exec, const std::function<void()>& driver) {
  QTimer::singleShot(0, &dialog, [&dialog, driver] {
    dialog.activateWindow();
    if (QTest::qWaitForWindowActive(&dialog))
      driver();
    else
      QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    if (dialog.isVisible()) dialog.reject();
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);
  });
  return exec();
}

// Runs the dialog modally for the session while the driver works it from inside its loop.
inline int runDialog(PassAuthentication& dialog, LoginSession& session, const std::function<void()>& driver) {
  return runModal(
      dialog, [&] { return dialog.exec(&session); }, driver);
}

// Runs the driver inside the modal loop of the next dialog of that type to be shown, once it is
// active. A dialog the driver left open is rejected, and closed outright if it refuses.
template <typename Dialog>
void driveNextDialog(std::function<void(Dialog&)> driver) {
  QTimer::singleShot(0, qApp, [driver] {
    Dialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&dialog] {
          dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
          return dialog && dialog->isVisible();
        },
        10000);
    if (!shown) {
      QTest::qFail("the dialog was not shown", __FILE__, __LINE__);
      return;
    }
    dialog->activateWindow();
    if (QTest::qWaitForWindowActive(dialog))
      driver(*dialog);
    else
      QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    if (dialog->isVisible()) dialog->reject();
    if (dialog->isVisible()) dialog->QDialog::done(QDialog::Rejected);
  });
}

// Records every trace line written while it exists (from any thread), and passes it on.
class TraceRecorder {
 public:
  TraceRecorder() : previous(qInstallMessageHandler(record)) { recorder() = this; }
  ~TraceRecorder() {
    qInstallMessageHandler(previous);
    recorder() = nullptr;
  }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // Whether any line holds any of the texts.
  bool anyHolds(const QStringList& texts) const {
    const QMutexLocker locker(&lock);
    for (const QString& line : lines)
      for (const QString& text : texts)
        if (line.contains(text)) return true;
    return false;
  }

 private:
  static TraceRecorder*& recorder() {
    static TraceRecorder* current = nullptr;
    return current;
  }
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    TraceRecorder* self = recorder();
    {
      const QMutexLocker locker(&self->lock);
      self->lines.append(message);
    }
    self->previous(type, context, message);
  }

  QtMessageHandler previous;
  mutable QMutex lock;
  QStringList lines;
};
