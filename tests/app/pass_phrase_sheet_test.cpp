// The printed pass-phrase sheet: its layout painted on an image, its text read back from a PDF,
// and the print dialogs of the sheet page printing to a file, never to a real printer.
#include "app/azro_crypt_device.h"
#include "app/forms/pass_phrase_sheet.h"
#include "app/forms/passprintpage.h"
#include "app/style.h"
#include "print_driver.h"
#include "software_drive.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Twenty-four characters that split into three groups of eight, so the sheet line shows the groups
// separated by two blanks, a dash and two blanks.
const QString samplePassPhrase = QStringLiteral("abcdefgh12345678ABCDEFGH");
const QRgb black = qRgb(0, 0, 0);
const QRgb frameGrey = qRgb(192, 192, 192);
const QRgb ruleGrey = qRgb(128, 128, 128);
// The logo is filled with this one colour, so that every pixel of it on the image can be counted
// as the logo's, and there must be exactly 80 × 40 of them.
const QRgb logoColour = qRgb(255, 0, 255);

// Where the pixels of one colour lie on an image: the rows they occupy and their outer box.
struct ColourSpread {
  QList<int> rows;
  QRect box;
  qsizetype count = 0;
};

// Scans every pixel, row by row, and matches the colour exactly. For example, with matching pixels
// at (2,3), (5,3) and (4,7): rows is {3, 7}, box is QRect(2, 3, 4, 5) and count is 3. The box
// stays null when nothing matches.
ColourSpread spreadOf(const QImage& image, QRgb colour) {
  ColourSpread spread;
  for (int y = 0; y < image.height(); ++y) {
    bool inRow = false;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != colour) continue;
      inRow = true;
      ++spread.count;
      spread.box = spread.box.united(QRect(x, y, 1, 1));
    }
    if (inRow) spread.rows.append(y);
  }
  return spread;
}

// Bands are half-open, [top, bottom). An empty list of rows passes, so callers pair this with
// anyRowWithin to prove that something was drawn.
bool rowsWithin(const QList<int>& rows, const QList<std::pair<int, int>>& bands) {
  for (int y : rows) {
    bool inside = false;
    for (const auto& [top, bottom] : bands) inside = inside || (y >= top && y < bottom);
    if (!inside) return false;
  }
  return true;
}

bool anyRowWithin(const QList<int>& rows, int top, int bottom) {
  return std::any_of(rows.begin(), rows.end(), [&](int y) { return y >= top && y < bottom; });
}

// Text drawn in its pen's colour alone, so that each text can be told by its colour.
QFont paintingFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  // Without anti-aliasing, glyph edges are not blended into in-between colours that the exact
  // matches of spreadOf would miss.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

}  // namespace

class PassPhraseSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void sheetLine_data();
  void sheetLine();
  void layoutOnAnImage_data();
  void layoutOnAnImage();
  void textOfAPdf();
  void printing_data();
  void printing();
  void eachPrintTakesTheCurrentPassPhrase();
};

void PassPhraseSheetTest::sheetLine_data() {
  QTest::addColumn<QString>("passPhrase");
  QTest::addColumn<QString>("line");
  QTest::newRow("three groups") << samplePassPhrase << "abcdefgh  -  12345678  -  ABCDEFGH";
  // Blanks count as characters and are not trimmed: " bcdefg ", " 2345678" and "ABCDEFG " are the
  // groups of eight, each joined by the same separator.
  QTest::newRow("blanks kept") << " bcdefg  2345678ABCDEFG "
                               << " bcdefg   -   2345678  -  ABCDEFG ";
}

void PassPhraseSheetTest::sheetLine() {
  QFETCH(QString, passPhrase);
  QFETCH(QString, line);
  // A copy is taken to show that making the line leaves its argument unchanged.
  const QString kept = passPhrase;
  QCOMPARE(passPhraseSheetLine(passPhrase), line);
  QCOMPARE(passPhrase, kept);
}

void PassPhraseSheetTest::layoutOnAnImage_data() {
  QTest::addColumn<QSize>("page");
  QTest::addColumn<bool>("withLogo");
  QTest::newRow("with the logo") << QSize(600, 800) << true;
  QTest::newRow("without the logo") << QSize(600, 800) << false;
  // Too narrow for the last rule: its second line is cut at its box.
  QTest::newRow("narrow page") << QSize(330, 600) << true;
}

