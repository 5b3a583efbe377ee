#include "emulator/core/crc8_maxim.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace azro::emulator {
namespace {

struct CrcCase {
  std::vector<std::uint8_t> data;
  std::uint8_t expected;
};

// Published check value of the algorithm, and entries 1 and 2 of the well-known 1-Wire CRC table.
TEST(Crc8MaximTest, KnownAnswers) {
  const std::string_view digits = "123456789";
  const std::vector<CrcCase> cases = {
      {{digits.begin(), digits.end()}, 0xA1},
      {{}, 0x00},
      {{0x01}, 0x5E},
      {{0x02}, 0xBC},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc8Maxim(c.data), c.expected);
}

}  // namespace
}  // namespace azro::emulator
