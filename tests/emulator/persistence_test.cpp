// The drive keeps its memory in its state file and its data disk in its image file,
// across a replug and across a new drive object on the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "data_disk.h"
#include "drive_test_client.h"
#include "state_store.h"
#include "temp_directory.h"

namespace azro::emulator {
namespace {

using namespace testing;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps the last packet in the drive's state and unlocks on a packet starting with 0x1F.
class StoringFirmware final : public PacketFirmware {
 public:
  explicit StoringFirmware(DriveServices& services) : mServices(services) {}
  void PacketWritten(const Packet& packet) override {
    mServices.State().Set("test.packet", packet);
    if (packet[0] == 0x1F) mServices.Unlock();
  }
  Packet PacketToRead() override {
    Packet packet{};
    if (auto stored = mServices.State().Get("test.packet")) std::copy(stored->begin(), stored->end(), packet.begin());
    return packet;
  }
  void Reset() override {}

 private:
  DriveServices& mServices;
};

class PersistenceTest : public ::testing::Test {
 protected:
  DriveOptions Options() const {
    DriveOptions options;
    options.statePath = mDir.File("drive.state");
    options.dataImagePath = mDir.File("data.img");
    options.dataBlocks = 64;
    options.makeFirmware = [](DriveServices& services) { return std::make_unique<StoringFirmware>(services); };
    return options;
  }

  azro::testing::TempDirectory mDir;
};

std::vector<std::uint8_t> Pattern(std::uint8_t seed, std::size_t size = 512) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

TEST_F(PersistenceTest, SectorsSurviveReplugAndANewDrive) {
  std::vector<std::uint8_t> unlock(512, 0);
  unlock[0] = 0x1F;
  {
    EmulatedDrive drive(Options());
    auto connection = Open(drive);
    ASSERT_EQ(WriteSectors(*connection, 10, Pattern(1)).status, 0);
    ASSERT_EQ(WriteSectors(*connection, 2, unlock).status, 0);
    ASSERT_TRUE(drive.IsUnlocked());
    ASSERT_EQ(WriteSectors(*connection, 20, Pattern(2, 1024)).status, 0);

    drive.Replug();
    EXPECT_EQ(ReadSectors(*connection, 10, 1).data, Pattern(1));
    EXPECT_EQ(ReadSectors(*connection, 2, 1).data, unlock);
  }
  EXPECT_EQ(std::filesystem::file_size(mDir.File("data.img")), 64u * 512);

  EmulatedDrive drive(Options());
  EXPECT_FALSE(drive.IsUnlocked());
  auto connection = Open(drive);
  EXPECT_EQ(ReadSectors(*connection, 10, 1).data, Pattern(1));
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, unlock);
  ASSERT_EQ(WriteSectors(*connection, 2, unlock).status, 0);
  EXPECT_EQ(ReadSectors(*connection, 20, 2).data, Pattern(2, 1024));
}

TEST_F(PersistenceTest, ZeroedConfigurationSectorLeavesTheState) {
  EmulatedDrive drive(Options());
  auto connection = Open(drive);
  ASSERT_EQ(WriteSectors(*connection, 10, Pattern(1)).status, 0);
  EXPECT_NE(ReadFile(mDir.File("drive.state")).find("configdisk.sector.10 "), std::string::npos);
  ASSERT_EQ(WriteSectors(*connection, 10, std::vector<std::uint8_t>(512, 0)).status, 0);
  EXPECT_EQ(ReadFile(mDir.File("drive.state")).find("configdisk.sector.10 "), std::string::npos);
}

TEST_F(PersistenceTest, NewImageCarriesTheDataSignatureAndAnOldOneKeepsItsSize) {
  { EmulatedDrive drive(Options()); }
  const std::string image = ReadFile(mDir.File("data.img"));
  ASSERT_EQ(image.size(), 64u * 512);
  EXPECT_EQ(image.substr(512, 21), std::string("Velmo AzroDrive Disk") + '\0');
  EXPECT_EQ(image.substr(533, 512 - 21), std::string(512 - 21, '\0'));

  DriveOptions options = Options();
  options.dataBlocks = 100000;  // only used when the image is created
  auto disk = OpenDataDisk(options.dataImagePath, options.dataBlocks);
  EXPECT_EQ(disk->BlockCount(), 64u);
}

TEST_F(PersistenceTest, UnusableDataImagesAreRefused) {
  EXPECT_THROW(OpenDataDisk(mDir.File("tiny.img"), kMinimumDataBlocks - 1), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(mDir.File("tiny.img")));
  WriteFile(mDir.File("short.img"), std::string(33 * 512, '\0'));
  EXPECT_THROW(OpenDataDisk(mDir.File("short.img"), 64), std::runtime_error);
  EXPECT_THROW(OpenDataDisk(mDir.Path(), 64), std::runtime_error);
  EXPECT_THROW(OpenDataDisk(mDir.File("missing-dir/data.img"), 64), std::runtime_error);
}

TEST_F(PersistenceTest, StateFileFormat) {
  const std::string path = mDir.File("drive.state");
  StateStore store(path);
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing written until something changes
  const std::uint8_t bytes[] = {0x01, 0xAB, 0xFF};
  store.Set("secure.b", bytes);
  store.Set("secure.a", {});
  EXPECT_EQ(ReadFile(path), "azro-drive-state 1\nsecure.a \nsecure.b 01abff\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  store.Erase("secure.a");
  EXPECT_EQ(ReadFile(path), "azro-drive-state 1\nsecure.b 01abff\n");

  StateStore reread(path);
  EXPECT_EQ(reread.Get("secure.b"), (std::vector<std::uint8_t>{0x01, 0xAB, 0xFF}));
  EXPECT_FALSE(reread.Get("secure.a").has_value());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir.Path()), {}), 1);  // no temporary files left
}

