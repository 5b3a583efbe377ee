// A 70 x 70 picture of the swipe sensor: at rest, with a finger sliding down it while the user is
// expected to swipe, or showing that a swipe failed or succeeded.
#pragma once

#include <QGraphicsView>
#include <QTimer>

class PixmapItem;
class QGraphicsScene;

class AZROSwipeCanvasView : public QGraphicsView {
  Q_OBJECT

 public:
  enum Step { Default, Animated, Failed, Succeeded };

  static constexpr int sensorSize = 70;
  static constexpr int advancePeriodMs = 50;
  static constexpr int retryDelayMs = 1000;

  // Starts in the default step.
  explicit AZROSwipeCanvasView(QWidget* parent = nullptr);
  ~AZROSwipeCanvasView() override;

  Step step() const { return currentStep; }

  // The finger, owned by the scene.
  PixmapItem* item;
  // After a failed swipe that may be retried: back to the animated step, unless another step
  // came first.
  QTimer retryTimer;
  // Advances the scene while the finger slides.
  QTimer animationTimer;

 public slots:
  void setStepDefault();
  void setStepAnimate();
  void setStepFailed(bool retry);
  void setStepSucceed();

 private:
  void showStep(Step step, const char* background);

  QGraphicsScene* canvas;
  Step currentStep = Default;
};
