// The enrolment of one fingerprint on the session's worker thread: enrol (swipes, with the
// module's status reports relayed), check that the finger is not stored yet, store it.
#pragma once

#include "app/azro_events.h"
#include "app/tfm_worker.h"

#include "device/PTResult.h"

#include <variant>

// How long the module waits for the swipes of one enrolment.
constexpr std::uint32_t enrollmentTimeoutMs = 120000;

// Why an enrolment failed, from the enrolment's result (not 0).
AZROtfmFailureCode enrollFailure(PTResult result);
// Why the store failed, from its result (not 0).
AZROtfmFailureCode storeFailure(PTResult result);

class EnrollmentWorkerThread final : public AZROtfmWorkerThread {
  Q_OBJECT

 public:
  EnrollmentWorkerThread(QObject* receiver, PTSession* tfmSession);

 protected:
  // Posts AZROeventEnrolled with the new slot, or AZROeventEnrollFailed with the reason.
  void run() override;

 private:
  // The new slot, or the reason of the failure.
  std::variant<unsigned, AZROtfmFailureCode> enroll();
};
