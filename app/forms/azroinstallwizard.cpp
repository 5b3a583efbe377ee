/*
 * Runs a step-by-step assistant: pages sit in a stacked widget, and a step list on the left shows
 * one badge and caption per page title. Pages added with addPage are connected by signature
 * through Qt's meta-object system to an optional protocol. Through it they receive the device and
 * the new user, report whether they are complete (which enables Next), may advance on their own
 * and may forbid cancelling. exec creates the user, drops the logo and step list unless
 * initialising, gives every page one common size, passes the device and user to the pages and
 * shows the first page. Next past the last page saves the user and accepts. Previous before the
 * first page, Escape or closing the window go through reject, whose confirmation removes the user
 * from the device.
 */
#include "app/forms/azroinstallwizard.h"

#include "app/alert.h"
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/forms/form_conventions.h"
#include "app/pictures.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Badge and caption labels are found again by prefix plus page title, so pages with the same title
// share one step row.
const QString badgePrefix = QStringLiteral("WIZARDBADGE");
const QString captionPrefix = QStringLiteral("WIZARDLABEL");
// Grey marks steps not reached yet; markStep turns a caption black once it is current and never
// back to grey.
const QColor unseenCaptionColour(100, 100, 100);
// The dialog's minimum height, and the height fitPageStack tops the layout up to.
constexpr int designedHeight = 360;

// A page lacking a member of the protocol is simply not connected for it.
void connectIfPresent(QObject* sender, const char* signal, QObject* receiver, const char* slot) {
  // The signatures must be in Qt's normalized form, without spaces as written in addPage;
  // otherwise the lookup returns -1 and the connection is silently skipped.
  const QMetaObject* senderMeta = sender->metaObject();
  const QMetaObject* receiverMeta = receiver->metaObject();
  const int signalIndex = senderMeta->indexOfSignal(signal);
  const int slotIndex = receiverMeta->indexOfSlot(slot);
  if (signalIndex < 0 || slotIndex < 0) return;
  QObject::connect(sender, senderMeta->method(signalIndex), receiver, receiverMeta->method(slotIndex));
}

void setCaptionColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

