/*
 * Builds the page where the administrator chooses the pass phrase and confirms it. A white panel
 * holds an entry row and a confirmation row of three masked fields each, a character-count note, a
 * refusal note that stays hidden until needed, and an info text. Every field edit, and every
 * showing of the page, runs passChanged. It moves focus along, shows or hides the refusal note,
 * writes the entry row into the session's passPhrase and emits pageCompleted. setAZRODevice must
 * come before the page shows for the pass phrase to reach the session.
 */
#include "app/forms/passphrasepage.h"

#include "app/azro_crypt_device.h"
#include "app/drive_text.h"
#include "app/forms/drive_text_validator.h"
#include "app/forms/form_conventions.h"
#include "app/forms/pass_phrase_fields.h"
#include "app/secret_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

PassPhrasePage::PassPhrasePage(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  beginForm(this, "PassPhrasePage", name, BackgroundOrigin::Own);

  PassPhrasePageLayout = newPageGridLayout(this);

  frame57 = new QFrame(this);
  frame57->setObjectName(QStringLiteral("frame57"));
  makeWhitePanel(frame57, 5);
  frame57Layout = new QGridLayout(frame57);
  frame57Layout->setObjectName(QStringLiteral("frame57Layout"));
  frame57Layout->setContentsMargins(1, 1, 1, 1);
  frame57Layout->setSpacing(6);

  EnterPassTextLabel = newPanelLabel(frame57, "EnterPassTextLabel");
  // Rows 1 and 3 share a column plan: a spacer in column 0, fields in 1, 3 and 5, and dashes in 2
  // and 4. The headings and the info text span all eight columns, so the confirmation fields line
  // up under the entry fields.
  frame57Layout->addWidget(EnterPassTextLabel, 0, 0, 1, 8);

  spacer2 = new QSpacerItem(92, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  frame57Layout->addItem(spacer2, 1, 0);
  PassLineEdit00 = newPassPhraseField(frame57, "PassLineEdit00");
  frame57Layout->addWidget(PassLineEdit00, 1, 1);
  textLabel1_3 = newPassPhraseSeparator(frame57, "textLabel1_3");
  frame57Layout->addWidget(textLabel1_3, 1, 2);
  PassLineEdit01 = newPassPhraseField(frame57, "PassLineEdit01");
  frame57Layout->addWidget(PassLineEdit01, 1, 3);
  textLabel1_2_2 = newPassPhraseSeparator(frame57, "textLabel1_2_2");
  frame57Layout->addWidget(textLabel1_2_2, 1, 4);
  PassLineEdit02 = newPassPhraseField(frame57, "PassLineEdit02");
  frame57Layout->addWidget(PassLineEdit02, 1, 5);
  CharCountTextLabel = new QLabel(frame57);
  CharCountTextLabel->setObjectName(QStringLiteral("CharCountTextLabel"));
  // Only the entry row has the count note, in column 6; in row 3, spacer5 spans columns 6 and 7
  // instead.
  frame57Layout->addWidget(CharCountTextLabel, 1, 6);
  spacer3 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  frame57Layout->addItem(spacer3, 1, 7);

  ConfirmPassTextLabel = newPanelLabel(frame57, "ConfirmPassTextLabel");
  frame57Layout->addWidget(ConfirmPassTextLabel, 2, 0, 1, 8);

  spacer4 = new QSpacerItem(92, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  frame57Layout->addItem(spacer4, 3, 0);
  PassLineEdit10 = newPassPhraseField(frame57, "PassLineEdit10");
  frame57Layout->addWidget(PassLineEdit10, 3, 1);
  textLabel1 = newPassPhraseSeparator(frame57, "textLabel1");
  frame57Layout->addWidget(textLabel1, 3, 2);
  PassLineEdit11 = newPassPhraseField(frame57, "PassLineEdit11");
  frame57Layout->addWidget(PassLineEdit11, 3, 3);
  textLabel1_2 = newPassPhraseSeparator(frame57, "textLabel1_2");
  frame57Layout->addWidget(textLabel1_2, 3, 4);
  PassLineEdit12 = newPassPhraseField(frame57, "PassLineEdit12");
  frame57Layout->addWidget(PassLineEdit12, 3, 5);
  spacer5 = new QSpacerItem(91, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  frame57Layout->addItem(spacer5, 3, 6, 1, 2);

  spacer6 = new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
  frame57Layout->addItem(spacer6, 4, 3);
  // In the free space under the rows, and only while it has something to say.
  RefusedCharTextLabel = new QLabel(frame57);
  RefusedCharTextLabel->setObjectName(QStringLiteral("RefusedCharTextLabel"));
  RefusedCharTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  RefusedCharTextLabel->hide();
  // Spans the field columns of row 4, the same row spacer6 holds in column 3.
  frame57Layout->addWidget(RefusedCharTextLabel, 4, 1, 1, 7);

  InfoTextLabel = newPanelLabel(frame57, "InfoTextLabel");
  InfoTextLabel->setTextFormat(Qt::RichText);
  InfoTextLabel->setMinimumHeight(50);
  makePanelText(InfoTextLabel);
  frame57Layout->addWidget(InfoTextLabel, 5, 0, 1, 8);

  PassPhrasePageLayout->addWidget(frame57, 0, 0);
  spacer1 = newPageFootSpacer();
  PassPhrasePageLayout->addItem(spacer1, 1, 0);

  languageChange();
  sizeForm(this, QSize(489, 305));
  for (QLineEdit* field :
       {PassLineEdit00, PassLineEdit01, PassLineEdit02, PassLineEdit10, PassLineEdit11, PassLineEdit12}) {
    connect(field, &QLineEdit::textChanged, this, &PassPhrasePage::passChanged);
    // A refused character fires no textChanged, so the validator's signal shows the note itself.
    connect(keepDriveTextOnly(field), &DriveTextValidator::refused, RefusedCharTextLabel, &QLabel::show);
  }
  // Tab goes through the entry row first, then the confirmation row.
  setTabOrder(PassLineEdit00, PassLineEdit01);
  setTabOrder(PassLineEdit01, PassLineEdit02);
  setTabOrder(PassLineEdit02, PassLineEdit10);
  setTabOrder(PassLineEdit10, PassLineEdit11);
  setTabOrder(PassLineEdit11, PassLineEdit12);
  init();
}

PassPhrasePage::~PassPhrasePage() = default;

void PassPhrasePage::init() {
  for (QLabel* label :
       {EnterPassTextLabel, ConfirmPassTextLabel, InfoTextLabel, CharCountTextLabel, RefusedCharTextLabel})
    label->setFont(formFont(FormFont::Body));
  for (QLineEdit* field :
       {PassLineEdit00, PassLineEdit01, PassLineEdit02, PassLineEdit10, PassLineEdit11, PassLineEdit12})
    setUpPassPhraseField(field);
}

void PassPhrasePage::languageChange() {
  setWindowTitle(tr("AZRO Pass Phrase"));
  EnterPassTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Please enter the Pass Phrase for your AZRO "
         "drive.</b></font></p>"));
  CharCountTextLabel->setText(tr("(24 characters)"));
  RefusedCharTextLabel->setText(tr("This character cannot be used in a pass phrase."));
  ConfirmPassTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Please re-enter your Pass Phrase for "
         "confirmation</b></font></p>"));
  InfoTextLabel->setText(
      tr("<p><font size=\"+1\"><b>Your Pass Phrase should be highly confidential.</b></font></p>\n"
         "<p>As an administrator, you should be the only person to know the Pass Phrase. It is "
         "highly recommended that you choose a Pass Phrase that you will be able to "
         "remember.</p>"));
  for (QLabel* separator : {textLabel1, textLabel1_2, textLabel1_2_2, textLabel1_3}) separator->setText(tr("-"));

  namePassPhraseFields({PassLineEdit00, PassLineEdit01, PassLineEdit02}, tr("Pass phrase, characters %1 to %2"));
  // Each row has its own template, so entry and confirmation fields get different names.
  namePassPhraseFields({PassLineEdit10, PassLineEdit11, PassLineEdit12},
                       tr("Pass phrase confirmation, characters %1 to %2"));
}

