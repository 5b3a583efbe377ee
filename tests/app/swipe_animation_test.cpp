// The module's status texts and the swipe picture: the sliding finger's positions, the four steps
// and the return to the slide after a failed attempt.
#include "app/forms/azroswipecanvasview.h"
#include "app/forms/pixmapitem.h"
#include "app/forms/sensor_messages.h"
#include "app/pictures.h"

#include <QGraphicsScene>
#include <QScrollBar>
#include <QTest>

namespace {

// Turns the number into a status event and returns the text sensorMessage gives for it.
QString message(unsigned long status) { return sensorMessage(AZROsensorStatusEvent(status)); }

// The picture the view's canvas shows, by name.
QString backgroundOf(const AZROSwipeCanvasView& view) {
  // A name is found only when the loaded picture has the same cache key as the texture shown; with
  // no match the result is a null string.
  const qint64 shown = view.scene()->backgroundBrush().texture().cacheKey();
  for (const char* name : {"swipe-sensor.png", "swipe-failed.png", "swipe-succeed.png"})
    if (loadPixmap(QString::fromLatin1(name)).cacheKey() == shown) return QString::fromLatin1(name);
  return QString();
}

// The four steps, and the failed one with a return to the slide.
constexpr int failedToRetry = -1;
// failedToRetry is -1, which is not a step value, so enterStep sends it to its default branch.
constexpr int allSteps[]{AZROSwipeCanvasView::Default, AZROSwipeCanvasView::Animated, AZROSwipeCanvasView::Failed,
                         AZROSwipeCanvasView::Succeeded, failedToRetry};

void enterStep(AZROSwipeCanvasView& view, int step) {
  switch (step) {
    case AZROSwipeCanvasView::Default: view.setStepDefault(); break;
    case AZROSwipeCanvasView::Animated: view.setStepAnimate(); break;
    // false means no return to the slide afterwards; the default branch passes true.
    case AZROSwipeCanvasView::Failed: view.setStepFailed(false); break;
    case AZROSwipeCanvasView::Succeeded: view.setStepSucceed(); break;
    default: view.setStepFailed(true); break;
  }
}

}  // namespace

class SwipeAnimationTest : public QObject {
  Q_OBJECT

 private slots:
  void sensorMessages_data();
  void sensorMessages();
  void slidePositions_data();
  void slidePositions();
  void steps_data();
  void steps();
  void animatingAgainRestartsTheSlide();
  void failedAttemptReturnsToTheSlide();
  void laterStepCancelsThePendingReturn_data();
  void laterStepCancelsThePendingReturn();
  void viewShowsTheWholeSensor();
};

void SwipeAnimationTest::sensorMessages_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("text");
  const QString empty;
  // One text per status code, by index from 0 to 35. The empty entries are codes that have no
  // message.
  const QStringList texts{
      "Analyzing image...",
      "No finger detected.<br>Please reswipe your finger.",
      "Finger image is too light.<br>Please center your finger and press harder.",
      "Finger is too dry.<br>Please reswipe your finger.",
      "Finger image is too dark.<br>Please reswipe your finger.",
      "Finger is too high on the sensor.<br>Please reswipe your finger.",
      "Finger is too low on the sensor.<br>Please reswipe your finger.",
      "Finger is too left on the sensor.<br>Please center your finger and press harder.",
      "Finger is too right on the sensor.<br>Please center your finger and press harder.",
      "Finger image is too small.<br>Please swipe the full phalange over the sensor.",
      "Finger image is unusable.<br>Please reswipe your finger.",
      "Finger image quality is too low.<br>Please center your finger and press harder.",
      "Please swipe your %1 over the sensor.",
      "Please swipe your %1 again.",
      "Please swipe your %1 one last time.",
      empty,
      empty,
      empty,
      "The sensor seems dirty.<br>Please clean it and reswipe your finger.",
      empty,
      empty,
      empty,
      empty,
      empty,
      empty,
      "Fingerprint successfully scanned.",
      "Fingerprint scan failed.",
      empty,
      "Swipe was too fast.<br>Please reswipe your finger.",
      "Swipe was too skewed.<br>Please reswipe your finger.",
      "Swipe was too short.<br>Please center your finger and press harder.",
      empty,
      "Processing image...",
      "Scanning finger...",
      "Sensor error 34",
      "Sensor error 35",
  };
  // Each row is named by its status code.
  for (int status = 0; status < int(texts.size()); ++status) QTest::addRow("%d", status) << status << texts[status];
  // A code past the table gives "Sensor error" followed by the number.
  QTest::newRow("large code") << 1000000 << "Sensor error 1000000";
}

void SwipeAnimationTest::sensorMessages() {
  QFETCH(int, status);
  QFETCH(QString, text);
  QCOMPARE(message(unsigned(status)), text);
}

void SwipeAnimationTest::slidePositions_data() {
  QTest::addColumn<int>("advances");
  QTest::addColumn<qreal>("y");
  QTest::addColumn<qreal>("drawnY");
  // y starts at -40 and each advance adds 2.5: after 9 advances it is -40 + 22.5 = -17.5. drawnY
  // never goes below -20, so the finger is drawn held at the top until y reaches -20 at 8
  // advances.
  QTest::newRow("shown") << 0 << -40.0 << -20.0;
  QTest::newRow("first advance") << 1 << -37.5 << -20.0;
  QTest::newRow("still held at the top") << 7 << -22.5 << -20.0;
  QTest::newRow("starts to move") << 8 << -20.0 << -20.0;
  QTest::newRow("moving") << 9 << -17.5 << -17.5;
  QTest::newRow("at the end, not beyond it") << 46 << 75.0 << 75.0;
  QTest::newRow("beyond the end") << 47 << 77.5 << 77.5;
  // After 47 advances y is 77.5; the 48th starts the round again, giving -40 + 2.5 = -37.5.
  QTest::newRow("starts again") << 48 << -37.5 << -20.0;
  // 94 advances are 47 into the second round, so the position matches the end of the first round.
  QTest::newRow("end of the second round") << 2 * 47 << 77.5 << 77.5;
}