TEST_F(PersistenceTest, MalformedKeysAreRefused) {
  StateStore store(mDir.File("drive.state"));
  const std::uint8_t byte[] = {1};
  for (std::string key : {std::string(), std::string("two words"), std::string("tab\tkey"), std::string(129, 'k')}) {
    EXPECT_THROW(store.Set(key, byte), std::invalid_argument) << key;
  }
  EXPECT_NO_THROW(store.Set(std::string(128, 'k'), byte));
}

TEST_F(PersistenceTest, DamagedStateFilesAreRefused) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"wrong header", "azro-drive-state 2\n"},
      {"no blank", "azro-drive-state 1\nkey\n"},
      {"odd hex", "azro-drive-state 1\nkey abc\n"},
      {"upper-case hex", "azro-drive-state 1\nkey AB\n"},
      {"not hex", "azro-drive-state 1\nkey zz\n"},
      {"repeated key", "azro-drive-state 1\nkey 01\nkey 02\n"},
      {"empty key", "azro-drive-state 1\n 01\n"},
      {"control character in key", "azro-drive-state 1\nk\x01y 01\n"},
  };
  for (const auto& [name, text] : cases) {
    WriteFile(mDir.File("bad.state"), text);
    EXPECT_THROW(StateStore{mDir.File("bad.state")}, std::runtime_error) << name;
  }
  WriteFile(mDir.File("good.state"), "azro-drive-state 1\nkey 0102\n");
  EXPECT_EQ(StateStore(mDir.File("good.state")).Get("key"), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(PersistenceTest, UnwritableStateLeavesTheStoreUnchanged) {
  StateStore store(mDir.File("no-such-dir/drive.state"));
  const std::uint8_t byte[] = {7};
  EXPECT_THROW(store.Set("key", byte), std::runtime_error);
  EXPECT_FALSE(store.Get("key").has_value());
}

}  // namespace
}  // namespace azro::emulator
