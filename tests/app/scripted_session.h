// A device session for dialog tests: its login worker is a real thread that posts the events the
// test scripts, one each time the test lets it go on.
#pragma once

#include "app/azro_events.h"
#include "app/communication_failure.h"
#include "app/login_session.h"
#include "app/worker_thread.h"

#include <QList>
#include <QSemaphore>
#include <memory>

struct ScriptedEvent {
  AZROeventType type;
  int value;
};

class ScriptedLoginWorker final : public AZROcryptWorkerThread {
 public:
  ScriptedLoginWorker(QObject* receiver, QList<ScriptedEvent> script, QSemaphore& gate, QSemaphore& posted)
      : AZROcryptWorkerThread(receiver), script(std::move(script)), gate(gate), posted(posted) {}

 protected:
  void run() override {
    // Read before the posts: the session may delete this worker as soon as the last is out.
    QSemaphore& postDone = posted;
    for (const ScriptedEvent& event : std::as_const(script)) {
      gate.acquire();
      if (stopRequested.loadAcquire()) return;
      switch (event.type) {
        case AZROeventStep: post(std::make_unique<AZROstepEvent>(event.value)); break;
        case AZROeventConnectFailed: post(std::make_unique<AZROconnectFailedEvent>(event.value)); break;
        default: post(std::make_unique<AZROdoneEvent>(event.value)); break;
      }
      postDone.release();
    }
  }

 public:
  QAtomicInt stopRequested = 0;

 private:
  QList<ScriptedEvent> script;
  QSemaphore& gate;
  QSemaphore& posted;
};

class ScriptedSession final : public LoginSession {
 public:
  ~ScriptedSession() { stopWorker(); }

  void startConnect(QObject* receiver, const QString& passPhrase) override {
    stopWorker();
    passPhrases.append(passPhrase);
    worker = std::make_unique<ScriptedLoginWorker>(receiver, script, gate, posted);
    worker->start();
  }

  void stopWorker() override {
    if (!worker) return;
    ++stops;
    worker->detachReceiver();
    worker->stopRequested.storeRelease(1);
    gate.release(int(script.size()));
    worker->waitForEnd();
    worker.reset();
    gate.acquire(gate.available());
  }

  void communicationFailure(QString& text, QString& informativeText) override {
    ++failures;
    failurePath.take(text, informativeText, [this] { stopWorker(); });
  }

  // Lets the worker post its next scripted event.
  void next() { gate.release(); }
  // Waits, without delivering anything, until the worker has posted one more event.
  void awaitPost() { posted.acquire(); }

  QList<ScriptedEvent> script;
  QStringList passPhrases;
  int stops = 0;
  int failures = 0;
  CommunicationFailurePath failurePath;

 private:
  QSemaphore gate;
  QSemaphore posted;
  std::unique_ptr<ScriptedLoginWorker> worker;
};
