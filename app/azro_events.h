// The custom events by which worker threads report to the dialog that started them. Each event
// type carries one value; the event is delivered on the graphical thread and deleted afterwards.
#pragma once

#include "app/thread_hand_over.h"

#include <QEvent>
#include <QString>

enum AZROeventType {
  AZROeventStep = 65432,
  AZROeventConnectFailed = 65433,
  AZROeventDone = 65434,
  AZROeventSensorStatus = 65435,
  AZROeventEnrollFailed = 65436,
  AZROeventEnrolled = 65437,
  AZROeventFormatFailed = 65438,
};

// Steps of the connect worker.
enum AZROconnectStep {
  AZROstepConnect = 0,
  AZROstepLoadUsers = 1,
};

// Steps of the format worker.
enum AZROformatStep {
  AZROstepSetup = -3,
  AZROstepDiskWatch = -2,
  AZROstepWaitDisk = -1,
  AZROstepFormat = 0,
};

// Why an enrolment failed (4 is not used).
enum AZROtfmFailureCode {
  AZROtfmTimedOut = 0,
  AZROtfmImagesDiffer = 1,
  AZROtfmAlreadyEnrolled = 2,
  AZROtfmMemoryFull = 3,
  AZROtfmCommFailure = 5,
};

template <typename T, AZROeventType Number>
class AZROcryptEvent : public QEvent {
 public:
  static constexpr QEvent::Type eventType = static_cast<QEvent::Type>(Number);

  explicit AZROcryptEvent(const T& value) : QEvent(eventType), value(value) {}

  const T value;
};

// Graphical thread: an event handler (or filter) that may receive worker events calls this before
// it looks at the event. The worker made the event on its own thread and posted it; the toolkit's
// queue orders that before the delivery.
inline void receiveWorkerEvent(const QEvent* event) { azro::handover::acquire(event); }

using AZROstepEvent = AZROcryptEvent<int, AZROeventStep>;
using AZROconnectFailedEvent = AZROcryptEvent<int, AZROeventConnectFailed>;
using AZROdoneEvent = AZROcryptEvent<int, AZROeventDone>;
using AZROsensorStatusEvent = AZROcryptEvent<unsigned long, AZROeventSensorStatus>;
using AZROenrollFailedEvent = AZROcryptEvent<AZROtfmFailureCode, AZROeventEnrollFailed>;
using AZROenrolledEvent = AZROcryptEvent<unsigned int, AZROeventEnrolled>;
using AZROformatFailedEvent = AZROcryptEvent<QString, AZROeventFormatFailed>;
