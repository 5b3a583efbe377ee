// The printed pass-phrase sheet: the logo, the pass phrase in its three groups of eight, a few
// security rules and a footer, painted on one page by any painter (a printer, an image, a PDF).
#pragma once

#include <QString>

class QPainter;
class QPixmap;
class QRect;

// The line the sheet shows: the three groups of eight characters, separated by "  -  ".
QString passPhraseSheetLine(const QString& passPhrase);

// Paints the sheet on the page rectangle, in the painter's current font made 2 points smaller.
// The painter's state is left as the sheet leaves it.
void paintPassPhraseSheet(QPainter& painter, const QRect& page, const QString& sheetLine, const QPixmap& logo);
