// The SDK's user class. Nothing constructs it: the application keeps its users itself, in the
// records stored with each fingerprint.
#pragma once

#include <cstdint>
#include <string>

#include "cObject.h"

class cAZROUser : public cObject {
 public:
  cAZROUser() = default;
  ~cAZROUser() override;
  cAZROUser(const cAZROUser&) = delete;
  cAZROUser& operator=(const cAZROUser&) = delete;

  // Three leading bytes whose meaning the SDK does not give; kept at the values it sets.
  std::uint8_t mLead[3] = {0xFF, 0x00, 0xFF};
  std::string mName;
  std::uint8_t mFlag = 0;
  // Owned; null until filled.
  std::uint8_t* mArrayPt = nullptr;
};
