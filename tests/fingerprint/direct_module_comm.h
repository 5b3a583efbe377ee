// The library's link straight over the software drive's fingerprint module, without the secure
// channel: blocks go to the module as write chunks, answers come back by polls (100 ms each on the
// installed clock), as the drive's firmware would pass them on.
#pragma once

#include <cstdint>
#include <vector>

#include "device/PTLinkCallbacks.h"
#include "device/cFMBlockComm.h"
#include "emulator/module/fingerprint_module.h"

namespace azro::testing::fingerprint {

class DirectModuleComm final : public cFMBlockComm {
 public:
  explicit DirectModuleComm(azro::emulator::FingerprintModule& module);
  ~DirectModuleComm() override;

  bool WriteBlock() override;
  bool ReadBlock() override;
  PTLinkCallbacks* Table() { return &mTable; }

  std::uint32_t polls = 0;
  std::uint32_t chunks = 0;

 private:
  std::vector<std::uint8_t> Exchange(std::uint16_t code, const std::uint8_t* data, std::uint16_t size,
                                     std::uint16_t* answerCode);

  azro::emulator::FingerprintModule& mModule;
  PTLinkCallbacks mTable{};
  std::uint8_t mIn[4096];
  std::uint8_t mOut[4096];
};

}  // namespace azro::testing::fingerprint
