/*
 * Helpers shared by the forms that take a pass phrase. A form creates its fields and separators,
 * then sets up each field, which gives it the pass-phrase font, masking, the 8-character limit and
 * a maximum width from that font. Names for assistive tools follow the characters each field
 * holds. fieldIsFullAndNotLast and selectFocusedField serve the move to the next field.
 * joinedPassPhrase and isWholePassPhrase build the result and check it.
 */
#include "app/forms/pass_phrase_fields.h"

#include "app/drive_text.h"
#include "app/forms/form_conventions.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {

const QString widthSample = QStringLiteral("123456789");

}  // namespace

QLineEdit* newPassPhraseField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

QLabel* newPassPhraseSeparator(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

void setUpPassPhraseField(QLineEdit* field) {
  field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  field->setFrame(true);
  field->setMaxLength(passPhraseFieldLength);
  field->setEchoMode(QLineEdit::Password);
  field->setDragEnabled(false);
  field->setFont(formFont(FormFont::PassPhrase));
  // The width is measured in the font set just above, so the font must be set first.
  field->setMaximumWidth(passPhraseFieldWidth(field));
}

int passPhraseFieldWidth(const QLineEdit* field) {
  const QFontMetrics metrics(field->font());
  // Nine characters of the sample in the fixed font: eight for the text and one for the cursor.
  const int textWidth = metrics.boundingRect(QRect(), Qt::AlignLeft, widthSample).width();

  // The same frame and margins the field adds around its text when it sizes itself.
  const QStyle* style = field->style();
  QStyleOptionFrame option;
  option.initFrom(field);
  option.lineWidth = field->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  const QMargins text = field->textMargins();
  const QMargins contents = field->contentsMargins();
  constexpr int innerMargin = 2;  // the field's fixed horizontal margin on each side
  const int width = textWidth + 2 * innerMargin + text.left() + text.right() + contents.left() + contents.right();
  // The style adds its own frame around the text size, as the field does when it sizes itself.
  return style->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), field).width();
}

void namePassPhraseFields(std::initializer_list<QLineEdit*> row, const QString& name) {
  int first = 1;
  for (QLineEdit* field : row) {
    // With a row of three fields, %1 and %2 become 1 and 8, then 9 and 16, then 17 and 24.
    field->setAccessibleName(name.arg(first).arg(first + passPhraseFieldLength - 1));
    first += passPhraseFieldLength;
  }
}

bool fieldIsFullAndNotLast(const QObject* sender, std::initializer_list<const QLineEdit*> lastOfRows) {
  const auto* field = qobject_cast<const QLineEdit*>(sender);
  // A sender that is not a line edit, or a field holding fewer characters than its limit (say 7 of
  // 8), does not move the focus.
  if (!field || field->text().size() != field->maxLength()) return false;
  return std::find(lastOfRows.begin(), lastOfRows.end(), field) == lastOfRows.end();
}

void selectFocusedField(QWidget* window) {
  if (auto* field = qobject_cast<QLineEdit*>(window->focusWidget())) field->selectAll();
}

QString joinedPassPhrase(std::initializer_list<const QLineEdit*> fields) {
  // One buffer of the full length from the start: a grown one would free pass-phrase bytes unwiped.
  qsizetype length = 0;
  for (const QLineEdit* field : fields) length += field->text().size();
  QString joined;
  joined.reserve(length);
  for (const QLineEdit* field : fields) joined += field->text();
  return joined;
}

// The length is checked before isDriveText, so a text of the wrong length is never examined
// character by character.
bool isWholePassPhrase(QStringView text) { return text.size() == passPhraseLength && isDriveText(text); }
