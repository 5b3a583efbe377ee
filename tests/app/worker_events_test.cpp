// Workers and their events: the type numbers, delivery in order on the graphical thread, and no
// event reaching a receiver that was detached or destroyed.
#include "app/azro_events.h"
#include "app/login_session.h"
#include "app/worker_thread.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QList>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <functional>

namespace {

// Counts how many of its values are alive, so that dropped events can be seen deleted.
struct CountedValue {
  static inline std::atomic<int> alive{0};
  int number = 0;
  explicit CountedValue(int number) : number(number) { ++alive; }
  CountedValue(const CountedValue& other) : number(other.number) { ++alive; }
  ~CountedValue() { --alive; }
};
using CountedEvent = AZROcryptEvent<CountedValue, AZROeventStep>;

class Receiver : public QObject {
 public:
  QList<int> steps;
  QList<QThread*> threads;
  QList<int> others;  // types of the other events at or above QEvent::User

  bool event(QEvent* e) override {
    receiveWorkerEvent(e);
    if (e->type() == AZROstepEvent::eventType) {
      steps.append(static_cast<AZROstepEvent*>(e)->value);
      threads.append(QThread::currentThread());
      return true;
    }
    if (e->type() >= QEvent::User) {
      others.append(int(e->type()));
      return true;
    }
    return QObject::event(e);
  }
};

// A worker whose run is given by the test.
class ScriptedWorker : public AZROcryptWorkerThread {
 public:
  ScriptedWorker(QObject* receiver, std::function<void(ScriptedWorker&)> body)
      : AZROcryptWorkerThread(receiver), body(std::move(body)) {}
  ~ScriptedWorker() override { waitForEnd(); }

  using AZROcryptWorkerThread::post;
  QAtomicInt posted = 0;
  QAtomicInt dropped = 0;

  void postStep(int step) {
    if (post(std::make_unique<AZROstepEvent>(step)))
      posted.fetchAndAddRelaxed(1);
    else
      dropped.fetchAndAddRelaxed(1);
  }

 protected:
  void run() override { body(*this); }

 private:
  std::function<void(ScriptedWorker&)> body;
};

}  // namespace

class WorkerEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void eventTypes_data();
  void eventTypes();
  void eventCarriesACopyOfItsValue();
  void eventsArriveInOrderOnTheGraphicalThread();
  void eventsAfterDetachAreDroppedAndDeleted();
  void detachWhileTheWorkerPosts();
  void eventsQueuedBeforeTheDetachAreDropped();
  void receiverDestroyedWhileTheWorkerPosts();
  void baseAnswersGoOn();
};

void WorkerEventsTest::eventTypes_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("number");
  QTest::newRow("step") << int(AZROstepEvent::eventType) << 65432;
  QTest::newRow("connect failed") << int(AZROconnectFailedEvent::eventType) << 65433;
  QTest::newRow("done") << int(AZROdoneEvent::eventType) << 65434;
  QTest::newRow("sensor status") << int(AZROsensorStatusEvent::eventType) << 65435;
  QTest::newRow("enrol failed") << int(AZROenrollFailedEvent::eventType) << 65436;
  QTest::newRow("enrolled") << int(AZROenrolledEvent::eventType) << 65437;
  QTest::newRow("format failed") << int(AZROformatFailedEvent::eventType) << 65438;
}

void WorkerEventsTest::eventTypes() {
  QFETCH(int, type);
  QFETCH(int, number);
  QCOMPARE(type, number);
  QVERIFY(type >= QEvent::User && type <= QEvent::MaxUser);
}

void WorkerEventsTest::eventCarriesACopyOfItsValue() {
  QString text = QStringLiteral("Disk initialization failed.");
  const AZROformatFailedEvent event(text);
  text.clear();
  QCOMPARE(event.value, QStringLiteral("Disk initialization failed."));
  QCOMPARE(event.type(), QEvent::Type(65438));

  QCOMPARE(int(AZROstepConnect), 0);
  QCOMPARE(int(AZROstepLoadUsers), 1);
  QCOMPARE(int(AZROstepSetup), -3);
  QCOMPARE(int(AZROstepDiskWatch), -2);
  QCOMPARE(int(AZROstepWaitDisk), -1);
  QCOMPARE(int(AZROstepFormat), 0);
  const QList<int> failures{AZROtfmTimedOut, AZROtfmImagesDiffer, AZROtfmAlreadyEnrolled, AZROtfmMemoryFull,
                            AZROtfmCommFailure};
  QCOMPARE(failures, (QList<int>{0, 1, 2, 3, 5}));
}

