// The finger that slides down over the swipe sensor: a picture that moves by its velocity at each
// advance of its scene and starts again from the top once it has slid past the sensor.
#pragma once

#include <QGraphicsRectItem>
#include <QPixmap>

class QGraphicsScene;

class PixmapItem : public QGraphicsRectItem {
 public:
  // y at which a slide begins, and above which it begins again.
  static constexpr int startY = -40;
  static constexpr int endY = 75;
  static constexpr int posX = 5;
  // The picture is never drawn higher than this, so that its fingertip shows from the start.
  static constexpr int highestDrawnY = -20;

  // Keeps its own copy of the picture; the scene owns the item.
  PixmapItem(const QPixmap& picture, QGraphicsScene* scene);
  ~PixmapItem() override;

  // Pixels moved down at each advance.
  void setYVelocity(qreal velocity) { yVelocity = velocity; }

  // Shown: the slide starts again at startY.
  void setVisible(bool yes);
  // Where the picture's top edge is drawn.
  qreal drawnY() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  // Wraps in both phases, moves in the second.
  void advance(int phase) override;

 private:
  QPixmap pixmap;
  qreal yVelocity = 0;
};
