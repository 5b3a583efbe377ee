// The command interface of the fingerprint module: one command out, its final answer back,
// with the module's status requests served on the way.
#pragma once

#include <cstdint>

#include "device/PTSession.h"

// Header: status in bits 0-15 (answers), command code in bits 16-27, class in bits 28-31.
constexpr std::uint32_t kPTHeaderSize = 4;
constexpr std::uint8_t kPTClassCommand = 0;
constexpr std::uint8_t kPTClassGuiRequest = 2;
constexpr std::uint8_t kPTClassGuiReply = 3;
// A command, header included, must stay below this.
constexpr std::uint32_t kPTCommandLimit = 2040;
// Offsets in a GUI callback request.
constexpr std::uint32_t kPTGuiFirstValue = 4;
constexpr std::uint32_t kPTGuiStatus = 8;
constexpr std::uint32_t kPTGuiLength = 12;
constexpr std::uint32_t kPTGuiByte = 16;
constexpr std::uint32_t kPTGuiData = 17;
// Parts of one multi-part answer before it counts as malformed.
constexpr std::uint32_t kPTMaxAnswerParts = 64;

// Stores the callback and its context; a null callback removes it.
PTResult PTSetGuiCallback(PTSession* aSessionPt, std::uint32_t aReserved1, std::uint32_t aReserved2,
                          PTGuiCallback aCallback, void* aContextPt);

// Sends the command whose parameters are in the work buffer from offset 4 and leaves its
// final answer there (header first). The value is the length the answer announced, the
// length what arrived.
PTResult PTTransact(PTSession* aSessionPt, std::uint16_t aCode, std::uint32_t aLength, std::uint32_t* aValuePt,
                    std::uint32_t* aLengthPt);

// Fetches the next part of a multi-part answer into the work buffer.
PTResult PTRequestNextPart(PTSession* aSessionPt, std::uint32_t* aPartLengthPt, std::uint8_t* aPartKindPt);

// Serves the GUI callback request of aRequestLength bytes in the work buffer and receives
// the module's next answer.
PTResult PTAnswerGuiCallback(PTSession* aSessionPt, std::uint32_t aRequestLength, std::uint32_t* aAnswerLengthPt,
                             std::uint32_t* aAnswerValuePt, std::uint8_t* aAnswerKindPt);
