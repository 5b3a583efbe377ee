// Base of the threads that run the drive's slow operations for a dialog. A worker never touches a
// widget: it posts events to its receiver. The graphical thread may detach the receiver at any
// time; from then on the worker's events are dropped.
#pragma once

#include <QEvent>
#include <QMutex>
#include <QThread>
#include <climits>
#include <memory>

class AZROcryptWorkerThread : public QThread {
  Q_OBJECT

 public:
  // The receiver is not owned; when it is destroyed first, the worker detaches from it.
  explicit AZROcryptWorkerThread(QObject* receiver);
  ~AZROcryptWorkerThread() override;

  // The fingerprint module's status report; true asks the module to go on.
  virtual bool notifyStatus(unsigned long status);

  // Graphical thread: no event of this worker reaches the receiver once this returns, neither a
  // later one nor one still waiting in the queue (the receiver's worker events are dropped).
  void detachReceiver();

  // Graphical thread: waits at most ms for the thread to end (forever by default); true once it
  // has ended or never started. What the thread did is then the caller's to read and delete.
  bool waitForEnd(unsigned long ms = ULONG_MAX);

 protected:
  void run() override = 0;

  // Posts the event to the receiver, or deletes it when the worker is detached. Returns
  // whether it was posted. The receiver's handler calls receiveWorkerEvent before reading it.
  bool post(std::unique_ptr<QEvent> event);

 private:
  // Held across each post, so that a detach waits for a post in flight to finish.
  QMutex receiverLock;
  QObject* receiver;
};