void WorkerEventsTest::eventsArriveInOrderOnTheGraphicalThread() {
  Receiver receiver;
  ScriptedWorker worker(&receiver, [](ScriptedWorker& self) {
    for (int step = 0; step < 50; ++step) self.postStep(step);
  });
  worker.start();
  QVERIFY(worker.waitForEnd(5000));
  QTRY_COMPARE(receiver.steps.size(), 50);
  for (int step = 0; step < 50; ++step) QCOMPARE(receiver.steps[step], step);
  for (QThread* thread : receiver.threads) QCOMPARE(thread, QThread::currentThread());
}

void WorkerEventsTest::eventsAfterDetachAreDroppedAndDeleted() {
  Receiver receiver;
  const int aliveBefore = CountedValue::alive;
  ScriptedWorker worker(&receiver, [](ScriptedWorker& self) {
    QVERIFY(!self.post(std::make_unique<CountedEvent>(CountedValue(1))));
    self.postStep(7);
  });
  worker.detachReceiver();
  worker.start();
  QVERIFY(worker.waitForEnd(5000));
  QCoreApplication::processEvents();
  QCOMPARE(CountedValue::alive.load(), aliveBefore);
  QCOMPARE(worker.dropped.loadRelaxed(), 1);
  QVERIFY(receiver.steps.isEmpty());
}

void WorkerEventsTest::detachWhileTheWorkerPosts() {
  Receiver receiver;
  QSemaphore firstPosted;
  std::atomic<bool> stop{false};
  ScriptedWorker worker(&receiver, [&](ScriptedWorker& self) {
    self.postStep(0);
    firstPosted.release();
    while (!stop) self.postStep(1);
  });
  worker.start();
  firstPosted.acquire();
  worker.detachReceiver();
  // The worker counts a post after post() returns, outside its lock, so a post that went
  // through just before the detach may be counted just after it. Once the worker has seen one
  // post refused, every earlier success is counted and no later one can come.
  QTRY_VERIFY_WITH_TIMEOUT(worker.dropped.loadRelaxed() > 0, 10000);
  const int postedAtDetach = worker.posted.loadRelaxed();
  QTest::qWait(5);
  stop = true;
  QVERIFY(worker.waitForEnd(5000));
  QCOMPARE(worker.posted.loadRelaxed(), postedAtDetach);
  QVERIFY(worker.dropped.loadRelaxed() > 0);
  QVERIFY(postedAtDetach > 0);
  // Neither those posted after the detach nor those still queued at it arrive.
  QCoreApplication::processEvents();
  QVERIFY(receiver.steps.isEmpty());
}

void WorkerEventsTest::eventsQueuedBeforeTheDetachAreDropped() {
  Receiver receiver;
  ScriptedWorker worker(&receiver, [](ScriptedWorker& self) {
    self.postStep(1);
    self.post(std::make_unique<AZROdoneEvent>(0));
    self.post(std::make_unique<AZROconnectFailedEvent>(AZROconnectFailure));
  });
  worker.start();
  QVERIFY(worker.waitForEnd(5000));
  // Not the worker's: stays.
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));

  worker.detachReceiver();
  QCoreApplication::processEvents();
  QVERIFY(receiver.steps.isEmpty());
  QCOMPARE(receiver.others, QList<int>{QEvent::User});
}

void WorkerEventsTest::receiverDestroyedWhileTheWorkerPosts() {
  auto* receiver = new Receiver;
  QSemaphore firstPosted;
  std::atomic<bool> stop{false};
  ScriptedWorker worker(receiver, [&](ScriptedWorker& self) {
    self.postStep(0);
    firstPosted.release();
    while (!stop) self.postStep(1);
  });
  worker.start();
  firstPosted.acquire();
  delete receiver;  // no detach: the worker notices by itself
  // Waits for the worker to meet the detach, however slowly it is scheduled.
  QTRY_VERIFY_WITH_TIMEOUT(worker.dropped.loadRelaxed() > 0, 10000);
  stop = true;
  QVERIFY(worker.waitForEnd(5000));
  QCoreApplication::processEvents();
}

void WorkerEventsTest::baseAnswersGoOn() {
  ScriptedWorker worker(nullptr, [](ScriptedWorker&) {});
  QVERIFY(worker.notifyStatus(0));
  QVERIFY(worker.notifyStatus(33));
}

QTEST_MAIN(WorkerEventsTest)
#include "worker_events_test.moc"
