// Working the top-level dialogs that one run of the tool shows one after another, each from inside
// its own modal loop, as soon as it is the active modal window. A dialog that was not expected
// next is closed unworked; every dialog shown is recorded by class.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

class DialogSequence : public QObject {
 public:
  DialogSequence() {
    connect(&poller, &QTimer::timeout, this, &DialogSequence::poll);
    poller.start(10);
  }

  // The next dialog expected, and what the person does in it. A dialog the driver leaves open
  // is rejected, and closed outright if it refuses.
  template <typename Dialog>
  DialogSequence& then(std::function<void(Dialog&)> driver) {
    steps.append({&Dialog::staticMetaObject, [driver](QDialog& dialog) { driver(static_cast<Dialog&>(dialog)); }});
    return *this;
  }

  QStringList shown;
  bool allWorked() const { return steps.isEmpty(); }

 private:
  struct Step {
    const QMetaObject* type;
    std::function<void(QDialog&)> driver;
  };

  // A repeating timer rather than a wait of its own, so that a dialog's loop can end while the
  // sequence waits for the next one. Nested dialogs opened by a driver are the driver's own.
  void poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (working || !dialog || !dialog->isVisible() || dialog->property(workedProperty).toBool()) return;
    working = true;
    dialog->setProperty(workedProperty, true);
    shown.append(QString::fromLatin1(dialog->metaObject()->className()));
    if (!steps.isEmpty() && dialog->metaObject() == steps.first().type) {
      const Step step = steps.takeFirst();
      dialog->activateWindow();
      if (QTest::qWaitForWindowActive(dialog))
        step.driver(*dialog);
      else
        QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    }
    if (dialog->isVisible()) dialog->reject();
    if (dialog->isVisible()) dialog->QDialog::done(QDialog::Rejected);
    working = false;
  }

  static constexpr char workedProperty[] = "dialogSequenceWorked";
  QTimer poller;
  QList<Step> steps;
  bool working = false;
};
