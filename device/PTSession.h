// One connection to the fingerprint module: the port table, the link state of the
// transport, the GUI callback and the buffers in which commands and answers are built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/PTGuiCallback.h"
#include "device/PTLinkCallbacks.h"
#include "device/PTResult.h"

constexpr std::size_t kPTBufferSize = 2048;

// Reserved for the module's query frames and for line-signal handshakes; this system
// never sets them, so the transport answers queries itself.
using PTQueryHook = std::int32_t (*)(void* aContextPt, const std::uint8_t* aQueryPt, std::uint8_t* aAnswerPt);
using PTPollHook = std::int32_t (*)(void* aContextPt);

struct PTSession {
  PTLinkCallbacks* callbacks;
  std::uint32_t isOpen;
  std::uint8_t* workBuffer;
  std::uint8_t* resendBuffer;
  std::uint32_t resendLength;
  PTGuiCallback guiCallback;
  void* guiContext;
  PTQueryHook queryHook;
  void* queryContext;
  PTPollHook pollHook;
  void* pollContext;
  std::uint32_t lineWaitTime;
  std::uint32_t lineWaitCount;
  std::uint32_t lineWaitResult;
  std::uint8_t lastKind;
  std::uint8_t sequence;
  // Aligned so that the 32-bit fields of commands and answers can be read in place.
  alignas(8) std::uint8_t workArea[kPTBufferSize];
  alignas(8) std::uint8_t resendArea[kPTBufferSize];
};

// Makes a zero-filled, open session over the table; sends nothing.
PTResult PTOpen(void* aReservedPt, PTLinkCallbacks* aCallbacksPt, PTSession** aSessionPtPt);
// Frees the session; sends nothing.
PTResult PTClose(PTSession* aSessionPt);
