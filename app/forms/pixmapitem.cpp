/*
 * A sliding finger picture: the constructor sizes the item's rectangle to the picture, places it
 * at posX and adds it to the scene. Each advance wraps it back to startY once it is past endY and,
 * in phase 1, moves it down by yVelocity.
 */
#include "app/forms/pixmapitem.h"

#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>

PixmapItem::PixmapItem(const QPixmap& picture, QGraphicsScene* scene) : pixmap(picture) {
  setRect(0, 0, pixmap.width(), pixmap.height());
  setPen(Qt::NoPen);
  setX(posX);
  scene->addItem(this);
}

PixmapItem::~PixmapItem() = default;

void PixmapItem::setVisible(bool yes) {
  if (yes) setY(startY);
  QGraphicsRectItem::setVisible(yes);
}

qreal PixmapItem::drawnY() const { return std::max(y(), qreal(highestDrawnY)); }

QRectF PixmapItem::boundingRect() const {
  // Held at highestDrawnY, the picture lies up to this far below the item's own position.
  return rect().adjusted(0, 0, 0, highestDrawnY - startY);
}

void PixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // Offset from the item's own y: at y = -40 the picture is drawn 20 lower, at -20; from -20 down
  // it follows y.
  painter->drawPixmap(QPointF(0, drawnY() - y()), pixmap);
}

void PixmapItem::advance(int phase) {
  if (y() > endY) setY(startY);
  if (phase == 1) setY(y() + yVelocity);
}
