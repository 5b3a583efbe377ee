// A request to the fingerprint module, or its answer, as carried in one secure message.
#pragma once

#include <cstdint>

struct fmReq {
  std::uint16_t sCode;
  std::uint16_t sSize;
  std::uint8_t sData[384];
};

enum fmReqCode : std::uint16_t {
  kFMReqWriteLast = 0xAB,
  kFMReqWriteMore = 0x1AB,
  kFMReqPoll = 0xAD,
  kFMReqSessionState = 0xAF,
};

namespace azro::device {
// Answer codes of a poll: the module's block is complete / more of its data is pending.
constexpr std::uint16_t kModuleAnswerBlockComplete = 6;
constexpr std::uint16_t kModuleAnswerMorePending = 0x100;
// Answer codes while attaching.
constexpr bool ModuleAnswerNotReady(std::uint16_t aCode) { return aCode == 8 || aCode == 19; }
constexpr bool ModuleAnswerFailed(std::uint16_t aCode) { return aCode == 21 || aCode == 22; }
}  // namespace azro::device
