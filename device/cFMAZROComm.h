// The fingerprint-module channel of a drive: blocks go to the module as request chunks in secure
// messages, and the module's data comes back by polling.
#pragma once

#include <cstdint>

#include "device/cFMBlockComm.h"
#include "device/fmReq.h"

class cAZROCrypto;

class cFMAZROComm : public cFMBlockComm {
 public:
  cFMAZROComm();
  ~cFMAZROComm() override;

  bool WriteBlock() override;
  bool ReadBlock() override;

  // Binds the channel to the drive's secure channel and waits until the module is ready.
  bool Attach(cAZROCrypto* aCryptoPt);
  // Tells the module the host's session state (the code with bit 0 and bits 4-7 cleared).
  bool SetSessionState(std::uint8_t aState);

  bool SendRequest(const fmReq* aFMReqPt);
  bool ReceiveResponse(fmReq* aFMReqPt);

 private:
  // One poll: the request, then its answer; false when either failed.
  bool Poll(fmReq* aAnswerPt, std::uint32_t aPauseBeforeMs, std::uint32_t aPauseAfterSendMs);

  cAZROCrypto* mCryptoPt = nullptr;
  std::uint8_t mOutArea[4096];
  std::uint8_t mInArea[4096];
};
