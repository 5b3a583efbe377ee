// The application's hook for the module's status reports during a long command.
#pragma once

#include <cstdint>

// A byte count in host order, immediately followed by that many bytes.
struct PTDataBlock {
  std::uint32_t length;
  std::uint8_t data[];
};

// Called with the context, the request's first value, the answer byte (preset to 1: go on;
// 0 stops the module), the status code, the request's extra byte, 0, and the request's data.
// A non-zero result sends "stop" whatever the answer byte says.
using PTGuiCallback = std::int32_t (*)(void* aContextPt, std::uint32_t aFirstValue, std::uint8_t* aAnswerPt,
                                       std::uint32_t aStatus, std::uint8_t aByte, std::uint32_t aZero,
                                       const PTDataBlock* aDataPt);
