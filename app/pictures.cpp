#include "app/pictures.h"

#include <QDebug>
#include <QPixmapCache>

// Loads a picture from the compiled-in resources (the ":/" prefix), serving it from the pixmap
// cache after the first load.
QPixmap loadPixmap(const QString& name) {
  const QString key = QStringLiteral(":/") + name;
  QPixmap picture;
  if (QPixmapCache::find(key, &picture)) return picture;
  if (!picture.load(key)) {
    qDebug().noquote() << QStringLiteral("pixmap not found: ") + name;
    return QPixmap();
  }
  // Only successful loads are cached, so a missing name is looked up again each time.
  QPixmapCache::insert(key, picture);
  return picture;
}
