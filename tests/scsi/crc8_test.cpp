// CRC-8/MAXIM known answers.
#include <gtest/gtest.h>

#include "scsi/Crc8.h"

namespace VelmoScsiLib {
namespace {

TEST(Crc8Test, KnownAnswers) {
  const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc8(digits, sizeof digits), 0xA1);  // the published check value
  EXPECT_EQ(Crc8(digits, 0), 0x00);
  const std::uint8_t one[] = {0x01};
  EXPECT_EQ(Crc8(one, 1), 0x5E);
  const std::uint8_t zeros[4] = {};
  EXPECT_EQ(Crc8(zeros, 4), 0x00);
  // The vendor-mode command 0xDE with byte 1 = 0x17 and the guard byte 0x17 ^ 0xC3, worked out bit by bit.
  const std::uint8_t vendorModeOn[] = {0xDE, 0x17, 0x12, 0xD4};
  EXPECT_EQ(Crc8(vendorModeOn, 4), 0x6F);
}

}  // namespace
}  // namespace VelmoScsiLib
