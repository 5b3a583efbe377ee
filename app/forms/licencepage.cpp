#include "app/forms/licencepage.h"

#include "app/forms/form_conventions.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTextBrowser>

namespace {

// Each answer button takes no keyboard focus, so tabbing moves between the text browser and the
// assistant's own buttons. A minimum height of 22 keeps the button from being squeezed in the
// 23-high row.
QRadioButton* answerButton(QFrame* group, const char* name, bool checked) {
  auto* button = new QRadioButton(group);
  button->setObjectName(QString::fromLatin1(name));
  button->setChecked(checked);
  button->setMinimumHeight(22);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

LicencePage::LicencePage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "LicencePage", name, BackgroundOrigin::Ancestor);
  setMinimumHeight(50);

  LicencePageLayout = newPageGridLayout(this);

  LicenceTextBrowser = new QTextBrowser(this);
  LicenceTextBrowser->setObjectName(QStringLiteral("LicenceTextBrowser"));
  // WheelFocus lets the browser take the focus by tab, by click or by the mouse wheel, so the
  // agreement can be scrolled from the keyboard.
  LicenceTextBrowser->setFocusPolicy(Qt::WheelFocus);
  LicenceTextBrowser->setFrameShape(QFrame::StyledPanel);
  LicenceTextBrowser->document()->setDocumentMargin(3);
  LicencePageLayout->addWidget(LicenceTextBrowser, 0, 0, 1, 2);

  // This expanding spacer in the left cell of row 1 pushes the answer buttons to the right, under
  // the browser's right edge.
  spacer1 = new QSpacerItem(20, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
  LicencePageLayout->addItem(spacer1, 1, 0);

  buttonGroup2 = new QFrame(this);
  buttonGroup2->setObjectName(QStringLiteral("buttonGroup2"));
  buttonGroup2->setMinimumHeight(23);
  buttonGroup2->setFrameShape(QFrame::NoFrame);
  buttonGroup2->setFrameShadow(QFrame::Plain);
  buttonGroup2Layout = new QHBoxLayout(buttonGroup2);
  buttonGroup2Layout->setContentsMargins(0, 0, 0, 0);
  buttonGroup2Layout->setSpacing(6);
  buttonGroup2Layout->setAlignment(Qt::AlignTop);
  IDisagreeRadioButton = answerButton(buttonGroup2, "IDisagreeRadioButton", true);
  buttonGroup2Layout->addWidget(IDisagreeRadioButton);
  IAgreeRadioButton = answerButton(buttonGroup2, "IAgreeRadioButton", false);
  buttonGroup2Layout->addWidget(IAgreeRadioButton);
  answers = new QButtonGroup(buttonGroup2);
  answers->setExclusive(true);
  answers->addButton(IDisagreeRadioButton);
  answers->addButton(IAgreeRadioButton);
  LicencePageLayout->addWidget(buttonGroup2, 1, 1);

  // The texts are set before sizeForm so that they count in the 375 by 242 size.
  languageChange();
  sizeForm(this, QSize(375, 242));
  // Connected after the buttons were given their starting state, so the construction itself
  // reports nothing. toggled fires on both checking and unchecking, so each change of the answer
  // is reported.
  connect(IAgreeRadioButton, &QRadioButton::toggled, this, &LicencePage::iagreeToggled);
  init();
}

LicencePage::~LicencePage() = default;

void LicencePage::init() {
  LicenceTextBrowser->setFont(formFont(FormFont::Body));
  // The answers use the larger font of push buttons, while the agreement uses the body font.
  IDisagreeRadioButton->setFont(formFont(FormFont::Large));
  IAgreeRadioButton->setFont(formFont(FormFont::Large));
}

void LicencePage::languageChange() {
  setWindowTitle(tr("Licence Agreement"));
  // Set as plain text, so the quotes, dashes and line breaks of the agreement show as they stand,
  // with no markup read from them.
  LicenceTextBrowser->setPlainText(
      tr("Please read this licence agreement carefully before you use the AZRO drive configuration tool.\n"
         "If you accept its terms, click \"I agree\" and then \"Next\" to continue.\n"
         "If you do not accept them, the assistant will not continue: click \"Cancel\" to leave it.\n"
         "Velmo grants you a free, non-exclusive and non-transferable licence to use this tool to configure "
         "the AZRO drives that you own or administer, and to any corrected version of it that Velmo publishes. "
         "Velmo keeps every right in the tool that this licence does not give you. The licence ends at once if "
         "you:\n"
         "- use the tool on a drive without the permission of its owner;\n"
         "- use the tool to find out, copy or recover another person's pass phrase or fingerprints;\n"
         "- modify, decompile or disassemble the tool, except where the law allows it;\n"
         "- rent, lend or sell the tool apart from the drive it came with;\n"
         "- remove or change the notices of rights that the tool shows or prints;\n"
         "- hand the tool on to another person without this agreement;\n"
         "- use the tool against the privacy or export laws that apply to you.\n"
         "The tool is provided \"as is\": Velmo does not promise that it is free of errors or that it will "
         "work without interruption with every computer.\n"
         "Velmo is not liable for the loss of any data stored on the drive, including data that can no longer "
         "be read because the pass phrase was forgotten or lost, or because the drive was reset or formatted.\n"
         "Velmo is not liable for direct, indirect, special or consequential damages that arise from the use "
         "of the tool, or from being unable to use it. Keeping copies of your data and a safe record of your "
         "pass phrase is your own responsibility.\n"
         "In no case shall any claim against Velmo exceed the price that you paid for the drive."));
  // The browser has no label of its own, so it gets an accessible name.
  LicenceTextBrowser->setAccessibleName(tr("Licence agreement"));
  IDisagreeRadioButton->setText(tr("I disagree"));
  IAgreeRadioButton->setText(tr("I agree"));
}

void LicencePage::iagreeToggled() { emit pageCompleted(IAgreeRadioButton->isChecked()); }

void LicencePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Re-sent on each show, because the assistant may have shown another page since the last toggle.
  emit pageCompleted(IAgreeRadioButton->isChecked());
}
