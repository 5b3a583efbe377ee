// Several connections served at once, as the daemon does, on one drive.
#include <gtest/gtest.h>

#include <thread>

#include "drive_test_client.h"

namespace azro::emulator {
namespace {

using namespace testing;

TEST(ConcurrencyTest, ConnectionsOnSeveralThreadsKeepTheirSectors) {
  EmulatedDrive drive({});
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        auto connection = Open(drive);  // a connection per command, as the host does
        std::vector<std::uint8_t> sector(512, static_cast<std::uint8_t>(t * kRounds + round));
        const auto lba = static_cast<std::uint32_t>(100 + t);
        if (WriteSectors(*connection, lba, sector).status != 0 || ReadSectors(*connection, lba, 1).data != sector) {
          ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace azro::emulator
