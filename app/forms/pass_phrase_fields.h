// The fields a pass phrase is typed in: three of 8 characters per row, masked, in the fixed font,
// each as wide as nine characters so that all eight and the cursor show. Typing the eighth
// character of a field moves on to the next field of its row.
#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QObject;
class QWidget;

constexpr int passPhraseFieldLength = 8;
constexpr int passPhraseLength = 24;

// A field of that name, set up by setUpPassPhraseField once the form's fonts are in place.
QLineEdit* newPassPhraseField(QWidget* parent, const char* name);
// The "-" between two fields of a row.
QLabel* newPassPhraseSeparator(QWidget* parent, const char* name);

void setUpPassPhraseField(QLineEdit* field);

// The fields of a row have no label of their own: each is named after the characters it holds.
// The name has %1 and %2 for the first and the last of them.
void namePassPhraseFields(std::initializer_list<QLineEdit*> row, const QString& name);

// The width of a field: nine characters of the fixed font, plus the field's own frame and margins.
int passPhraseFieldWidth(const QLineEdit* field);

// Whether a change of the sender's text calls for the focus to move on: the sender is a field,
// now full, and not the last of its row.
bool fieldIsFullAndNotLast(const QObject* sender, std::initializer_list<const QLineEdit*> lastOfRows);

// After the focus moved on: a field that now has the window's focus gets its text selected, so
// that typing replaces it.
void selectFocusedField(QWidget* window);

// The texts of the fields, joined in order.
QString joinedPassPhrase(std::initializer_list<const QLineEdit*> fields);

// Whether the text makes a pass phrase: 24 characters, each one the drive stores.
bool isWholePassPhrase(QStringView text);