// Only stored here; the session's pass phrase is first written when passChanged runs, at the
// latest when the page shows.
void PassPhrasePage::setAZRODevice(AZROcryptDevice* theAZRO) { this->theAZRO = theAZRO; }

void PassPhrasePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Runs passChanged with no sending field, so focus does not move. The completion state and the
  // session's pass phrase are still refreshed on each showing, for example when the user comes
  // back to this page.
  passChanged();
  PassLineEdit00->setFocus();
}

void PassPhrasePage::passChanged() {
  // Only a field's own change moves on; the last field of a row never does.
  if (fieldIsFullAndNotLast(sender(), {PassLineEdit02, PassLineEdit12}) && focusNextChild())
    selectFocusedField(window());

  QString passPhrase = joinedPassPhrase({PassLineEdit00, PassLineEdit01, PassLineEdit02});
  QString confirmation = joinedPassPhrase({PassLineEdit10, PassLineEdit11, PassLineEdit12});
  // Example: a whole entry row with a confirmation row one character short gives false, and so do
  // two whole rows that differ in one place.
  const bool complete = isWholePassPhrase(passPhrase) && passPhrase == confirmation;
  // A refused edit changes no text: the next change that is let in hides the refusal.
  RefusedCharTextLabel->setVisible(!isDriveText(passPhrase) || !isDriveText(confirmation));
  // The confirmation is needed only for the comparison above and is wiped at once; only the entry
  // row is kept.
  wipeText(confirmation);
  if (theAZRO) {
    // The session's earlier pass phrase is wiped before it is replaced; the new one is shared
    // with it, not copied.
    wipeText(theAZRO->passPhrase);
    // Written on every change, whole or not: after five typed characters, the session holds those
    // five.
    theAZRO->passPhrase = passPhrase;
  } else {
    // Without a session the text has nowhere to go and is wiped.
    wipeText(passPhrase);
  }
  // Emitted on every call, even when completeness has not changed.
  emit pageCompleted(complete);
}
