// The drive keeps its memory in its state file and its data disk in its image file,
// across a replug and across a new drive object on the same files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "emulator/core/data_disk.h"
#include "drive_test_client.h"
#include "emulator/core/state_store.h"
#include "temp_directory.h"

namespace azro::emulator {
namespace {

using namespace testing;
using azro::testing::ReadFile;
using azro::testing::WriteFile;

// The text followed by the end line that seals it: "end " and the SHA-256 of the text in hexadecimal.
std::string Sealed(const std::string& text) {
  // Hashes only the text, not the "end " prefix, and writes each digest byte as two lowercase hex
  // digits, high half first, so a byte 0xAB becomes "ab"; the result has the form that
  // StateFileFormat expects.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string sealed = text + "end ";
  for (unsigned char byte : digest) {
    sealed += "0123456789abcdef"[byte >> 4];
    sealed += "0123456789abcdef"[byte & 0x0F];
  }
  return sealed + "\n";
}

// Drops the last count characters, so count must be at most the text's size; the damaged-file
// cases use a count of 1 to remove the final line feed after the checksum.
std::string Cut(const std::string& text, std::size_t count) { return text.substr(0, text.size() - count); }

// Keeps the last packet in the drive's state and unlocks on a packet starting with 0x1F.
class StoringFirmware final : public PacketFirmware {
 public:
  // The key is declared before any Set because the store refuses keys that were never declared, as
  // MalformedAndUndeclaredKeysAreRefused shows.
  explicit StoringFirmware(DriveServices& services) : mServices(services) { mServices.State().Allow("test.packet"); }
  void PacketWritten(const Packet& packet) override {
    // The whole 512-byte packet goes into the drive's state, which is why a packet written before
    // a replug or before a new drive object can still be read back.
    mServices.State().Set("test.packet", packet);
    if (packet[0] == 0x1F) mServices.Unlock();
  }
  Packet PacketToRead() override {
    // Starts from all zeros, so a drive that never stored a packet reads sector 2 as zeros; a
    // stored value is copied over the start of it.
    Packet packet{};
    if (auto stored = mServices.State().Get("test.packet")) std::copy(stored->begin(), stored->end(), packet.begin());
    return packet;
  }
  void Reset() override {}

 private:
  DriveServices& mServices;
};

// Each test gets its own temporary directory, so state and image files never carry over from one
// test to the next.
class PersistenceTest : public ::testing::Test {
 protected:
  DriveOptions Options() const {
    DriveOptions options;
    options.statePath = mDir.File("drive.state");
    options.dataImagePath = mDir.File("data.img");
    // 64 blocks of 512 bytes give a 32768-byte image, the size checked after the drive is gone and
    // when a new image is read.
    options.dataBlocks = 64;
    // The factory is called with the services of the drive being built, so each drive object gets
    // a firmware bound to its own state store.
    options.makeFirmware = [](DriveServices& services) { return std::make_unique<StoringFirmware>(services); };
    return options;
  }

