// The host's link transport and fingerprint commands reading what a module sends: link frames (start byte,
// stuffing, CRC), multi-part answers, the finger list and an application-data area, all from the input.
#include <cstddef>
#include <cstdint>

#include "device/PTCommands.h"
#include "device/PTLinkCallbacks.h"
#include "device/PTSession.h"
#include "platform/clock.h"

namespace {

// Time passes only as the transport looks at it or sleeps, so a silent module costs no real time.
class InstantClock final : public azro::platform::Clock {
 public:
  std::uint32_t Milliseconds() override { return ++mNow; }
  void Sleep(std::uint32_t milliseconds) override { mNow += milliseconds; }

 private:
  std::uint32_t mNow = 0;
};

// A port whose module says the input, byte by byte, and ignores what the host sends.
struct InputPort {
  PTLinkCallbacks table{};
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
};

InputPort& Of(PTLinkCallbacks* table) { return *static_cast<InputPort*>(table->owner); }

std::int32_t Nothing(PTLinkCallbacks*) { return 0; }
std::int32_t Trace(PTLinkCallbacks*, const char*) { return 0; }
std::int32_t Word(PTLinkCallbacks*, std::uintptr_t) { return 0; }
std::int32_t Put(PTLinkCallbacks*, std::uint8_t) { return 0; }
std::int32_t GetLine(PTLinkCallbacks*, std::uint32_t* state) {
  *state = 0;
  return 0;
}
std::int32_t SetLine(PTLinkCallbacks*, std::uint32_t) { return 0; }
std::int32_t Get(PTLinkCallbacks* table, std::uint8_t* byte) {
  InputPort& port = Of(table);
  if (port.next == port.end) return -1041;  // nothing available now
  *byte = *port.next++;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InstantClock clock;
  azro::platform::InstallClock(&clock);
  InputPort port;
  port.table = {Trace, Nothing, Nothing, Nothing, Nothing, Word, Nothing, Get, Put, Nothing, GetLine, SetLine, &port};
  port.next = data;
  port.end = data + size;
  PTSession* session = nullptr;
  if (PTOpen(nullptr, &port.table, &session) != 0) return 0;
  std::uint8_t* list = nullptr;
  if (PTFingerList(session, &list) == 0) {
    const std::uint8_t* entry = list + 4;
    for (std::uint32_t i = 0; i < azro::device::FingerListCount(list); ++i) {
      PTFingerListEntry read{};
      entry = azro::device::ReadFingerListEntry(entry, &read);
    }
  }
  std::uint16_t length = 0;
  std::uint8_t* area = nullptr;
  PTReadAppData(session, 3, &length, &area);
  PTClose(session);
  return 0;
}
