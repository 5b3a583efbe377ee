/*
 * Builds the formatting page and drives it from the worker's events. The first show asks the
 * device to start formatting, passing this page, and event() handles the step, done and failure
 * events. Step events change the caption and start the timer, and each tick of the timer moves the
 * bar on by progressStep. Done fills the bar and emits nextPage. A failure greys the page and
 * hands the error to the device. setAZRODevice must come before the page is shown, or that show
 * starts nothing.
 */
#include "app/forms/formattingpage.h"

#include "app/azro_crypt_device.h"
#include "app/azro_events.h"
#include "app/forms/form_conventions.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Timer periods: while waiting for the disk, and for any other step.
constexpr int waitingTickMs = 500;
// The caption changes with each step, while the bar only measures time: at 4 per tick out of 1000,
// it fills after 250 ticks. That is 125 s at 500 ms, or about 63 s at 250 ms.
constexpr int otherTickMs = 250;

}  // namespace

// The texts are set before sizeForm so that the wrapped caption counts in the size, and init runs
// last, on the finished widgets.
FormattingPage::FormattingPage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "FormattingPage", name, BackgroundOrigin::Own);

  FormattingPageLayout = newPageLayout(this);

  frame55 = new QFrame(this);
  frame55->setObjectName(QStringLiteral("frame55"));
  makeWhitePanel(frame55);
  frame55Layout = new QGridLayout(frame55);
  frame55Layout->setObjectName(QStringLiteral("frame55Layout"));
  frame55Layout->setContentsMargins(1, 1, 1, 1);
  frame55Layout->setSpacing(6);

  InfoTextLabel = newPanelLabel(frame55, "InfoTextLabel");
  InfoTextLabel->setAlignment(Qt::AlignVCenter);
  InfoTextLabel->setWordWrap(true);
  // The headline spans all three columns of the panel's grid, above the caption and the bar's row.
  frame55Layout->addWidget(InfoTextLabel, 0, 0, 1, 3);

  FormattingTextLabel = newPanelLabel(frame55, "FormattingTextLabel");
  frame55Layout->addWidget(FormattingTextLabel, 1, 0, 1, 3);

  // The bar sits in the middle column between two fixed 20-pixel spacers, which keep it away from
  // the panel's edges.
  spacer1 = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
  frame55Layout->addItem(spacer1, 2, 0);
  FormattingProgressBar = new QProgressBar(frame55);
  FormattingProgressBar->setObjectName(QStringLiteral("FormattingProgressBar"));
  FormattingProgressBar->setRange(0, progressSteps);
  FormattingProgressBar->setValue(0);
  FormattingProgressBar->setTextVisible(false);
  frame55Layout->addWidget(FormattingProgressBar, 2, 1);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
  frame55Layout->addItem(spacer2, 2, 2);
  // This expanding spacer below the bar takes the panel's spare height, so the texts and the bar
  // stay at the top.
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
  frame55Layout->addItem(spacer3, 3, 1);

  FormattingPageLayout->addWidget(frame55);
  spacer4 = newPageFootSpacer();
  FormattingPageLayout->addItem(spacer4);

  // The timer stays stopped until the first step event starts it; as a child of the page it goes
  // with the page.
  progressTimer = new QTimer(this);
  progressTimer->setObjectName(QStringLiteral("progressTimer"));

  languageChange();
  sizeForm(this, QSize(384, 222));
  init();
}

FormattingPage::~FormattingPage() = default;

void FormattingPage::init() {
  InfoTextLabel->setFont(formFont(FormFont::Body));
  FormattingTextLabel->setFont(formFont(FormFont::Body));
  FormattingProgressBar->setMinimumHeight(20);
  connect(progressTimer, &QTimer::timeout, this, &FormattingPage::timerprogress);
}

void FormattingPage::languageChange() {
  setWindowTitle(tr("Initialization"));
  InfoTextLabel->setText(tr("<p align=\"center\"><font size=\"+1\"><b>Initializing... please wait.</b></font></p>"));
  FormattingTextLabel->setText(tr("<p>Formatting...</p>"));
}

void FormattingPage::setAZRODevice(AZROcryptDevice* theAZRO) { device = theAZRO; }

void FormattingPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Cancelling is forbidden on every show, before the guard below, so a restored window also keeps
  // it forbidden.
  emit disallowCancel();
  // Starting again would stop the worker in the middle of partitioning or formatting the disk.
  if (formatStarted || !device) return;
  formatStarted = true;
  // Only this line starts the format, and formatStarted makes it happen at most once.
  device->startFormat(this);
}

void FormattingPage::timerprogress() {
  // progressValue goes on growing after the bar is full; only the value shown is clamped to
  // progressSteps.
  progressValue += progressStep;
  FormattingProgressBar->setValue(qMin(progressValue, progressSteps));
}

bool FormattingPage::event(QEvent* e) {
  // Every event passes through receiveWorkerEvent first. The three worker event types are then
  // consumed here by returning true, and all others go to QWidget.
  receiveWorkerEvent(e);
  switch (static_cast<int>(e->type())) {
    case AZROeventStep: showStep(static_cast<AZROstepEvent*>(e)->value); return true;
    case AZROeventDone: formatDone(); return true;
    case AZROeventFormatFailed: formatFailed(static_cast<AZROformatFailedEvent*>(e)->value); return true;
    default: return QWidget::event(e);
  }
}

// The setup and format steps change only the caption. The two disk steps also start the timer at
// the slow period. Any other step restarts it at the faster period and keeps the caption.
void FormattingPage::showStep(int step) {
  switch (step) {
    case AZROstepSetup: FormattingTextLabel->setText(tr("Setting the encryption method and pass phrase...")); break;
    case AZROstepDiskWatch:
    case AZROstepWaitDisk:
      FormattingTextLabel->setText(tr("Waiting for disk..."));
      progressTimer->start(waitingTickMs);
      break;
    case AZROstepFormat: FormattingTextLabel->setText(tr("Formatting the AZRO...")); break;
    default: progressTimer->start(otherTickMs); break;
  }
}

void FormattingPage::formatDone() {
  // The bar is set full whatever time was counted, and the timer is stopped so that no later tick
  // lowers it.
  FormattingProgressBar->setValue(progressSteps);
  progressTimer->stop();
  InfoTextLabel->setText(tr("Initialization complete"));
  emit nextPage();
}

void FormattingPage::formatFailed(const QString& errorText) {
  // The page is greyed rather than moved on: the device gets the headline and the worker's text
  // and deals with the failure.
  progressTimer->stop();
  InfoTextLabel->setEnabled(false);
  FormattingTextLabel->setEnabled(false);
  FormattingProgressBar->setEnabled(false);
  QString text = tr("Disk initialization failed.");
  QString informativeText = errorText;
  device->communicationFailure(text, informativeText);
}
