// The fingerprint module's command set. Every output pointer points into the session's work
// buffer and stays valid only until the next command on that session.
#pragma once

#include <cstdint>

#include "device/PTCommand.h"

enum PTCommandCode : std::uint16_t {
  kPTCmdEnroll = 0x202,
  kPTCmdStoreFinger = 0x205,
  kPTCmdDeleteFinger = 0x206,
  kPTCmdIdentify = 0x20A,
  kPTCmdSetFingerData = 0x20B,
  kPTCmdFingerList = 0x20D,
  kPTCmdWriteAppData = 0x40B,
  kPTCmdReadAppData = 0x40C,
};

enum PTTemplateKind : std::uint8_t {
  kPTTemplateRecord = 3,
  kPTTemplateReference = 128,
};

struct PTTemplateRef {
  std::uint8_t kind;
  union {
    // kPTTemplateRecord: a record whose first u32 is its size in bytes, that u32 included.
    const std::uint8_t* record;
    // kPTTemplateReference: four bytes held inline.
    std::uint8_t reference[4];
  };
};

// Identification answers this slot when no stored fingerprint matched.
constexpr std::int32_t kPTNoSlot = -1;

PTResult PTWriteAppData(PTSession* aSessionPt, std::uint16_t aArea, std::uint16_t aLength, const std::uint8_t* aDataPt);
PTResult PTReadAppData(PTSession* aSessionPt, std::uint16_t aArea, std::uint16_t* aLengthPt, std::uint8_t** aDataPtPt);
PTResult PTEnroll(PTSession* aSessionPt, std::uint8_t aPurpose, std::uint32_t aReserved, std::uint8_t** aTemplatePtPt,
                  std::uint32_t* aSlotPt, const PTDataBlock* aInputPt, std::uint32_t aTimeoutMs);
PTResult PTIdentify(PTSession* aSessionPt, std::uint32_t aReserved1, std::uint32_t aReserved2, std::uint32_t aReserved3,
                    std::uint32_t aReserved4, std::int32_t* aSlotPt, std::uint32_t aReserved5, std::uint32_t aReserved6,
                    std::uint8_t** aMatchDataPtPt, std::uint32_t aTimeoutMs, std::uint32_t aExtraFlag);
PTResult PTStoreFinger(PTSession* aSessionPt, const PTTemplateRef* aTemplatePt, std::uint32_t* aSlotPt);
PTResult PTDeleteFinger(PTSession* aSessionPt, std::uint32_t aSlot);
PTResult PTSetFingerData(PTSession* aSessionPt, std::uint32_t aSlot, const PTDataBlock* aDataPt);
// The list: u32 count, then the entries packed back to back.
PTResult PTFingerList(PTSession* aSessionPt, std::uint8_t** aListPtPt);

// One entry of a finger list as PTFingerList returned it (checked to lie within the answer).
struct PTFingerListEntry {
  std::uint32_t slot;
  std::uint32_t length;
  const std::uint8_t* data;
};

namespace azro::device {
std::uint32_t FingerListCount(const std::uint8_t* aListPt);
// Reads the entry at aEntryPt (the first one is at list + 4) and gives where the next starts.
const std::uint8_t* ReadFingerListEntry(const std::uint8_t* aEntryPt, PTFingerListEntry* aEntryOutPt);
}  // namespace azro::device
