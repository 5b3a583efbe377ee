// A byte port over blocks: bytes collect in an output buffer until flushed, and come from an
// input buffer that is refilled a block at a time. The subclass provides both buffers.
#pragma once

#include <cstdint>

#include "device/cFMComm.h"

class cFMBlockComm : public cFMComm {
 public:
  cFMBlockComm() = default;
  // Ends the program when a buffer pointer is still set: the subclass owns the buffers.
  ~cFMBlockComm() override;

  void ResetInput() override;
  void ResetOutput() override;
  bool GetChar(std::uint8_t* aBytePt) override;
  bool PutChar(std::uint8_t aByte) override;
  bool Flush() override;
  // Sends the whole output buffer.
  virtual bool WriteBlock() = 0;
  // Refills the input buffer from the port.
  virtual bool ReadBlock() = 0;

 protected:
  std::uint8_t* mInBufPt = nullptr;
  std::uint32_t mInBufSize = 0;
  std::uint32_t mInCount = 0;
  std::uint32_t mInNext = 0;
  std::uint8_t* mOutBufPt = nullptr;
  std::uint32_t mOutBufSize = 0;
  std::uint32_t mOutCount = 0;
};
