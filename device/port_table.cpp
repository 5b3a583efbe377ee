/*
 * Implements each link-table callback on a cFMComm, turning its boolean results into PTResult
 * codes; Fill in the header wires these functions into a table.
 */
#include "device/port_table.h"

#include "device/PTResult.h"

namespace {

// True maps to kPTOk, false to the failure code the caller picks for that operation.
std::int32_t OkOr(bool aOkBl, std::int32_t aFailure) { return aOkBl ? kPTOk : aFailure; }

}  // namespace

// The transport's texts are for debugging the module only; nothing shows them.
std::int32_t azro::device::port_table::Trace(cFMComm&, const char*) { return kPTOk; }

std::int32_t azro::device::port_table::Open(cFMComm& aComm) { return OkOr(aComm.Open(), kPTErrCommunication); }

std::int32_t azro::device::port_table::Close(cFMComm& aComm) { return OkOr(aComm.Close(), kPTErrCommunication); }

// Any outcome of SpareHookA is not examined; this entry always reports success, as SpareB does.
std::int32_t azro::device::port_table::SpareA(cFMComm& aComm) {
  aComm.SpareHookA();
  return kPTOk;
}

std::int32_t azro::device::port_table::SpareB(cFMComm& aComm) {
  aComm.SpareHookB();
  return kPTOk;
}

std::int32_t azro::device::port_table::SpareC(cFMComm& aComm, std::uintptr_t aWord) {
  return OkOr(aComm.SpareHookC(aWord), kPTErrCommunication);
}

std::int32_t azro::device::port_table::Purge(cFMComm& aComm) {
  aComm.Purge(true, true);
  return kPTOk;
}

// A byte that does not arrive, or cannot be sent, is reported as a timeout rather than a
// communication error.
std::int32_t azro::device::port_table::GetChar(cFMComm& aComm, std::uint8_t* aBytePt) {
  return OkOr(aComm.GetChar(aBytePt), kPTErrTimeout);
}

std::int32_t azro::device::port_table::PutChar(cFMComm& aComm, std::uint8_t aByte) {
  return OkOr(aComm.PutChar(aByte), kPTErrTimeout);
}

std::int32_t azro::device::port_table::Flush(cFMComm& aComm) { return OkOr(aComm.Flush(), kPTErrCommunication); }

// This system never uses line signals.
std::int32_t azro::device::port_table::GetLine(cFMComm&, std::uint32_t*) { return kPTErrCommunication; }

std::int32_t azro::device::port_table::SetLine(cFMComm&, std::uint32_t) { return kPTErrCommunication; }