void PassPhraseSheetTest::layoutOnAnImage() {
  QFETCH(QSize, page);
  QFETCH(bool, withLogo);

  QPixmap logo;
  if (withLogo) {
    logo = QPixmap(80, 40);
    logo.fill(QColor(logoColour));
  }
  QImage image(page, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(paintingFont());
    paintPassPhraseSheet(painter, image.rect(), passPhraseSheetLine(samplePassPhrase), logo);
  }

  // The geometry as the sheet is laid out: L is the line spacing of the print font, 2 points
  // smaller than the painter's.
  QFont printFont = paintingFont();
  printFont.setPointSize(10);
  // The metrics are measured on the image itself, so they use the same resolution as the painting.
  // For example, with L = 15 and the logo: y1 = 40 + 150 + 20 = 210, y2 = 240, y3 = 345 and yF =
  // 800 − 30 − 20 = 750.
  const QFontMetrics metrics(printFont, &image);
  const int L = metrics.lineSpacing();
  const int W = page.width();
  const int H = page.height();
  const int ph = withLogo ? 40 : 0;
  const int y1 = ph + 10 * L + 20;
  const int y2 = y1 + 2 * L;
  const int y3 = y2 + 7 * L;
  const int yF = H - 2 * L - 20;

  const ColourSpread logoPixels = spreadOf(image, logoColour);
  QCOMPARE(logoPixels.count, withLogo ? 80 * 40 : 0);
  // The logo is centred at the top: on a width of 600 its box is QRect(260, 20, 80, 40), and on
  // the narrow page it is QRect(125, 20, 80, 40).
  if (withLogo) QCOMPARE(logoPixels.box, QRect((W - 80) / 2, 20, 80, 40));

  // Black: the title, and the pass phrase centred below it.
  const ColourSpread blackPixels = spreadOf(image, black);
  QVERIFY(anyRowWithin(blackPixels.rows, y1, y1 + L));
  QVERIFY(anyRowWithin(blackPixels.rows, y2, y2 + L));
  // Together with the two checks above, this proves that black falls in both bands and nowhere
  // else.
  QVERIFY(rowsWithin(blackPixels.rows, {{y1, y1 + L}, {y2, y2 + L}}));
  QImage passLine = image.copy(0, y2, W, L);
  const ColourSpread linePixels = spreadOf(passLine, black);
  // The left margin minus the right margin is left + right + 1 − W, because box.right() is the
  // last pixel, not one past it. Allowing ±2 means the line is centred to within two pixels.
  QVERIFY(qAbs(linePixels.box.left() + linePixels.box.right() + 1 - W) <= 2);
  QVERIFY(linePixels.box.left() >= 20 && linePixels.box.right() < W - 20);

  // The light grey frame: around the pass phrase, 4 pixels out from where its text lies.
  const QRect occupied =
      metrics.boundingRect(QRect(20, y2, W - 40, L), Qt::AlignCenter, passPhraseSheetLine(samplePassPhrase));
  const ColourSpread framePixels = spreadOf(image, frameGrey);
  // The top-left corner must be exact. The right and bottom edges lie 4 pixels beyond the last
  // text pixel, with one pixel of slack.
  QCOMPARE(framePixels.box.topLeft(), occupied.topLeft() - QPoint(4, 4));
  QVERIFY(qAbs(framePixels.box.right() - (occupied.right() + 5)) <= 1);
  QVERIFY(qAbs(framePixels.box.bottom() - (occupied.bottom() + 5)) <= 1);

  // Dark grey: the statement, the rules heading and the three rules, the footer's rule and text.
  const ColourSpread greyPixels = spreadOf(image, ruleGrey);
  QVERIFY(
      rowsWithin(greyPixels.rows, {{y2 + 5 * L, y2 + 8 * L}, {y3, y3 + 4 * L}, {yF, yF + 1}, {yF + L, yF + 2 * L}}));
  for (int rule = 0; rule < 4; ++rule)
    QVERIFY2(anyRowWithin(greyPixels.rows, y3 + rule * L, y3 + (rule + 1) * L), QByteArray::number(rule));
  QVERIFY(anyRowWithin(greyPixels.rows, y2 + 5 * L, y2 + 6 * L));
  // The footer rule is solid from x = 20 to W − 40 inclusive (20…560 on a width of 600), and the
  // next pixel must still be white.
  for (int x = 20; x <= W - 40; ++x) QVERIFY2(image.pixel(x, yF) == ruleGrey, QByteArray::number(x));
  QCOMPARE(image.pixel(W - 39, yF), qRgb(255, 255, 255));
  // The footer text ends at the right border.
  const ColourSpread footerPixels = spreadOf(image.copy(0, yF + L, W, L), ruleGrey);
  QVERIFY(footerPixels.count > 0);
  // The footer text's last pixel lies within the 4 pixels just inside the right margin: 576…579 on
  // a width of 600.
  QVERIFY(footerPixels.box.right() < W - 20 && footerPixels.box.right() >= W - 24);
}

