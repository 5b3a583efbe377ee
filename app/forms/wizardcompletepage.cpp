/*
 * Shows the initialisation assistant's closing message, which names the volume to open. The page
 * reports itself complete each time it is shown.
 */
#include "app/forms/wizardcompletepage.h"

#include "app/format_worker.h"
#include "app/forms/form_conventions.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

WizardCompletePage::WizardCompletePage(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  beginForm(this, "WizardCompletePage", name, BackgroundOrigin::Ancestor);

  WizardCompletePageLayout = newPageLayout(this);
  // 79 is passed through as the label's height setting.
  CongratsTextLabel = newPanelTextLabel(this, "CongratsTextLabel", 79);
  CongratsTextLabel->setTextFormat(Qt::RichText);
  WizardCompletePageLayout->addWidget(CongratsTextLabel);
  spacer1 = newPageFootSpacer();
  WizardCompletePageLayout->addItem(spacer1);

  // languageChange runs before init, so init's fuller text, which includes the volume name, is the
  // one shown. A later languageChange call sets the shorter text without the volume sentence.
  languageChange();
  sizeForm(this, QSize(367, 256));
  init();
}

WizardCompletePage::~WizardCompletePage() = default;

void WizardCompletePage::init() {
  CongratsTextLabel->setFont(formFont(FormFont::Body));
  CongratsTextLabel->setText(
      tr("<p align=\"center\"><font size=\"+1\"><b>Congratulations!</b></font></p>Your AZRO drive is now ready "
         "to use.") +
      QLatin1Char(' ') +
      tr("To access it, click on the \"%1\" volume mounted on your desktop.").arg(QLatin1String(volumeLabel)));
}

void WizardCompletePage::languageChange() {
  setWindowTitle(tr("Configuration Complete"));
  CongratsTextLabel->setText(
      tr("<p align=\"center\"><font size=\"+1\"><b>Congratulations!</b></font></p>\n"
         "Your AZRO drive is now ready to use."));
}

void WizardCompletePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Emitted on every show, with nothing else to wait for.
  emit pageCompleted(true);
}
