// Clicking the finger marks of the fingers page as a person does, and reading which mark each
// finger shows.
#pragma once

#include "app/forms/userfingerspage.h"
#include "app/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

// A press and a release on the widget, at that point of it.
inline void clickAt(QWidget* widget, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// On the finger's mark.
inline void clickFinger(UserFingersPage& page, int finger) {
  QLabel* label = page.fingerLabel(finger);
  clickAt(label, QPoint(label->width() / 2, 4));
}

// On the left hand's palm, beside the fingers.
inline void clickHand(UserFingersPage& page) { clickAt(page.lhandframe, QPoint(70, 140)); }

// The marks of fingers 0 to 9: '.' not registered, 'r' registered, 'a' selected, 'A' selected and
// registered, '?' anything else.
inline QString marksOf(const UserFingersPage& page) {
  const struct {
    char mark;
    const char* picture;
  } pictures[]{
      {'.', "finger-default.png"},
      {'r', "finger-reg.png"},
      {'a', "finger-active.png"},
      {'A', "finger-active-reg.png"},
  };
  QString marks;
  for (int finger = 0; finger < 10; ++finger) {
    const qint64 shown = page.fingerLabel(finger)->pixmap().cacheKey();
    char mark = '?';
    for (const auto& picture : pictures)
      if (loadPixmap(QString::fromLatin1(picture.picture)).cacheKey() == shown) mark = picture.mark;
    marks += QLatin1Char(mark);
  }
  return marks;
}
