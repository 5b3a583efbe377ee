/*
 * Lays out the printed pass-phrase sheet with positions counted in line spacings of the painter's
 * font made 2 smaller. Below the top border come the logo, a caption, and the pass phrase boxed in
 * light grey two lines lower. Then come a bold note, four security rules, and a ruled italic
 * footer held at the page's foot. Every text is translated in the context of the page that prints
 * the sheet.
 */
#include "app/forms/pass_phrase_sheet.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRect>

namespace {

// The sheet's texts belong to the page that prints it.
QString sheetText(const char* source) { return QCoreApplication::translate("PassPrintPage", source); }

const QString groupSeparator = QStringLiteral("  -  ");
constexpr int groupLength = 8;
constexpr int border = 20;

// A font sized in points loses 2 points. One sized in pixels, whose point size is -1, loses 2
// pixels.
QFont smallerFont(QFont font) {
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() - 2);
  else
    font.setPixelSize(font.pixelSize() - 2);
  return font;
}

}  // namespace

QString passPhraseSheetLine(const QString& passPhrase) {
  // One buffer of the full length from the start: a grown one would free pass-phrase bytes unwiped.
  QString line;
  // 3 groups of 8 plus 2 separators of 5 make 34 characters.
  line.reserve(3 * groupLength + 2 * groupSeparator.size());
  line += QStringView(passPhrase).left(groupLength);
  line += groupSeparator;
  line += QStringView(passPhrase).mid(groupLength, groupLength);
  line += groupSeparator;
  line += QStringView(passPhrase).right(groupLength);
  return line;
}

void paintPassPhraseSheet(QPainter& painter, const QRect& page, const QString& sheetLine, const QPixmap& logo) {
  QFont font = smallerFont(painter.font());
  painter.setFont(font);
  const int L = painter.fontMetrics().lineSpacing();
  const int W = page.width();
  const int H = page.height();
  const int left = page.left() + border;
  const int width = W - 2 * border;
  const auto box = [&](int top, int height) { return QRect(left, page.top() + top, width, height); };

  if (!logo.isNull()) painter.drawPixmap(page.left() + (W - logo.width()) / 2, page.top() + border, logo);

  // The caption sits 10 lines below the logo. For example, with a 60-pixel logo, L = 15 and a
  // border of 20, it is at 230. The sheet line is then at 260, the note at 335, the rules at 365
  // to 410, and the footer rule 50 pixels above the page's foot.
  const int y1 = logo.height() + 10 * L + border;
  painter.drawText(
      box(y1, L), Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextDontClip,
      sheetText(QT_TRANSLATE_NOOP("PassPrintPage", "The Pass Phrase for your AZRO drive with encryption is:")));

  const int y2 = y1 + 2 * L;
  QRect occupied;
  // occupied receives the rectangle the centred text really covers, so the grey box drawn 4 pixels
  // outside it fits the text and not the whole width.
  painter.drawText(box(y2, L), Qt::AlignCenter, sheetLine, &occupied);
  painter.setPen(QColor(192, 192, 192));
  painter.drawRect(occupied.adjusted(-4, -4, 4, 4));
  // The mid-grey pen drawn here is used for all the remaining text and the footer rule.
  painter.setPen(QColor(128, 128, 128));

  font.setBold(true);
  painter.setFont(font);
  // The note gets a box of three lines, so that it can wrap.
  painter.drawText(box(y2 + 5 * L, 3 * L), Qt::TextWordWrap,
                   sheetText(QT_TRANSLATE_NOOP("PassPrintPage",
                                               "Your pass phrase is unknown to Velmo and Velmo "
                                               "doesn't need to know it.")));
  font.setBold(false);
  painter.setFont(font);

  const int y3 = y2 + 7 * L;
  const char* const rules[] = {
      QT_TRANSLATE_NOOP("PassPrintPage", "A few security rules:"),
      QT_TRANSLATE_NOOP("PassPrintPage", "- keep this sheet in a secure place."),
      QT_TRANSLATE_NOOP("PassPrintPage", "- learn your pass phrase by heart."),
      QT_TRANSLATE_NOOP("PassPrintPage",
                        "- do not write it down. Do not pass it on. Beware when typing it on "
                        "your keyboard."),
  };
  for (int i = 0; i < 4; ++i) painter.drawText(box(y3 + i * L, L), Qt::TextWordWrap, sheetText(rules[i]));

  // The footer is placed from the page's bottom, so it stays at the foot whatever the page's
  // height.
  const int yF = H - 2 * L - border;
  font.setItalic(true);
  painter.setFont(font);
  painter.drawLine(left, page.top() + yF, page.left() + W - 2 * border, page.top() + yF);
  painter.drawText(box(yF + L, L), Qt::AlignRight,
                   sheetText(QT_TRANSLATE_NOOP("PassPrintPage",
                                               "Velmo AZRO drive configuration tool - "
                                               "Copyright © Velmo. All rights reserved.")));
}