void PassPhraseSheetTest::textOfAPdf() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
  {
    QPdfWriter pdf(path);
    // At 96 dots per inch, width() and height() give the whole page in pixels, which becomes the
    // rectangle painted.
    pdf.setResolution(96);
    // The painter is ended when the block closes, which completes the PDF file before it is read
    // back.
    QPainter painter(&pdf);
    paintPassPhraseSheet(painter, QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())),
                         passPhraseSheetLine(samplePassPhrase), QPixmap());
  }
  // Read back as pdftotext lays the text out: the blanks of each run made one.
  const QStringList expected{
      "The Pass Phrase for your AZRO drive with encryption is:",
      "abcdefgh - 12345678 - ABCDEFGH",
      "Your pass phrase is unknown to Velmo and Velmo doesn't need to know it.",
      "A few security rules:",
      "- keep this sheet in a secure place.",
      "- learn your pass phrase by heart.",
      "- do not write it down. Do not pass it on. Beware when typing it on your keyboard.",
      "Velmo AZRO drive configuration tool - Copyright © Velmo. All rights reserved.",
  };
  // An exact comparison of the list: every line must be there, in top-to-bottom order, with
  // nothing else on the page.
  QCOMPARE(pdfLines(path), expected);
}

void PassPhraseSheetTest::printing_data() {
  QTest::addColumn<PrintAnswer>("answer");
  QTest::addColumn<bool>("printed");
  QTest::newRow("printed to a file") << PrintAnswer::ToFile << true;
  QTest::newRow("print dialog cancelled") << PrintAnswer::CancelPrint << false;
  QTest::newRow("page set-up cancelled") << PrintAnswer::CancelPageSetup << false;
}

void PassPhraseSheetTest::printing() {
  QFETCH(PrintAnswer, answer);
  QFETCH(bool, printed);

  SoftwareDrive drive;
  getDeviceList();
  // value(0) gives null when no drive was listed, which the next check catches.
  AZROcryptDevice* session = deviceList.value(0);
  QVERIFY(session);
  session->passPhrase = samplePassPhrase;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("sheet.pdf"));

  PassPrintPage page;
  page.setAZRODevice(session);
  // The spy is created before show(), because showing the page must emit pageCompleted exactly
  // once, carrying true.
  QSignalSpy completed(&page, &PassPrintPage::pageCompleted);
  page.show();
  QCOMPARE(completed.size(), 1);
  QVERIFY(completed.first().first().toBool());

  // The answers are set before the click, because the print dialogs are opened from within the
  // click.
  answerPrintDialogs(answer, path);
  QTest::mouseClick(page.printPushButton, Qt::LeftButton);
  // Stops here if any check failed while the dialogs were being answered.
  QVERIFY(!QTest::currentTestFailed());
  QCOMPARE(QFile::exists(path), printed);
  if (printed) QVERIFY(pdfLines(path).contains(QStringLiteral("abcdefgh - 12345678 - ABCDEFGH")));
  QCOMPARE(session->passPhrase, samplePassPhrase);
  // No dialog may remain open, whether the print was made or cancelled.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The pass phrase is changed between two prints on the same page, so each sheet must show the
// value current at its click.
void PassPhraseSheetTest::eachPrintTakesTheCurrentPassPhrase() {
  SoftwareDrive drive;
  getDeviceList();
  AZROcryptDevice* session = deviceList.value(0);
  QVERIFY(session);
  QTemporaryDir folder;
  PassPrintPage page;
  page.setAZRODevice(session);
  page.show();

  // The second pass phrase differs in every group from the first.
  const QStringList passPhrases{samplePassPhrase, QStringLiteral("ZYXWVUTS87654321zyxwvuts")};
  for (int i = 0; i < passPhrases.size(); ++i) {
    session->passPhrase = passPhrases[i];
    const QString path = folder.filePath(QStringLiteral("sheet%1.pdf").arg(i));
    answerPrintDialogs(PrintAnswer::ToFile, path);
    QTest::mouseClick(page.printPushButton, Qt::LeftButton);
    const QStringList lines = pdfLines(path);
    // simplified() collapses the blanks, as in the read-back text. On failure, every line read is
    // shown.
    QVERIFY2(lines.contains(passPhraseSheetLine(passPhrases[i]).simplified()), qPrintable(lines.join('\n')));
    // No sheet carries the other pass phrase, which proves that the second print does not reuse
    // the first.
    QVERIFY(!lines.contains(passPhraseSheetLine(passPhrases[1 - i]).simplified()));
  }
}

QTEST_MAIN(PassPhraseSheetTest)
#include "pass_phrase_sheet_test.moc"
