/*
 * Builds the page that offers to print the pass phrase: a white panel with the print text, a Print
 * button and the info text. showEvent reports the page complete each time it shows.
 * printPassPhrase takes the session's pass phrase at the moment of the click and runs the print
 * and page set-up dialogs. It then paints the sheet over the printer's page and wipes the sheet
 * text it built.
 */
#include "app/forms/passprintpage.h"

#include "app/azro_crypt_device.h"
#include "app/forms/form_conventions.h"
#include "app/forms/pass_phrase_sheet.h"
#include "app/pictures.h"
#include "app/secret_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

PassPrintPage::PassPrintPage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "PassPrintPage", name, BackgroundOrigin::Own);

  PassPrintPageLayout = newPageLayout(this);

  frame53 = new QFrame(this);
  frame53->setObjectName(QStringLiteral("frame53"));
  makeWhitePanel(frame53);
  frame53Layout = new QGridLayout(frame53);
  frame53Layout->setObjectName(QStringLiteral("frame53Layout"));
  frame53Layout->setContentsMargins(1, 1, 1, 1);
  frame53Layout->setSpacing(6);

  PassPrintTextLabel = new QLabel(frame53);
  PassPrintTextLabel->setObjectName(QStringLiteral("PassPrintTextLabel"));
  PassPrintTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  PassPrintTextLabel->setMargin(5);
  makePanelText(PassPrintTextLabel);
  frame53Layout->addWidget(PassPrintTextLabel, 0, 0);

  printPushButton = new QPushButton(frame53);
  printPushButton->setObjectName(QStringLiteral("printPushButton"));
  printPushButton->setFocusPolicy(Qt::NoFocus);
  // The button never takes focus or becomes the default button, so Enter in the assistant never
  // prints.
  printPushButton->setAutoDefault(false);
  frame53Layout->addWidget(printPushButton, 0, 2);
  spacer2 = new QSpacerItem(11, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
  frame53Layout->addItem(spacer2, 0, 3);

  spacer3 = new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
  frame53Layout->addItem(spacer3, 1, 0);

  InfoTextLabel = new QLabel(frame53);
  InfoTextLabel->setObjectName(QStringLiteral("InfoTextLabel"));
  InfoTextLabel->setMinimumHeight(50);
  InfoTextLabel->setFrameShape(QFrame::NoFrame);
  InfoTextLabel->setMargin(5);
  makePanelText(InfoTextLabel);
  frame53Layout->addWidget(InfoTextLabel, 2, 0, 1, 4);

  PassPrintPageLayout->addWidget(frame53);
  spacer1 = newPageFootSpacer();
  PassPrintPageLayout->addItem(spacer1);

  languageChange();
  sizeForm(this, QSize(496, 300));
  connect(printPushButton, &QPushButton::clicked, this, &PassPrintPage::printPassPhrase);
  init();
}

PassPrintPage::~PassPrintPage() = default;

void PassPrintPage::init() {
  styleFormButton(printPushButton);
  PassPrintTextLabel->setFont(formFont(FormFont::Body));
  InfoTextLabel->setFont(formFont(FormFont::Body));
}

void PassPrintPage::languageChange() {
  setWindowTitle(tr("AZRO Pass Phrase"));
  printPushButton->setText(tr("Print..."));
  printPushButton->setToolTip(tr("Click \"Print\" to print a copy of your Pass Phrase"));
  PassPrintTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Click on the Print button to make a copy of your Pass "
         "Phrase.</b></font></p>\n"
         "<p>If you do not have access to a printer, Velmo recommends that you copy the Pass "
         "Phrase on a piece of paper and store that paper in a secure location.</p>"));
  InfoTextLabel->setText(
      tr("<p><font size=\"+1\"><b>The Pass Phrase is the sole responsibility of the "
         "end-user.</b></font></p>\n"
         "<p>Velmo is not liable for the restitution of the data in case the Pass Phrase is "
         "forgotten or lost.</p>"));
}

void PassPrintPage::setAZRODevice(AZROcryptDevice* theAZRO) { this->theAZRO = theAZRO; }

void PassPrintPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Printing is optional, so completion is reported on every showing, with no condition.
  emit pageCompleted(true);
}

void PassPrintPage::printPassPhrase() {
  // Without a session there is no pass phrase to print, and no dialog is opened.
  if (!theAZRO) return;
  // At screen resolution, the printer's width and height, used for the sheet's rectangle below,
  // are in screen-density pixels.
  QPrinter printer(QPrinter::ScreenResolution);
  const QPixmap logo = loadPixmap(QStringLiteral("velmologo-small.png"));

  QPrintDialog printDialog(&printer, this);
  if (printDialog.exec() != QDialog::Accepted) return;
  QPageSetupDialog pageSetup(&printer, this);
  // Cancelling either dialog prints nothing; the page set-up dialog opens only after the print
  // dialog is accepted.
  if (pageSetup.exec() != QDialog::Accepted) return;

  QPainter painter;
  // If painting cannot start, the sheet text is never built, so there is nothing to wipe.
  if (!painter.begin(&printer)) return;
  // The sheet text is built only once painting has begun, and it is wiped right after painting,
  // before the painter ends the job.
  QString sheetLine = passPhraseSheetLine(theAZRO->passPhrase);
  // The rectangle covers the printer's paintable area from its top-left corner.
  paintPassPhraseSheet(painter, QRect(0, 0, printer.width(), printer.height()), sheetLine, logo);
  wipeText(sheetLine);
  painter.end();
}
