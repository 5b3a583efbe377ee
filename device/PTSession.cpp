/*
 * Creates and frees sessions without touching the port.
 */
#include "device/PTSession.h"

#include "device/PTMemory.h"

PTResult PTOpen(void* /*aReservedPt*/, PTLinkCallbacks* aCallbacksPt, PTSession** aSessionPtPt) {
  if (aSessionPtPt == nullptr) return kPTErrInvalidParameter;
  void* lBlockPt = PTMemAlloc(sizeof(PTSession));
  if (lBlockPt == nullptr) return kPTErrNoMemory;
  // Zero-filling starts the sequence at 0 and leaves the GUI callback unset. The table is stored
  // as given, even null, which LinkTransaction later refuses.
  PTMemSet(lBlockPt, 0, sizeof(PTSession));
  PTSession* lSessionPt = static_cast<PTSession*>(lBlockPt);
  lSessionPt->callbacks = aCallbacksPt;
  lSessionPt->workBuffer = lSessionPt->workArea;
  lSessionPt->resendBuffer = lSessionPt->resendArea;
  lSessionPt->isOpen = 1;
  *aSessionPtPt = lSessionPt;
  return kPTOk;
}

PTResult PTClose(PTSession* aSessionPt) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  // Only the memory is freed; the port is not closed.
  PTMemFree(aSessionPt);
  return kPTOk;
}