AZROInstallWizard::AZROInstallWizard(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setModal(modal);
  beginForm(this, "AZROInstallWizard", name, BackgroundOrigin::Own);
  setMinimumHeight(designedHeight);
  setSizeGripEnabled(false);

  AZROInstallWizardLayout = new QGridLayout(this);
  AZROInstallWizardLayout->setObjectName(QStringLiteral("AZROInstallWizardLayout"));
  AZROInstallWizardLayout->setContentsMargins(11, 11, 11, 11);
  AZROInstallWizardLayout->setSpacing(15);
  // The dialog follows the layout's size hint, which fitPageStack controls through the stack's
  // fixed size.
  AZROInstallWizardLayout->setSizeConstraint(QLayout::SetFixedSize);

  logoLayout = new QHBoxLayout();
  logoLayout->setObjectName(QStringLiteral("logoLayout"));
  logoLayout->setSpacing(6);
  spacer1 = new QSpacerItem(33, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
  logoLayout->addItem(spacer1);
  logoPixmapLabel = new QLabel(this);
  logoPixmapLabel->setObjectName(QStringLiteral("logoPixmapLabel"));
  logoPixmapLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  logoPixmapLabel->setPixmap(loadPixmap(QStringLiteral("velmologo-small.png")));
  logoLayout->addWidget(logoPixmapLabel);
  spacer2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  logoLayout->addItem(spacer2);
  AZROInstallWizardLayout->addLayout(logoLayout, 0, 0, 1, 2);

  listLayout = new QVBoxLayout();
  listLayout->setObjectName(QStringLiteral("listLayout"));
  listLayout->setSpacing(6);
  WizardPageList = new QFrame(this);
  WizardPageList->setObjectName(QStringLiteral("WizardPageList"));
  WizardPageList->setFrameShape(QFrame::NoFrame);
  WizardPageList->setFrameShadow(QFrame::Plain);
  WizardPageList->setFixedWidth(155);
  WizardPageList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
  listLayout->addWidget(WizardPageList);
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
  listLayout->addItem(spacer3);
  AZROInstallWizardLayout->addLayout(listLayout, 1, 0);

  WizardPageStack = new QStackedWidget(this);
  WizardPageStack->setObjectName(QStringLiteral("WizardPageStack"));
  // The width fitPageStack starts from; pages may only widen the stack beyond it.
  WizardPageStack->setMinimumWidth(400);
  WizardPageStack->setFrameShape(QFrame::NoFrame);
  WizardPageStack->setLineWidth(0);
  WizardPageStack->setContentsMargins(0, 0, 0, 0);
  AZROInstallWizardLayout->addWidget(WizardPageStack, 1, 1);

  line9 = new QFrame(this);
  line9->setObjectName(QStringLiteral("line9"));
  line9->setFrameShape(QFrame::HLine);
  line9->setFrameShadow(QFrame::Sunken);
  AZROInstallWizardLayout->addWidget(line9, 2, 0, 1, 2);

  layout86 = new QHBoxLayout();
  layout86->setObjectName(QStringLiteral("layout86"));
  layout86->setSpacing(6);
  spacer4 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout86->addItem(spacer4);
  prevPushButton = new QPushButton(this);
  prevPushButton->setObjectName(QStringLiteral("prevPushButton"));
  prevPushButton->setFocusPolicy(Qt::NoFocus);
  prevPushButton->setAutoDefault(false);
  layout86->addWidget(prevPushButton);
  nextPushButton = new QPushButton(this);
  nextPushButton->setObjectName(QStringLiteral("nextPushButton"));
  nextPushButton->setFocusPolicy(Qt::NoFocus);
  nextPushButton->setAutoDefault(true);
  // Return moves forward, but only while Next is enabled; pageChanged disables it on every page
  // change.
  nextPushButton->setDefault(true);
  layout86->addWidget(nextPushButton);
  AZROInstallWizardLayout->addLayout(layout86, 3, 0, 1, 2);

  languageChange();
  sizeForm(this, QSize(594, designedHeight));

  connect(nextPushButton, &QPushButton::clicked, this, &AZROInstallWizard::pageFwd);
  connect(prevPushButton, &QPushButton::clicked, this, &AZROInstallWizard::pageRwd);
  init();
}

// Once exec has accepted with a user, the caller owns that user through createdUser; otherwise it
// is deleted here. After a cancel it is already null.
AZROInstallWizard::~AZROInstallWizard() {
  if (!userHandedOver) delete newUser;
}

void AZROInstallWizard::init() {
  for (QPushButton* button : {prevPushButton, nextPushButton}) styleFormButton(button);

  auto* steps = new QGridLayout(WizardPageList);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(6);
  steps->setColumnStretch(0, 0);
  steps->setColumnStretch(1, 1);
  // -1 means no page has been added yet; addPage records the first page's index here.
  firstPageId = -1;
}

void AZROInstallWizard::languageChange() {
  setWindowTitle(tr("Velmo AZRO drive"));
  prevPushButton->setText(tr("Previous"));
  nextPushButton->setText(tr("Next"));
  // The logo label is gone after removeStepList, so it is checked before use.
  if (logoPixmapLabel) logoPixmapLabel->setText(QString());
}

// Pages must be added before exec, which sends the device and user once; a page added later misses
// them, and its title is read for the step list only now.
void AZROInstallWizard::addPage(QWidget* page) {
  const int id = WizardPageStack->addWidget(page);
  if (firstPageId == -1) firstPageId = id;

  connectIfPresent(this, "setPagesAZRODevice(AZROcryptDevice*)", page, "setAZRODevice(AZROcryptDevice*)");
  connectIfPresent(this, "setPagesAZROUser(AZROcryptUser*,bool)", page, "setAZROUser(AZROcryptUser*,bool)");
  connectIfPresent(page, "pageCompleted(bool)", this, "pageCompleted(bool)");
  connectIfPresent(page, "nextPage()", this, "pageFwd()");
  connectIfPresent(page, "disallowCancel()", this, "disallowCancel()");

  // When the step list has been removed, pages get no step row.
  if (WizardPageList) addStep(page->windowTitle());
}

void AZROInstallWizard::addStep(const QString& caption) {
  // A caption already listed is skipped, so the step list has one row per distinct title.
  if (WizardPageList->findChild<QLabel*>(badgePrefix + caption)) return;
  auto* steps = static_cast<QGridLayout*>(WizardPageList->layout());
  // The new step goes on the row after the last one; a grid with no items yet is counted one row
  // lower so the first step lands on row 0.
  const int row = steps->rowCount() - (steps->isEmpty() ? 1 : 0);

  auto* badge = new QLabel(WizardPageList);
  badge->setObjectName(badgePrefix + caption);
  badge->setPixmap(loadPixmap(QStringLiteral("badge-undone.png")));
  steps->addWidget(badge, row, 0);

  auto* label = new QLabel(caption, WizardPageList);
  label->setObjectName(captionPrefix + caption);
  label->setFont(formFont(FormFont::Large));
  label->setWordWrap(true);
  label->setMinimumHeight(25);
  setCaptionColour(label, unseenCaptionColour);
  steps->addWidget(label, row, 1);
}

// A new AZROcryptUser is made for each run. Outside initialisation the logo and step list are
// removed for good, before the stack is fitted, so the height top-up measures the layout without
// them.
int AZROInstallWizard::exec(AZROcryptDevice* theAZRO, bool initialization) {
  device = theAZRO;
  newUser = new AZROcryptUser(device);
  if (initialization) {
    setWindowTitle(tr("Velmo AZRO drive - Initialization assistant"));
  } else {
    removeStepList();
    setWindowTitle(tr("Velmo AZRO drive - New user creation"));
  }
  fitPageStack();

  emit setPagesAZRODevice(device);
  // Reaches only the pages that declare setAZROUser.
  emit setPagesAZROUser(newUser, false);
  showPage(firstPageId);

  const int result = QDialog::exec();
  // After a cancel newUser is null, so a rejected run or an emptied user never hands anything
  // over.
  userHandedOver = result == QDialog::Accepted && newUser;
  return result;
}

// One size for all pages, so that the assistant keeps its size from page to page: as wide as the
// widest page needs, and as high as the tallest page at that width; never below its designed
// height.
void AZROInstallWizard::fitPageStack() {
  // Example: with a stack minimum of 400 and pages needing 380 and 430, the width is 430; each
  // page's height is then measured at 430 wide, and the tallest sets the height.
  int width = WizardPageStack->minimumWidth();
  for (int id = 0; id < WizardPageStack->count(); ++id)
    width = qMax(width, WizardPageStack->widget(id)->minimumSizeHint().width());
  int height = 0;
  for (int id = 0; id < WizardPageStack->count(); ++id) {
    const QWidget* page = WizardPageStack->widget(id);
    const QLayout* layout = page->layout();
    const int needed =
        layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : page->sizeHint().height();
    height = qMax(height, qMax(needed, page->minimumSizeHint().height()));
  }
  WizardPageStack->setFixedSize(width, height);
  // Without invalidating, the size hint below could still reflect the stack's size from before
  // this call.
  AZROInstallWizardLayout->invalidate();
  // Example: a layout hinting 330 high is 30 short of 360, so the stack grows by 30 and the dialog
  // reaches its designed height.
  const int shortBy = designedHeight - AZROInstallWizardLayout->totalSizeHint().height();
  if (shortBy > 0) WizardPageStack->setFixedHeight(height + shortBy);
  adjustSize();
}

// The layouts take their spacers with them.
void AZROInstallWizard::removeStepList() {
  // Each pointer is cleared because languageChange, addPage, pageChanged and disallowCancel check
  // these members for null and treat null as no step list.
  delete logoPixmapLabel;
  logoPixmapLabel = nullptr;
  delete logoLayout;
  logoLayout = nullptr;
  spacer1 = spacer2 = nullptr;
  delete WizardPageList;
  WizardPageList = nullptr;
  delete listLayout;
  listLayout = nullptr;
  spacer3 = nullptr;
}

// Null after a cancel; owned by the caller only after an accepted exec.
AZROcryptUser* AZROInstallWizard::createdUser() { return newUser; }

// The stack announces the page before it shows it: Next is disabled before the page's own show
// event reports whether it is complete.
void AZROInstallWizard::showPage(int id) {
  pageChanged(id);
  WizardPageStack->setCurrentIndex(id);
}

// In the step list, the page being left gets the done badge in normal weight and the page being
// shown the current badge in bold black.
void AZROInstallWizard::pageChanged(int pageToShow) {
  if (WizardPageList) {
    if (QWidget* shown = WizardPageStack->widget(shownPageId)) markStep(shown->windowTitle(), "badge-done.png", false);
    if (QWidget* next = WizardPageStack->widget(pageToShow)) markStep(next->windowTitle(), "badge-current.png", true);
  }
  shownPageId = pageToShow;

  // QStackedWidget::widget gives null outside the stack, so on page 0 Previous reads Cancel, and
  // with three pages page 2 shows Finish.
  const bool hasPrevious = WizardPageStack->widget(pageToShow - 1) != nullptr;
  const bool hasNext = WizardPageStack->widget(pageToShow + 1) != nullptr;
  prevPushButton->setText(hasPrevious ? tr("Previous") : tr("Cancel"));
  nextPushButton->setText(hasNext ? tr("Next") : tr("Finish"));
  // A page can be left forward only by emitting pageCompleted(true) or nextPage(); a page that
  // declares neither keeps Next disabled.
  nextPushButton->setEnabled(false);
}

// A caption with no matching labels is ignored.
void AZROInstallWizard::markStep(const QString& caption, const char* badge, bool current) {
  if (auto* badgeLabel = WizardPageList->findChild<QLabel*>(badgePrefix + caption))
    badgeLabel->setPixmap(loadPixmap(QString::fromLatin1(badge)));
  if (auto* label = WizardPageList->findChild<QLabel*>(captionPrefix + caption)) {
    QFont font = label->font();
    font.setWeight(current ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    if (current) setCaptionColour(label, Qt::black);
  }
}

void AZROInstallWizard::pageCompleted(bool completed) { nextPushButton->setEnabled(completed); }

// Also reached through a page's nextPage signal, even while Next is disabled.
void AZROInstallWizard::pageFwd() {
  const int next = WizardPageStack->currentIndex() + 1;
  if (WizardPageStack->widget(next)) {
    // Taken before the page shows, so that a page may put the focus on one of its fields.
    setFocus();
    showPage(next);
    return;
  }
  // On the last page the user is saved before the dialog is accepted, so exec returns Accepted
  // with the user saved.
  if (newUser) newUser->save(-1);
  accept();
}

// Before the first page, Previous acts as Cancel and goes through the confirmation in reject.
void AZROInstallWizard::pageRwd() {
  const int previous = WizardPageStack->currentIndex() - 1;
  if (WizardPageStack->widget(previous)) {
    setFocus();
    showPage(previous);
    return;
  }
  reject();
}

void AZROInstallWizard::reject() {
  // A disabled Previous button means cancelling is forbidden: Escape, closing the window and
  // Cancel all end here with no prompt.
  if (!prevPushButton->isEnabled()) return;
  const int answer = showAlert(tr("Velmo AZRO drive"), tr("Are you sure you want to cancel ?"), QString(), AlertWarning,
                               AlertYes, AlertNo | AlertEscape);
  if (answer != AlertYes) return;
  if (newUser) {
    // The user is removed from the drive before the object is deleted, so a cancelled run leaves
    // nothing of it behind.
    newUser->removeFromDevice();
    delete newUser;
    newUser = nullptr;  // createdUser hands out nothing after a cancel
  }
  QDialog::reject();
}

void AZROInstallWizard::disallowCancel() {
  // Only a run with the step list, that is an initialisation, can forbid cancelling; in a new-user
  // run the request is ignored.
  if (WizardPageList) prevPushButton->setEnabled(false);
}
