/*
 * Refuses any input that isDriveText rejects and emits refused each time, and installs such a
 * validator on a field as the field's child.
 */
#include "app/forms/drive_text_validator.h"

#include "app/drive_text.h"

#include <QLineEdit>

QValidator::State DriveTextValidator::validate(QString& input, int& /*pos*/) const {
  if (isDriveText(input)) return Acceptable;
  emit refused();
  return Invalid;
}

DriveTextValidator* keepDriveTextOnly(QLineEdit* field) {
  auto* validator = new DriveTextValidator(field);
  validator->setObjectName(QStringLiteral("driveTextValidator"));
  field->setValidator(validator);
  return validator;
}