  azro::testing::TempDirectory mDir;
};

// Byte i is seed + 13·i modulo 256. With seed 1 that gives 1, 14, 27, … and byte 20 is 261 mod 256
// = 5, so sectors written with different seeds can be told apart.
std::vector<std::uint8_t> Pattern(std::uint8_t seed, std::size_t size = 512) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

// Sector 10 and the unlock packet land on the configuration disk, and the 1024 bytes at sector 20
// land on the data disk. After the replug the first two are read from the configuration disk and
// the stored packet. A new drive object on the same files must show all three again, once it has
// been unlocked a second time.
TEST_F(PersistenceTest, SectorsSurviveReplugAndANewDrive) {
  std::vector<std::uint8_t> unlock(512, 0);
  unlock[0] = 0x1F;
  {
    EmulatedDrive drive(Options());
    auto connection = Open(drive);
    ASSERT_EQ(WriteSectors(*connection, 10, Pattern(1)).status, 0);
    // The firmware sees 0x1F in the first byte and unlocks, so the next write goes to the data
    // disk.
    ASSERT_EQ(WriteSectors(*connection, 2, unlock).status, 0);
    ASSERT_TRUE(drive.IsUnlocked());
    // Two sectors, 20 and 21, which are read back as one two-sector read at the end of the test.
    ASSERT_EQ(WriteSectors(*connection, 20, Pattern(2, 1024)).status, 0);

    // The replug locks the drive again, so the following reads go back to the configuration disk
    // and the firmware's stored packet.
    drive.Replug();
    EXPECT_EQ(ReadSectors(*connection, 10, 1).data, Pattern(1));
    EXPECT_EQ(ReadSectors(*connection, 2, 1).data, unlock);
  }
  // The image keeps its 64 blocks after the drive object is destroyed, even though only two
  // sectors were written to it.
  EXPECT_EQ(std::filesystem::file_size(mDir.File("data.img")), 64u * 512);

  EmulatedDrive drive(Options());
  // Only memory and sectors persist; the unlock itself does not, so a fresh drive starts on the
  // configuration disk.
  EXPECT_FALSE(drive.IsUnlocked());
  auto connection = Open(drive);
  EXPECT_EQ(ReadSectors(*connection, 10, 1).data, Pattern(1));
  EXPECT_EQ(ReadSectors(*connection, 2, 1).data, unlock);
  // Unlocks again so that sectors 20 and 21 are read from the data disk.
  ASSERT_EQ(WriteSectors(*connection, 2, unlock).status, 0);
  EXPECT_EQ(ReadSectors(*connection, 20, 2).data, Pattern(2, 1024));
}

// A configuration sector with content gets its own key in the state file. Writing all zeros to it
// removes the key, so zeroed sectors are kept by their absence. The trailing blank in the search
// keeps "configdisk.sector.10" from matching keys such as sector 100.
TEST_F(PersistenceTest, ZeroedConfigurationSectorLeavesTheState) {
  EmulatedDrive drive(Options());
  auto connection = Open(drive);
  ASSERT_EQ(WriteSectors(*connection, 10, Pattern(1)).status, 0);
  EXPECT_NE(ReadFile(mDir.File("drive.state")).find("configdisk.sector.10 "), std::string::npos);
  ASSERT_EQ(WriteSectors(*connection, 10, std::vector<std::uint8_t>(512, 0)).status, 0);
  EXPECT_EQ(ReadFile(mDir.File("drive.state")).find("configdisk.sector.10 "), std::string::npos);
}

// Constructing and destroying a drive is enough to create the image. Sector 1 (bytes 512 to 1023)
// holds the signature and its terminating zero byte, and the remaining 512 − 21 = 491 bytes from
// offset 533 are zero. Reopening takes the block count from the existing file, not from
// dataBlocks.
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
  // A block count below the minimum is refused as a bad argument before any file is created.
  EXPECT_THROW(OpenDataDisk(mDir.File("tiny.img"), kMinimumDataBlocks - 1), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(mDir.File("tiny.img")));
  // An existing 33-block image, a directory and a path inside a missing directory all fail when
  // the disk is opened, as runtime errors.
  WriteFile(mDir.File("short.img"), std::string(33 * 512, '\0'));
  EXPECT_THROW(OpenDataDisk(mDir.File("short.img"), 64), std::runtime_error);
  EXPECT_THROW(OpenDataDisk(mDir.Path(), 64), std::runtime_error);
  EXPECT_THROW(OpenDataDisk(mDir.File("missing-dir/data.img"), 64), std::runtime_error);
}

// The file has a header line, then one "key hex" line per key in key order, then the sealing end
// line. secure.a is listed first although it was set second, and its empty value leaves the key
// followed by a single blank.
TEST_F(PersistenceTest, StateFileFormat) {
  const std::string path = mDir.File("drive.state");
  StateStore store(path);
  store.Allow("secure.a");
  store.Allow("secure.b");
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing written until something changes
  const std::uint8_t bytes[] = {0x01, 0xAB, 0xFF};
  store.Set("secure.b", bytes);
  store.Set("secure.a", {});
  // The end line's checksum is the SHA-256 of the lines above it, worked out with sha256sum.
  EXPECT_EQ(ReadFile(path),
            "azro-drive-state 2\nsecure.a \nsecure.b 01abff\n"
            "end d4bf94e76e8378f5f5023424d6cc26aa64a2bda2f7100a133fdc29264a802c1a\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the owner may read and write the state file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Erasing rewrites the whole file, and the checksum changes with its content.
  store.Erase("secure.a");
  EXPECT_EQ(ReadFile(path),
            "azro-drive-state 2\nsecure.b 01abff\n"
            "end 15168fc288e157265a89f62f08bf5f02c49ff69e70925c25a1aaf049219256a3\n");

  StateStore reread(path);
  EXPECT_EQ(reread.Get("secure.b"), (std::vector<std::uint8_t>{0x01, 0xAB, 0xFF}));
  EXPECT_FALSE(reread.Get("secure.a").has_value());
  // The directory holds only drive.state, so every rewrite leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir.Path()), {}), 1);  // no temporary files left
}

// A name counts as a leftover only when it is the state file's name, then ".tmp", then exactly six
// characters from A–Z, a–z and 0–9. Anything else is kept, even when the name is only slightly
// different.
TEST_F(PersistenceTest, AStartingDriveRemovesTheTemporaryFilesOfItsCutWritesAndNothingElse) {
  // What a write cut short leaves: "<state>.tmp" and six letters or digits, as mkstemp names it.
  const std::vector<std::string> leftovers = {"drive.state.tmpAbC123", "drive.state.tmp000000",
                                              "drive.state.tmpzZzZzZ"};
  // Names one character short or long, outside mkstemp's alphabet, or of another file.
  const std::vector<std::string> others = {"drive.state.tmpAbC12",  "drive.state.tmpAbC1234", "drive.state.tmp-bC123",
                                           "drive.state.tmpAb 123", "drive.statx.tmpAbC123",  "other.state.tmpAbC123",
                                           "drive.state.bakAbC123", "data.img.tmpAbC123"};
  for (const auto& name : leftovers) WriteFile(mDir.File(name), "cut");
  for (const auto& name : others) WriteFile(mDir.File(name), "kept");
  // Only regular files in the state file's own folder are its temporary files.
  std::filesystem::create_directory(mDir.File("drive.state.tmpFolder"));
  // "tmpLink12" has six letters or digits after ".tmp", and so does "tmpFolder". These two are
  // kept only because one is a symlink and the other a directory. Their link target is one of the
  // files that must stay.
  std::filesystem::create_symlink(mDir.File("data.img.tmpAbC123"), mDir.File("drive.state.tmpLink12"));
  std::filesystem::create_directory(mDir.File("inner"));
  // This name matches the pattern, but it sits in a subfolder, so a starting drive must leave it
  // alone.
  WriteFile(mDir.File("inner/drive.state.tmpAbC123"), "kept");

  { EmulatedDrive drive(Options()); }

  for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(mDir.File(name))) << name;
  for (const auto& name : others) EXPECT_EQ(ReadFile(mDir.File(name)), "kept") << name;
  EXPECT_TRUE(std::filesystem::is_directory(mDir.File("drive.state.tmpFolder")));
  EXPECT_TRUE(std::filesystem::is_symlink(mDir.File("drive.state.tmpLink12")));
  EXPECT_EQ(ReadFile(mDir.File("inner/drive.state.tmpAbC123")), "kept");
}

// A key must be non-empty, contain no blank or tab, be at most 128 characters long and have been
// declared. A family key is its prefix followed by a decimal index below the limit, written
// without a sign, a leading zero or trailing characters. A required key cannot be erased.
TEST_F(PersistenceTest, MalformedAndUndeclaredKeysAreRefused) {
  StateStore store(mDir.File("drive.state"));
  const std::uint8_t byte[] = {1};
  for (std::string key : {std::string(), std::string("two words"), std::string("tab\tkey"), std::string(129, 'k')}) {
    store.Allow(key);
    EXPECT_THROW(store.Set(key, byte), std::invalid_argument) << key;
  }
  store.Allow(std::string(128, 'k'));
  EXPECT_NO_THROW(store.Set(std::string(128, 'k'), byte));
  EXPECT_THROW(store.Set("never.declared", byte), std::invalid_argument);
  store.AllowFamily("area.", 16);
  // With a limit of 16 the valid indexes are 0 to 15, so "area.16" is refused. "area.01" is
  // refused for its leading zero and "area." for having no index.
  for (const char* key : {"area.", "area.16", "area.01", "area.-1", "area.1x"}) {
    EXPECT_THROW(store.Set(key, byte), std::invalid_argument) << key;
  }
  EXPECT_NO_THROW(store.Set("area.15", byte));
  store.Require("needed", byte);
  EXPECT_THROW(store.Erase("needed"), std::invalid_argument);
}

// Every refusal is a runtime error whose message names the file and the kind of damage.
TEST_F(PersistenceTest, DamagedStateFilesAreRefusedWithTheirNameAndTheDamage) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"empty file", "", "empty"},
      {"format 1, which has no checksum", "azro-drive-state 1\nkey 0102\n", "format 1"},
      {"another header", Sealed("azro-drive-state 3\n"), "not a drive state file"},
      {"no line feed at the end", Cut(Sealed("azro-drive-state 2\nkey 01\n"), 1), "cut short"},
      {"no end line", "azro-drive-state 2\nkey 01\n", "cut short"},
      {"checksum of other content", Sealed("azro-drive-state 2\nkey 01\n").replace(23, 1, "2"), "checksum"},
      {"no blank", Sealed("azro-drive-state 2\nkey\n"), "line 2"},
      {"odd hex", Sealed("azro-drive-state 2\nkey abc\n"), "line 2"},
      {"upper-case hex", Sealed("azro-drive-state 2\nkey AB\n"), "line 2"},
      {"not hex", Sealed("azro-drive-state 2\nkey zz\n"), "line 2"},
      {"repeated key", Sealed("azro-drive-state 2\nkey 01\nkey 02\n"), "appears twice"},
      {"keys out of order", Sealed("azro-drive-state 2\nkey 01\nfirst 02\n"), "line 3: the key first is out of order"},
      {"empty key", Sealed("azro-drive-state 2\n 01\n"), "line 2"},
      {"control character in key", Sealed("azro-drive-state 2\nk\x01y 01\n"), "line 2"},
  };
  const std::string path = mDir.File("bad.state");
  // Each case overwrites the same file, so no damage carries over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.text);
    try {
      StateStore store(path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& refusal) {
      EXPECT_THAT(refusal.what(), ::testing::HasSubstr(path));
      EXPECT_THAT(refusal.what(), ::testing::HasSubstr(c.says));
    }
  }
  // Shows that a correctly sealed file with lowercase hex loads, so the refusals above come from
  // the damage alone.
  WriteFile(mDir.File("good.state"), Sealed("azro-drive-state 2\nkey 0102\n"));
  EXPECT_EQ(StateStore(mDir.File("good.state")).Get("key"), (std::vector<std::uint8_t>{1, 2}));
}

