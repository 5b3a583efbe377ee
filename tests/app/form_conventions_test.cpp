// What every form shares: its name, its background, its size floor, its fonts and buttons.
#include "app/forms/form_conventions.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Checks the shared form helpers by building a bare widget or dialog, applying one helper to it,
// and reading back plain Qt properties such as object name, palette brush, size, font, frame and
// window flags. Background origin is checked on rendered pixels of a grabbed dialog, not just on
// properties. The font check is data-driven: each row of the data function is one font role with
// its expected family, pixel size and pitch.
class FormConventionsTest : public QObject {
  Q_OBJECT

 private slots:
  void formWithoutNameIsNamedAfterItsClass();
  void formKeepsTheNameItIsGiven();
  void backgroundOrigin();
  void designedSizeIsAFloor();
  void fontsAndTheirSubstitutes_data();
  void fontsAndTheirSubstitutes();
  void buttonSizes();
  void whitePanel();
  void dialogFlags();
};

void FormConventionsTest::formWithoutNameIsNamedAfterItsClass() {
  QWidget page;
  // An empty name makes beginForm fall back to the class name passed before it.
  beginForm(&page, "IntroductionPage", QString(), BackgroundOrigin::Ancestor);
  QCOMPARE(page.objectName(), QStringLiteral("IntroductionPage"));
}

void FormConventionsTest::formKeepsTheNameItIsGiven() {
  QWidget page;
  beginForm(&page, "IntroductionPage", QStringLiteral("intro"), BackgroundOrigin::Ancestor);
  QCOMPARE(page.objectName(), QStringLiteral("intro"));
}

void FormConventionsTest::backgroundOrigin() {
  QDialog dialog;
  beginForm(&dialog, "AZROInstallWizard", QString(), BackgroundOrigin::Own);
  auto* ownPage = new QWidget(&dialog);
  beginForm(ownPage, "PassPhrasePage", QString(), BackgroundOrigin::Own);
  auto* ancestorPage = new QWidget(&dialog);
  beginForm(ancestorPage, "UsersList", QString(), BackgroundOrigin::Ancestor);

  const QBrush brush = dialog.palette().brush(QPalette::Window);
  QCOMPARE(brush.style(), Qt::TexturePattern);
  // The window brush is a 500×650 picture tiled as a texture, and the dialog fills its own
  // background with it.
  QCOMPARE(brush.texture().size(), QSize(500, 650));
  QVERIFY(dialog.autoFillBackground());

  // Sizes and positions are set before grab() so that the rendered window holds both pages where
  // the pixel checks expect them.
  dialog.resize(300, 300);
  ownPage->setGeometry(10, 20, 100, 80);
  ancestorPage->setGeometry(137, 153, 100, 80);
  const QImage picture = brush.texture().toImage();
  // Converted to the picture's format so that pixel values from both images compare directly.
  const QImage window = dialog.grab().toImage().convertToFormat(picture.format());

  // A page of its own origin starts the picture anew at its corner ...
  QCOMPARE(window.pixel(10 + 7, 20 + 9), picture.pixel(7, 9));
  // ... one of ancestor origin shows the window's picture through, continuous wherever it stands.
  QCOMPARE(window.pixel(137 + 7, 153 + 9), picture.pixel(137 + 7, 153 + 9));
  // A second point near the far corner of the ancestor page, (227, 223), shows the picture is not
  // restarted anywhere inside that page.
  QCOMPARE(window.pixel(137 + 90, 153 + 70), picture.pixel(137 + 90, 153 + 70));
}

