// Keeps out of a field every character the drive cannot store, whether typed, pasted or composed
// by an input method, and tells the form each time it kept something out.
#pragma once

#include <QValidator>

class QLineEdit;

class DriveTextValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  // Invalid as soon as one character cannot be stored: the field then takes back the whole edit.
  State validate(QString& input, int& pos) const override;

 signals:
  // Also when the field is given such text by program, which it keeps.
  void refused() const;
};

// Gives the field a validator of its own (owned by the field).
DriveTextValidator* keepDriveTextOnly(QLineEdit* field);
