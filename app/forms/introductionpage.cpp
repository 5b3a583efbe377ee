/*
 * Builds the assistant's welcome page. It is a rich-text white panel, at least 79 high, above the
 * page's foot spacer, with its background continuing the window's picture. Every show reports the
 * page complete, so Next is available at once.
 */
#include "app/forms/introductionpage.h"

#include "app/forms/form_conventions.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

IntroductionPage::IntroductionPage(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  beginForm(this, "IntroductionPage", name, BackgroundOrigin::Ancestor);

  IntroductionPageLayout = newPageLayout(this);
  IntroTextLabel = newPanelTextLabel(this, "IntroTextLabel", 79);
  // Rich text is forced, so the centred heading markup is always rendered and never shown as plain
  // text.
  IntroTextLabel->setTextFormat(Qt::RichText);
  IntroductionPageLayout->addWidget(IntroTextLabel);
  spacer1 = newPageFootSpacer();
  IntroductionPageLayout->addItem(spacer1);

  // The texts are set before sizeForm so that the wrapped welcome text counts in the size.
  languageChange();
  sizeForm(this, QSize(363, 234));
  init();
}

IntroductionPage::~IntroductionPage() = default;

void IntroductionPage::init() { IntroTextLabel->setFont(formFont(FormFont::Body)); }

void IntroductionPage::languageChange() {
  setWindowTitle(tr("Introduction"));
  IntroTextLabel->setText(
      tr("<p align=\"center\"><font size=\"+1\"><b>Welcome<br></b></font></p>\n"
         "This assistant will help you configure your AZRO drive and create your user profile."));
}

void IntroductionPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  emit pageCompleted(true);
}
