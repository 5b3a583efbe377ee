/*
 * Builds the page shown before formatting. It is a single white-panel text label, at least 50
 * high, above the page's foot spacer. The page reports itself complete on every show.
 */
#include "app/forms/initializationpage.h"

#include "app/forms/form_conventions.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

InitializationPage::InitializationPage(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  beginForm(this, "InitializationPage", name, BackgroundOrigin::Own);

  InitializationPageLayout = newPageLayout(this);
  InfoTextLabel = newPanelTextLabel(this, "InfoTextLabel", 50);
  InitializationPageLayout->addWidget(InfoTextLabel);
  spacer1 = newPageFootSpacer();
  InitializationPageLayout->addItem(spacer1);

  // The text is set before sizeForm, so the wrapped paragraphs are counted in the 380 by 254 size.
  languageChange();
  sizeForm(this, QSize(380, 254));
  init();
}

InitializationPage::~InitializationPage() = default;

void InitializationPage::init() { InfoTextLabel->setFont(formFont(FormFont::Body)); }

void InitializationPage::languageChange() {
  setWindowTitle(tr("Initialization"));
  InfoTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Press the \"Next\" button to finalize the installation of your "
         "Velmo AZRO drive.</b></font></p>\n"
         "<p>If you want to check your configuration parameters, press the \"Previous\" "
         "button.</p>"));
}

void InitializationPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Emitted on each show, so coming back here with Previous and Next makes the page complete
  // again.
  emit pageCompleted(true);
}
