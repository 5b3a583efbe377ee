// Small helpers for calling the fingerprint commands: a GUI callback that records the module's status
// reports, PTDataBlocks made of bytes, and what a login does to application-data area 3.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "device/PTCommands.h"
#include "device/PTGuiCallback.h"

namespace azro::testing::fingerprint {

// Records the status codes the module reports and answers each with the decision of `goOn`.
struct StatusRecorder {
  std::vector<std::uint32_t> statuses;
  std::function<bool(std::uint32_t status)> goOn = [](std::uint32_t) { return true; };

  static std::int32_t Callback(void* context, std::uint32_t, std::uint8_t* answer, std::uint32_t status, std::uint8_t,
                               std::uint32_t, const PTDataBlock*) {
    auto* self = static_cast<StatusRecorder*>(context);
    self->statuses.push_back(status);
    *answer = self->goOn(status) ? 1 : 0;
    return 0;
  }
};

// A PTDataBlock of these bytes; keep the vector while the block is in use.
inline std::vector<std::uint32_t> DataBlockOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint32_t> words(1 + (bytes.size() + 3) / 4);
  words[0] = static_cast<std::uint32_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(words.data() + 1));
  return words;
}
inline const PTDataBlock* AsBlock(const std::vector<std::uint32_t>& words) {
  return reinterpret_cast<const PTDataBlock*>(words.data());
}

// What a login does to area 3: reads it, sets the word at 24-27 and writes the area back from the work buffer.
// Gives the area's length.
inline void StampLoginWordOnArea3(PTSession* session, std::uint16_t& length) {
  std::uint8_t* data = nullptr;
  ASSERT_EQ(PTReadAppData(session, 3, &length, &data), 0);
  ASSERT_GE(length, 28);
  data[24] = 0x03;
  data[25] = 0x00;
  data[26] = 0x01;
  data[27] = 0x00;
  ASSERT_EQ(PTWriteAppData(session, 3, length, data), 0);
}

}  // namespace azro::testing::fingerprint