// Loading does not check keys. The declarations are made after construction, and CheckKeys then
// compares the loaded keys with them: family.3 is inside a limit of 4, family.4 is not.
TEST_F(PersistenceTest, KeysNobodyDeclaredOrRequiredKeysMissingAreRefused) {
  const std::uint8_t factory[] = {7};
  struct Case {
    const char* name;
    std::string text;
    const char* says;  // nullptr: accepted
  };
  const Case cases[] = {
      {"every key declared", Sealed("azro-drive-state 2\nfamily.3 01\nneeded 02\noptional 03\n"), nullptr},
      {"optional keys absent", Sealed("azro-drive-state 2\nneeded 02\n"), nullptr},
      {"unknown key", Sealed("azro-drive-state 2\nneeded 02\nstranger 01\n"), "unknown key stranger"},
      {"outside the family", Sealed("azro-drive-state 2\nfamily.4 01\nneeded 02\n"), "unknown key family.4"},
      {"required key missing", Sealed("azro-drive-state 2\noptional 03\n"), "needed is missing"},
  };
  const std::string path = mDir.File("drive.state");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.text);
    StateStore store(path);
    store.Require("needed", factory);
    store.Allow("optional");
    store.AllowFamily("family.", 4);
    if (c.says == nullptr) {
      EXPECT_NO_THROW(store.CheckKeys());
      // A required key found in the file keeps its stored value; the factory value is used only
      // when the key is absent.
      EXPECT_EQ(store.Get("needed"), std::vector<std::uint8_t>{2});  // as written, not the factory value
      continue;
    }
    try {
      store.CheckKeys();
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& refusal) {
      EXPECT_THAT(refusal.what(), ::testing::HasSubstr(path));
      EXPECT_THAT(refusal.what(), ::testing::HasSubstr(c.says));
    }
  }
}

