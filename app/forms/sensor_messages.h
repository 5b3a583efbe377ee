// The texts shown for the status codes that the fingerprint module reports while it enrols a finger.
#pragma once

#include "app/azro_events.h"

#include <QString>

// Status codes of the module with a meaning of their own.
enum AZROsensorStatus : unsigned long {
  AZROsensorAnalyzing = 0,
  AZROsensorSwipeFirst = 12,
  AZROsensorSwipeAgain = 13,
  AZROsensorSwipeLast = 14,
  AZROsensorScanned = 25,
  AZROsensorScanFailed = 26,
  AZROsensorProcessing = 32,
  AZROsensorScanning = 33,
};

// Codes 0 to this one have a text of their own (some of them empty).
constexpr unsigned long lastKnownSensorStatus = 33;

// Whether the code reports a bad swipe that the user has to repeat.
bool isSensorImageProblem(unsigned long status);

// The translated text of the event's status code; "%1" stands for the finger's name and is left
// for the caller to fill. Codes without a text of their own give "Sensor error <code>".
QString sensorMessage(const AZROsensorStatusEvent& event);
