// The byte port through which the link transport talks to the fingerprint module.
#pragma once

#include <cstdint>

#include "cObject.h"

class cFMComm : public cObject {
 public:
  ~cFMComm() override = default;

  virtual void ResetInput() {}
  virtual void ResetOutput() {}
  virtual bool Open() { return true; }
  virtual bool Close() { return true; }
  virtual void SpareHookA() {}
  virtual void Purge(bool aInputBl, bool aOutputBl);
  virtual void SpareHookB() {}
  virtual bool SpareHookC(std::uintptr_t /*aWord*/) { return true; }
  // The next input byte; a null pointer skips it.
  virtual bool GetChar(std::uint8_t* aBytePt) = 0;
  virtual bool PutChar(std::uint8_t aByte) = 0;
  virtual bool Flush() { return true; }
};
