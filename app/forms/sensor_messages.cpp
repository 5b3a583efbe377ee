/*
 * Turns a sensor status taken from an event into a translated message. QT_TRANSLATE_NOOP only
 * marks the table texts for translation. sensorMessage translates at call time in the
 * azrodevicetext context, so the current language is used.
 */
#include "app/forms/sensor_messages.h"

#include "app/text_contexts.h"

#include <array>

namespace {

// Entry positions are the status values: 0 is the analysing text, 12 to 14 hold a %1 for the
// caller to fill, and empty entries mark statuses that have no message.
constexpr std::array<const char*, lastKnownSensorStatus + 1> sensorStatusTexts{
    QT_TRANSLATE_NOOP("azrodevicetext", "Analyzing image..."),
    QT_TRANSLATE_NOOP("azrodevicetext", "No finger detected.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger image is too light.<br>Please center your finger and press harder."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger is too dry.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger image is too dark.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger is too high on the sensor.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger is too low on the sensor.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext",
                      "Finger is too left on the sensor.<br>Please center your finger and press harder."),
    QT_TRANSLATE_NOOP("azrodevicetext",
                      "Finger is too right on the sensor.<br>Please center your finger and press harder."),
    QT_TRANSLATE_NOOP("azrodevicetext",
                      "Finger image is too small.<br>Please swipe the full phalange over the sensor."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Finger image is unusable.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext",
                      "Finger image quality is too low.<br>Please center your finger and press harder."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Please swipe your %1 over the sensor."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Please swipe your %1 again."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Please swipe your %1 one last time."),
    "",
    "",
    "",
    QT_TRANSLATE_NOOP("azrodevicetext", "The sensor seems dirty.<br>Please clean it and reswipe your finger."),
    "",
    "",
    "",
    "",
    "",
    "",
    QT_TRANSLATE_NOOP("azrodevicetext", "Fingerprint successfully scanned."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Fingerprint scan failed."),
    "",
    QT_TRANSLATE_NOOP("azrodevicetext", "Swipe was too fast.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Swipe was too skewed.<br>Please reswipe your finger."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Swipe was too short.<br>Please center your finger and press harder."),
    "",
    QT_TRANSLATE_NOOP("azrodevicetext", "Processing image..."),
    QT_TRANSLATE_NOOP("azrodevicetext", "Scanning finger..."),
};

}  // namespace

// Statuses 1 to 11, 18 and 28 to 30 are the ones whose texts above describe a problem with the
// finger image, a dirty sensor or a bad swipe. Success, failure and progress statuses do not
// count.
bool isSensorImageProblem(unsigned long status) {
  return (status >= 1 && status <= 11) || status == 18 || (status >= 28 && status <= 30);
}

QString sensorMessage(const AZROsensorStatusEvent& event) {
  const unsigned long status = event.value;
  // A status past the table gets an untranslated text with its number, instead of an index out of
  // range.
  if (status > lastKnownSensorStatus) return QStringLiteral("Sensor error ") + QString::number(status);
  const char* text = sensorStatusTexts[status];
  // An empty entry gives an empty QString, not a translation lookup of an empty text.
  return *text ? azrodevicetext::tr(text) : QString();
}
