/*
 * Draws the sensor as a fixed-size scene holding a finger item and switches among four steps
 * through showStep, which sets the background, shows the finger and runs the animation timer only
 * in the animated step. A failed step may start the single-shot retry timer, which brings back the
 * animated step after retryDelayMs. Every step change stops that timer, so any step set in between
 * wins.
 */
#include "app/forms/azroswipecanvasview.h"

#include "app/forms/pixmapitem.h"
#include "app/pictures.h"

#include <QGraphicsScene>

namespace {

// The vertical velocity handed to the finger item. The scene is advanced only while the animation
// timer runs.
constexpr qreal slideVelocity = 2.5;

}  // namespace

AZROSwipeCanvasView::AZROSwipeCanvasView(QWidget* parent)
    : QGraphicsView(parent), canvas(new QGraphicsScene(0, 0, sensorSize, sensorSize, this)) {
  setScene(canvas);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);

  item = new PixmapItem(loadPixmap(QStringLiteral("swipe-finger.png")), canvas);
  item->setYVelocity(slideVelocity);

  retryTimer.setSingleShot(true);
  retryTimer.setInterval(retryDelayMs);
  connect(&retryTimer, &QTimer::timeout, this, &AZROSwipeCanvasView::setStepAnimate);
  animationTimer.setInterval(advancePeriodMs);
  connect(&animationTimer, &QTimer::timeout, canvas, &QGraphicsScene::advance);

  setStepDefault();
  // The frame takes room on both sides of the viewport, so twice its width is added to show the
  // whole 70 x 70 scene, with no scroll bars.
  setFixedSize(sensorSize + 2 * frameWidth(), sensorSize + 2 * frameWidth());
}

AZROSwipeCanvasView::~AZROSwipeCanvasView() = default;

void AZROSwipeCanvasView::showStep(Step step, const char* background) {
  const QPixmap picture = loadPixmap(QString::fromLatin1(background));
  // A picture that fails to load gives a null pixmap, and the scene then gets an empty brush
  // instead.
  canvas->setBackgroundBrush(picture.isNull() ? QBrush() : QBrush(picture));
  item->setVisible(step == Animated);
  if (step == Animated)
    animationTimer.start();
  else
    animationTimer.stop();
  // A return to the slide still pending from a failed attempt would undo this step.
  retryTimer.stop();
  currentStep = step;
}

void AZROSwipeCanvasView::setStepDefault() { showStep(Default, "swipe-sensor.png"); }

void AZROSwipeCanvasView::setStepAnimate() { showStep(Animated, "swipe-sensor.png"); }

void AZROSwipeCanvasView::setStepFailed(bool retry) {
  showStep(Failed, "swipe-failed.png");
  if (retry) retryTimer.start();
}

void AZROSwipeCanvasView::setStepSucceed() { showStep(Succeeded, "swipe-succeed.png"); }
