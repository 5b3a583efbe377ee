/*
 * Builds the encryption-mode page, a white panel with two explanatory labels and two exclusive
 * radio buttons. The chosen mode goes into the session's encryptionMode through
 * encryptModeToggled: 0 for DES, 1 for Triple DES. That write happens on each show, whenever a
 * button becomes checked, and on a click that changed nothing. writtenSincePress keeps a click
 * that also toggled from writing a second time. Every write also tells the assistant the page is
 * complete.
 */
#include "app/forms/encryptmodepage.h"

#include "app/azro_crypt_device.h"
#include "app/forms/form_conventions.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The buttons take no keyboard focus.
QRadioButton* modeButton(QWidget* parent, const char* name, bool checked) {
  auto* button = new QRadioButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  button->setChecked(checked);
  return button;
}

}  // namespace

EncryptModePage::EncryptModePage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "EncryptModePage", name, BackgroundOrigin::Own);

  EncryptModePageLayout = newPageLayout(this);

  buttonGroup3 = new QFrame(this);
  buttonGroup3->setObjectName(QStringLiteral("buttonGroup3"));
  makeWhitePanel(buttonGroup3);
  buttonGroup3Layout = new QVBoxLayout(buttonGroup3);
  buttonGroup3Layout->setContentsMargins(1, 1, 1, 1);
  buttonGroup3Layout->setSpacing(6);
  buttonGroup3Layout->setAlignment(Qt::AlignTop);
  layout1 = new QGridLayout();
  layout1->setObjectName(QStringLiteral("layout1"));
  layout1->setSpacing(6);

  InfoTextLabel = newPanelLabel(buttonGroup3, "InfoTextLabel");
  InfoTextLabel->setMinimumHeight(31);
  makePanelText(InfoTextLabel);
  layout1->addWidget(InfoTextLabel, 0, 0, 1, 3);

  EncryptTextLabel = newPanelLabel(buttonGroup3, "EncryptTextLabel");
  EncryptTextLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
  EncryptTextLabel->setAlignment(Qt::AlignTop);
  layout1->addWidget(EncryptTextLabel, 1, 0);

  // DES starts checked, so a session whose user never clicks gets mode 0. The check is made before
  // the connections below, so nothing is written yet.
  DESRadioButton = modeButton(buttonGroup3, "DESRadioButton", true);
  layout1->addWidget(DESRadioButton, 1, 1);
  TripleDESRadioButton = modeButton(buttonGroup3, "TripleDESRadioButton", false);
  layout1->addWidget(TripleDESRadioButton, 2, 1);
  // The group is exclusive, so checking one button unchecks the other. idToggled then fires for
  // both buttons, and only the checked one leads to a write.
  modes = new QButtonGroup(buttonGroup3);
  modes->setExclusive(true);
  modes->addButton(DESRadioButton);
  modes->addButton(TripleDESRadioButton);

  spacer2 = new QSpacerItem(16, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
  // Spans rows 1 and 2 in column 2 and takes the spare width, so the buttons stay next to their
  // label.
  layout1->addItem(spacer2, 1, 2, 2, 1);
  spacer3 = new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Preferred);
  layout1->addItem(spacer3, 3, 1);

  InfoTextLabel_2 = newPanelLabel(buttonGroup3, "InfoTextLabel_2");
  InfoTextLabel_2->setMinimumHeight(50);
  makePanelText(InfoTextLabel_2);
  layout1->addWidget(InfoTextLabel_2, 4, 0, 1, 3);

  buttonGroup3Layout->addLayout(layout1);
  EncryptModePageLayout->addWidget(buttonGroup3);
  spacer1 = newPageFootSpacer();
  EncryptModePageLayout->addItem(spacer1);

  languageChange();
  sizeForm(this, QSize(436, 262));
  // A change of choice is written once, however it was made; a click that changes nothing (on the
  // choice already made) writes it again.
  connect(modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) encryptModeToggled();
  });
  // Pressing a button clears the flag. If the press toggles the choice, idToggled writes and sets
  // the flag again before clicked arrives, so the click adds nothing. Pressing the button that is
  // already checked toggles nothing, so the click does the write.
  connect(modes, &QButtonGroup::buttonPressed, this, [this] { writtenSincePress = false; });
  connect(modes, &QButtonGroup::buttonClicked, this, [this] {
    if (!writtenSincePress) encryptModeToggled();
  });
  init();
}

EncryptModePage::~EncryptModePage() = default;

void EncryptModePage::init() {
  // Every text on the page gets the body font of the form conventions.
  for (QWidget* widget : std::initializer_list<QWidget*>{EncryptTextLabel, DESRadioButton, TripleDESRadioButton,
                                                         InfoTextLabel, InfoTextLabel_2})
    widget->setFont(formFont(FormFont::Body));
}

void EncryptModePage::languageChange() {
  setWindowTitle(tr("Encryption Mode"));
  InfoTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Please select an encryption mode for your AZRO "
         "drive.</b></font></p>"));
  InfoTextLabel->setToolTip(
      tr("Triple DES encrypts data in 128-bit blocks and its data transfer speed is up to "
         "10MB/s."));
  DESRadioButton->setText(tr("DES (normal security, high speed transfer)"));
  TripleDESRadioButton->setText(tr("Triple DES (high security, slower transfer)"));
  EncryptTextLabel->setText(tr("Encryption mode:"));
  InfoTextLabel_2->setText(
      tr("<p>DES encrypts data in 64-bit blocks and its data transfer speed is up to 25-27 "
         "MB/s.</p>\n"
         "<p>Triple DES encrypts data in 128-bit blocks and its data transfer speed is up to "
         "20-21 MB/s.</p>\n"
         "<p>For more information, please refer to the user's manual.</p>"));
}

void EncryptModePage::setAZRODevice(AZROcryptDevice* theAZRO) { device = theAZRO; }

// Writing on each show keeps the session in line with the buttons even when the user comes back
// without touching them. The assistant also receives pageCompleted every time the page shows.
void EncryptModePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  encryptModeToggled();
}

void EncryptModePage::encryptModeToggled() {
  writtenSincePress = true;
  // Without a session only the flag and the completion signal remain.
  if (device) device->encryptionMode = DESRadioButton->isChecked() ? 0 : 1;
  emit pageCompleted(true);
}