void FormConventionsTest::designedSizeIsAFloor() {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* label = new QLabel(QStringLiteral("short"));
  layout->addWidget(label);
  // The single short label fits easily, so the form takes exactly the designed 363×234.
  sizeForm(&form, QSize(363, 234));
  QCOMPARE(form.size(), QSize(363, 234));

  label->setMinimumSize(500, 20);
  sizeForm(&form, QSize(363, 234));
  // A 500-pixel minimum label width beats the designed 363, so only the width grows, to the
  // layout's minimum, while the height stays at 234.
  QCOMPARE(form.size(), QSize(form.minimumSizeHint().width(), 234));
  // A wrapped text longer than the designed height holds makes the form taller at its width.
  label->setMinimumSize(0, 0);
  label->setWordWrap(true);
  // Sixty copies of "word " give 300 characters, far more than fit in 120×40 once wrapped.
  label->setText(QString(60, QChar(' ')).replace(QChar(' '), QStringLiteral("word ")));
  sizeForm(&form, QSize(120, 40));
  QCOMPARE(form.width(), 120);
  QCOMPARE(form.height(), layout->totalHeightForWidth(120));
  // Guards against a layout that reports a trivially small height-for-width, which would let the
  // previous check pass vacuously.
  QVERIFY(form.height() > 100);
}

void FormConventionsTest::fontsAndTheirSubstitutes_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("family");
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("fixedPitch");
  QTest::newRow("body") << int(FormFont::Body) << "Lucida Grande" << 11 << false;
  QTest::newRow("large") << int(FormFont::Large) << "Lucida Grande" << 13 << false;
  QTest::newRow("pass phrase") << int(FormFont::PassPhrase) << "Monaco CE" << 12 << true;
}

void FormConventionsTest::fontsAndTheirSubstitutes() {
  QFETCH(int, role);
  QFETCH(QString, family);
  QFETCH(int, pixels);
  QFETCH(bool, fixedPitch);

  const QFont font = formFont(FormFont(role));
  QCOMPARE(font.family(), family);
  QCOMPARE(font.pixelSize(), pixels);
  QCOMPARE(font.weight(), QFont::Normal);
  QVERIFY(!font.italic());
  // Where the designed family is missing, an installed one of the same kind stands in.
  const QFontInfo info(font);
  QVERIFY(!QFont::substitutes(family).isEmpty());
  QCOMPARE(info.fixedPitch(), fixedPitch);
}

void FormConventionsTest::buttonSizes() {
  QPushButton standard;
  styleFormButton(&standard);
  // Width may grow from 80 without limit, while the height is pinned at 32 for standard buttons
  // and at 29 for compact ones.
  QCOMPARE(standard.minimumSize(), QSize(80, 32));
  QCOMPARE(standard.maximumSize(), QSize(QWIDGETSIZE_MAX, 32));
  QCOMPARE(standard.font().pixelSize(), 13);

  QPushButton compact;
  styleFormButton(&compact, ButtonSize::Compact);
  QCOMPARE(compact.minimumSize(), QSize(80, 29));
  QCOMPARE(compact.maximumSize(), QSize(QWIDGETSIZE_MAX, 29));
  QCOMPARE(compact.font().pixelSize(), 11);
}

void FormConventionsTest::whitePanel() {
  QLabel panel;
  makeWhitePanel(&panel, 5);
  makePanelText(&panel);
  QCOMPARE(panel.palette().color(QPalette::Window), QColor(Qt::white));
  QVERIFY(panel.autoFillBackground());
  QCOMPARE(panel.frameShape(), QFrame::StyledPanel);
  QCOMPARE(panel.frameShadow(), QFrame::Sunken);
  // The margin passed to makeWhitePanel applies to all four sides.
  QCOMPARE(panel.contentsMargins(), QMargins(5, 5, 5, 5));
  QVERIFY(panel.alignment().testFlag(Qt::AlignTop));
  QVERIFY(panel.wordWrap());
}

void FormConventionsTest::dialogFlags() {
  QDialog topLevel(nullptr, topLevelDialogFlags);
  QVERIFY(topLevel.windowFlags().testFlag(Qt::WindowTitleHint));
  QVERIFY(!topLevel.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!topLevel.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!topLevel.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  QWidget page;
  // Given a parent page, childDialogFlags make the dialog a Tool window with customised
  // decorations.
  QDialog child(&page, childDialogFlags);
  QCOMPARE(child.windowType(), Qt::Tool);
  QVERIFY(child.windowFlags().testFlag(Qt::CustomizeWindowHint));
}

QTEST_MAIN(FormConventionsTest)
#include "form_conventions_test.moc"
