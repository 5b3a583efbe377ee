// A drive whose memory was damaged (cut, changed, lines lost) refuses to start, naming its state file, rather
// than start with a memory other than the one it wrote: factory keys, keys nobody can open, changed data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "drive_test_client.h"
#include "emulator/drive/emulated_drive.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "temp_directory.h"

namespace azro::emulator {
namespace {

using namespace testing;
using azro::testing::ReadFile;
using azro::testing::WriteFile;

class DamagedMemoryTest : public ::testing::Test {
 protected:
  DriveOptions Options() const {
    DriveOptions options;
    options.statePath = mDir.File("drive.state");
    options.dataBlocks = 64;  // kept in memory
    return options;
  }

  // An initialised drive's memory: its pass phrase set, the rest as it left the factory.
  std::string InitialisedMemory() {
    DriveOptions options = Options();
    options.prepareMemory = [](StateStore& state) {
      const std::string passPhrase = "an initialised drive";
      ASSERT_TRUE(PresetPassPhrase(
          state, std::span(reinterpret_cast<const std::uint8_t*>(passPhrase.data()), passPhrase.size())));
    };
    EmulatedDrive drive(options);
    return ReadFile(options.statePath);
  }

  // The refusal, or an empty text when the drive started.
  std::string StartWith(const std::string& memory) {
    WriteFile(mDir.File("drive.state"), memory);
    try {
      EmulatedDrive drive(Options());
      return {};
    } catch (const std::runtime_error& refusal) {
      return refusal.what();
    }
  }

  azro::testing::TempDirectory mDir;
};

TEST_F(DamagedMemoryTest, EveryCutFlipOrLostLineIsRefusedNamingTheFile) {
  const std::string memory = InitialisedMemory();
  ASSERT_EQ(StartWith(memory), "");
  std::vector<std::pair<std::string, std::string>> damaged;  // what was done, the damaged memory
  for (std::size_t at = 0; at < memory.size(); ++at) {
    damaged.emplace_back("cut at " + std::to_string(at), memory.substr(0, at));
    std::string flipped = memory;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    damaged.emplace_back("bit flipped at " + std::to_string(at), flipped);
  }
  for (std::size_t start = 0; start < memory.size(); start = memory.find('\n', start) + 1) {
    std::string dropped = memory;
    dropped.erase(start, memory.find('\n', start) + 1 - start);
    damaged.emplace_back("line dropped at " + std::to_string(start), dropped);
  }
  for (const auto& [what, text] : damaged) {
    EXPECT_THAT(StartWith(text), ::testing::StartsWith(mDir.File("drive.state") + ": damaged state file: ")) << what;
  }
}

TEST_F(DamagedMemoryTest, AMemoryNeverWrittenIsADriveFreshFromTheFactory) {
  EmulatedDrive drive(Options());
  auto connection = Open(drive);
  EXPECT_EQ(ReadSectors(*connection, 10, 1).data, std::vector<std::uint8_t>(512, 0));
  EXPECT_FALSE(std::ifstream(mDir.File("drive.state")).is_open());  // still never written
}

}  // namespace
}  // namespace azro::emulator
