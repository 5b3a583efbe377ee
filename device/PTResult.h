// Results of the fingerprint command interface: 0 or a negative code.
#pragma once

#include <cstdint>

using PTResult = std::int32_t;

enum : PTResult {
  kPTOk = 0,
  kPTErrGeneral = -1001,
  kPTErrInvalidParameter = -1004,
  kPTErrStoreFullAlt = -1006,
  kPTErrNoMemory = -1007,
  kPTErrRequestTooLarge = -1008,
  kPTErrStoreRefused = -1009,
  kPTErrBadTemplateKind = -1036,
  kPTErrBadAnswer = -1037,
  kPTErrMemoryFull = -1038,
  // This is the same value as the port's "no byte available now" result, which LinkReceiveFrame
  // relies on to keep polling. Inside a frame it becomes kPTErrCommunication.
  kPTErrTimeout = -1041,
  kPTErrNotFound = -1043,
  kPTErrEnrollTimeout = -1050,
  kPTErrImagesDiffer = -1051,
  kPTErrCommunication = -1057,
};