// With no file, a required key reads as its factory value and nothing is written until the first
// change. That change writes every key, including the required one, so a later store with a
// different factory value still reads 7.
TEST_F(PersistenceTest, AMemoryNeverWrittenHoldsTheFactoryValuesAndWritesThemAll) {
  const std::string path = mDir.File("drive.state");
  const std::uint8_t factory[] = {7};
  const std::uint8_t other[] = {9};
  {
    StateStore store(path);
    store.Require("needed", factory);
    store.Allow("optional");
    EXPECT_NO_THROW(store.CheckKeys());
    EXPECT_EQ(store.Get("needed"), std::vector<std::uint8_t>{7});
    EXPECT_FALSE(std::filesystem::exists(path));
    store.Set("optional", other);
  }
  StateStore reread(path);
  reread.Require("needed", other);
  reread.Allow("optional");
  EXPECT_NO_THROW(reread.CheckKeys());
  EXPECT_EQ(reread.Get("needed"), std::vector<std::uint8_t>{7});  // written with the first change
}

// When the file cannot be written, Set throws and the value is not kept in memory either, so
// memory never gets ahead of the file.
TEST_F(PersistenceTest, UnwritableStateLeavesTheStoreUnchanged) {
  StateStore store(mDir.File("no-such-dir/drive.state"));
  store.Allow("key");
  const std::uint8_t byte[] = {7};
  EXPECT_THROW(store.Set("key", byte), std::runtime_error);
  EXPECT_FALSE(store.Get("key").has_value());
}

}  // namespace
}  // namespace azro::emulator
