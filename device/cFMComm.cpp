/*
 * Purge clears either side through the overridable reset hooks.
 */
#include "device/cFMComm.h"

void cFMComm::Purge(bool aInputBl, bool aOutputBl) {
  if (aInputBl) ResetInput();
  if (aOutputBl) ResetOutput();
}
