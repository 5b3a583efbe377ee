/*
 * Runs one enrolment on the worker thread as three module calls (enrol, identify, store) and turns
 * each failing result into a reason. The outcome is a variant: the new slot when the store
 * succeeded, else the reason; run posts the matching event.
 */
#include "app/enrollment_worker.h"

#include "device/PTCommands.h"

#include <memory>

namespace {

// What the enrolment is for: a fingerprint to keep.
constexpr std::uint8_t enrollPurpose = 3;

}  // namespace

AZROtfmFailureCode enrollFailure(PTResult result) {
  switch (result) {
    case kPTErrTimeout:
    // Both timeout results mean the swipes did not come in time; any other result counts as a
    // communication failure.
    case kPTErrEnrollTimeout: return AZROtfmTimedOut;
    case kPTErrImagesDiffer: return AZROtfmImagesDiffer;
    default: return AZROtfmCommFailure;
  }
}

AZROtfmFailureCode storeFailure(PTResult result) {
  switch (result) {
    case kPTErrMemoryFull:
    case kPTErrStoreFullAlt:
    // Each of these three store results is reported as a full memory; any other counts as a
    // communication failure.
    case kPTErrStoreRefused: return AZROtfmMemoryFull;
    default: return AZROtfmCommFailure;
  }
}

EnrollmentWorkerThread::EnrollmentWorkerThread(QObject* receiver, PTSession* tfmSession)
    : AZROtfmWorkerThread(receiver, tfmSession) {}

std::variant<unsigned, AZROtfmFailureCode> EnrollmentWorkerThread::enroll() {
  PTResult result = PTEnroll(tfmSession, enrollPurpose, 0, nullptr, nullptr, nullptr, enrollmentTimeoutMs);
  if (result != kPTOk) return enrollFailure(result);

  std::int32_t storedSlot = kPTNoSlot;
  // Looks for a stored finger matching the one just enrolled; not found is the result that lets
  // the store go ahead.
  result = PTIdentify(tfmSession, 0, 0, 0, 0, &storedSlot, 0, 0, nullptr, 0, 0);
  // Success with no slot found also goes on to the store.
  if (result == kPTOk && storedSlot != kPTNoSlot) return AZROtfmAlreadyEnrolled;
  if (result != kPTOk && result != kPTErrNotFound) return AZROtfmCommFailure;

  std::uint32_t newSlot = 0;
  result = PTStoreFinger(tfmSession, nullptr, &newSlot);
  if (result != kPTOk) return storeFailure(result);
  return newSlot;
}

void EnrollmentWorkerThread::run() {
  const auto outcome = enroll();
  if (const unsigned* slot = std::get_if<unsigned>(&outcome))
    post(std::make_unique<AZROenrolledEvent>(*slot));
  else
    post(std::make_unique<AZROenrollFailedEvent>(std::get<AZROtfmFailureCode>(outcome)));
}