void SwipeAnimationTest::slidePositions() {
  QFETCH(int, advances);
  QFETCH(qreal, y);
  QFETCH(qreal, drawnY);
  AZROSwipeCanvasView view;
  view.setStepAnimate();
  // The timer is stopped so that only the advances made below move the finger.
  view.animationTimer.stop();
  for (int i = 0; i < advances; ++i) view.scene()->advance();
  QCOMPARE(view.item->y(), y);
  QCOMPARE(view.item->drawnY(), drawnY);
  // The finger only moves vertically.
  QCOMPARE(view.item->x(), qreal(PixmapItem::posX));
}

void SwipeAnimationTest::steps_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<QString>("background");
  QTest::addColumn<bool>("fingerShown");
  QTest::addColumn<bool>("animated");
  QTest::addColumn<bool>("returnPending");
  QTest::newRow("default") << int(AZROSwipeCanvasView::Default) << "swipe-sensor.png" << false << false << false;
  QTest::newRow("animated") << int(AZROSwipeCanvasView::Animated) << "swipe-sensor.png" << true << true << false;
  QTest::newRow("failed") << int(AZROSwipeCanvasView::Failed) << "swipe-failed.png" << false << false << false;
  QTest::newRow("failed, to retry") << failedToRetry << "swipe-failed.png" << false << false << true;
  QTest::newRow("succeeded") << int(AZROSwipeCanvasView::Succeeded) << "swipe-succeed.png" << false << false << false;
}

void SwipeAnimationTest::steps() {
  QFETCH(int, step);
  QFETCH(QString, background);
  QFETCH(bool, fingerShown);
  QFETCH(bool, animated);
  QFETCH(bool, returnPending);
  // Each step is reached from every other.
  for (int from : allSteps) {
    AZROSwipeCanvasView view;
    // Entering the step from each starting step shows that no state is left over from the earlier
    // step.
    enterStep(view, from);
    enterStep(view, step);
    QCOMPARE(backgroundOf(view), background);
    QCOMPARE(view.item->isVisible(), fingerShown);
    QCOMPARE(view.animationTimer.isActive(), animated);
    QCOMPARE(view.retryTimer.isActive(), returnPending);
  }
}

void SwipeAnimationTest::animatingAgainRestartsTheSlide() {
  AZROSwipeCanvasView view;
  view.setStepAnimate();
  // 20 advances give -40 + 20 × 2.5 = 10.
  for (int i = 0; i < 20; ++i) view.scene()->advance();
  QCOMPARE(view.item->y(), 10.0);
  view.setStepAnimate();
  QCOMPARE(view.item->y(), qreal(PixmapItem::startY));
  // The animation advances every 50 ms.
  QCOMPARE(view.animationTimer.interval(), 50);
}

void SwipeAnimationTest::failedAttemptReturnsToTheSlide() {
  AZROSwipeCanvasView view;
  view.setStepFailed(true);
  QVERIFY(view.retryTimer.isSingleShot());
  QCOMPARE(view.retryTimer.interval(), 1000);
  // A second failure after 300 ms must restart the one-second wait, which the remaining time above
  // 900 ms shows.
  QTest::qWait(300);
  // A second failure starts the second over.
  view.setStepFailed(true);
  QVERIFY(view.retryTimer.remainingTime() > 900);
  QCOMPARE(view.step(), AZROSwipeCanvasView::Failed);
  // After the wait, the view goes back to the animated step with the finger moving.
  QTRY_COMPARE_WITH_TIMEOUT(view.step(), AZROSwipeCanvasView::Animated, 10000);
  QVERIFY(view.item->isVisible());
  QVERIFY(view.animationTimer.isActive());
}

void SwipeAnimationTest::laterStepCancelsThePendingReturn_data() {
  QTest::addColumn<int>("step");
  QTest::newRow("succeeded") << int(AZROSwipeCanvasView::Succeeded);
  QTest::newRow("failed for good") << int(AZROSwipeCanvasView::Failed);
  QTest::newRow("default") << int(AZROSwipeCanvasView::Default);
}

// A swipe that succeeds, or an enrolment that fails, soon after a bad attempt stays as it is shown.
void SwipeAnimationTest::laterStepCancelsThePendingReturn() {
  QFETCH(int, step);
  AZROSwipeCanvasView view;
  view.setStepFailed(true);
  enterStep(view, step);
  QVERIFY(!view.retryTimer.isActive());
  // The 50 ms wait gives a leftover return a chance to fire if it were still pending; the step
  // must remain the one entered.
  QTest::qWait(50);
  QCOMPARE(int(view.step()), step);
}

void SwipeAnimationTest::viewShowsTheWholeSensor() {
  AZROSwipeCanvasView view;
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  // The sensor fits a fixed 70×70 viewport with no scroll bars, and the scene's origin is at the
  // viewport's top-left corner.
  QCOMPARE(view.viewport()->size(), QSize(70, 70));
  QCOMPARE(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  QVERIFY(!view.horizontalScrollBar()->isVisible() && !view.verticalScrollBar()->isVisible());
  QCOMPARE(view.mapFromScene(QPointF(0, 0)), QPoint(0, 0));
  QCOMPARE(view.step(), AZROSwipeCanvasView::Default);
  // The finger picture is taller than the view: 221 against 70.
  QCOMPARE(view.item->rect().size(), QSizeF(70, 221));
}

QTEST_MAIN(SwipeAnimationTest)
#include "swipe_animation_test.moc"
