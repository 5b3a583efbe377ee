/*
 * Maps rights codes and finger indexes to translated texts and pictures. Values outside the known
 * ranges give an empty text or a null picture.
 */
#include "app/user_texts.h"

#include "app/pictures.h"
#include "app/text_contexts.h"

#include <array>

QString rightsText(int rights) {
  switch (rights) {
    case 0: return azrousertext::tr("Read only");
    case 1: return azrousertext::tr("Read and write");
    default: return QString();
  }
}

QPixmap rightsPixmap(int rights) {
  switch (rights) {
    case 0: return loadPixmap(QStringLiteral("user-readonly.png"));
    case 1: return loadPixmap(QStringLiteral("user-readwrite.png"));
    default: return QPixmap();
  }
}

QString fingerName(unsigned fingerIndex) {
  // QT_TRANSLATE_NOOP only marks the strings for extraction under azrousertext. The lookup at the
  // end translates them, so both must use the same context.
  static constexpr std::array<const char*, 10> names{
      QT_TRANSLATE_NOOP("azrousertext", "left little finger"), QT_TRANSLATE_NOOP("azrousertext", "left ring finger"),
      QT_TRANSLATE_NOOP("azrousertext", "left middle finger"), QT_TRANSLATE_NOOP("azrousertext", "left index"),
      QT_TRANSLATE_NOOP("azrousertext", "left thumb"),         QT_TRANSLATE_NOOP("azrousertext", "right thumb"),
      QT_TRANSLATE_NOOP("azrousertext", "right index"),        QT_TRANSLATE_NOOP("azrousertext", "right middle finger"),
      QT_TRANSLATE_NOOP("azrousertext", "right ring finger"),  QT_TRANSLATE_NOOP("azrousertext", "right little finger"),
  };
  // The index is unsigned, so only values of 10 and above are out of range. For example, 5 gives
  // "right thumb".
  if (fingerIndex >= names.size()) return QString();
  return azrousertext::tr(names[fingerIndex]);
}
