// The default drive host: record files in the registry directory and a Unix socket per drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/drive_host.h"
#include "platform/registry_directory_host.h"
#include "temp_directory.h"

namespace azro::platform {
namespace {

namespace fs = std::filesystem;

class RegistryDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mTemporary.Path().empty()); }
  void TearDown() override {
    if (mListener >= 0) ::close(mListener);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(mDirectory / name, std::ios::binary) << text;
  }

  static wire::RegistryRecord Record(const std::string& serial, const std::string& socketPath) {
    wire::RegistryRecord record;
    record.serviceClass = "com_Velmo_ScsiType00";
    record.socketPath = socketPath;
    record.usbSerial = serial;
    record.media = {"azro0"};
    return record;
  }

  // A listening Unix socket in the directory; connections wait in its backlog.
  std::string Listen(const std::string& name) {
    const std::string path = (mDirectory / name).string();
    mListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(mListener, 4), 0);
    return path;
  }

  testing::TempDirectory mTemporary;
  fs::path mDirectory{mTemporary.Path()};
  int mListener = -1;
};

TEST_F(RegistryDirectoryTest, ReadsValidRecordsInNameOrderAndSkipsEverythingElse) {
  WriteFile("b.drive", wire::FormatRecord(Record("SECOND", "/tmp/b")));
  WriteFile("a.drive", wire::FormatRecord(Record("FIRST", "/tmp/a")));
  WriteFile("c.drive.tmpX1b2c3", wire::FormatRecord(Record("BEING-WRITTEN", "/tmp/c")));
  WriteFile(".hidden.drive", wire::FormatRecord(Record("HIDDEN", "/tmp/d")));
  WriteFile("notes.txt", wire::FormatRecord(Record("OTHER-FILE", "/tmp/e")));
  WriteFile("garbage.drive", "this is not a record\n");
  WriteFile("truncated.drive", "service-class=com_Velmo_ScsiType00");
  fs::create_directory(mDirectory / "subdirectory.drive");

  auto records = RegistryDirectoryHost::ReadDirectory(mDirectory.string());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].usbSerial, "FIRST");
  EXPECT_EQ(records[1].usbSerial, "SECOND");
}

TEST_F(RegistryDirectoryTest, AMissingDirectoryOrAnUnsetVariableHasNoDrives) {
  EXPECT_TRUE(RegistryDirectoryHost::ReadDirectory((mDirectory / "missing").string()).empty());
  const char* saved = std::getenv("AZRO_DRIVE_REGISTRY");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::unsetenv("AZRO_DRIVE_REGISTRY");
  EXPECT_TRUE(RegistryDirectoryHost().PublishedDrives().empty());
  WriteFile("env.drive", wire::FormatRecord(Record("FROM-ENV", "/tmp/a")));
  ::setenv("AZRO_DRIVE_REGISTRY", mDirectory.c_str(), 1);
  auto records = RegistryDirectoryHost().PublishedDrives();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].usbSerial, "FROM-ENV");
  if (saved != nullptr) {
    ::setenv("AZRO_DRIVE_REGISTRY", savedValue.c_str(), 1);
  } else {
    ::unsetenv("AZRO_DRIVE_REGISTRY");
  }
}

TEST_F(RegistryDirectoryTest, ConnectsOnlyToASocket) {
  RegistryDirectoryHost directoryHost;
  WriteFile("plain-file", "x");
  EXPECT_EQ(directoryHost.Connect(Record("S", (mDirectory / "plain-file").string())), nullptr);
  EXPECT_EQ(directoryHost.Connect(Record("S", (mDirectory / "missing").string())), nullptr);
  EXPECT_EQ(directoryHost.Connect(Record("S", std::string(200, 'x'))), nullptr);
  EXPECT_EQ(directoryHost.Connect(Record("S", "")), nullptr);
  EXPECT_NE(directoryHost.Connect(Record("S", Listen("drive.sock"))), nullptr);
}

TEST(DriveHostTest, InstalledHostIsUsedUntilRemoved) {
  class EmptyHost final : public DriveHost {
   public:
    std::vector<wire::RegistryRecord> PublishedDrives() override { return {}; }
    std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord&) override { return nullptr; }
  } empty;
  DriveHost& original = CurrentDriveHost();
  InstallDriveHost(&empty);
  EXPECT_EQ(&CurrentDriveHost(), &empty);
  InstallDriveHost(nullptr);
  EXPECT_EQ(&CurrentDriveHost(), &original);
}

}  // namespace
}  // namespace azro::platform
