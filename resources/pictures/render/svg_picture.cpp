/*
 * Paints each SVG file in turn onto one canvas, every layer scaled to the full size, then flips it
 * if asked and converts it to the stored format.
 */
#include "svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

QImage renderSvgPicture(const QStringList& layers, QSize size, bool alpha, bool mirrored) {
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(alpha ? Qt::transparent : Qt::white);
  {
    // The painter's scope closes before mirroring, so painting ends first.
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (const QString& layer : layers) {
      QSvgRenderer renderer(layer);
      // One unreadable layer discards the whole picture.
      if (!renderer.isValid()) return {};
      renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
  }
  if (mirrored) canvas = canvas.mirrored(true, false);
  return canvas.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
