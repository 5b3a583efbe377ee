// What the standard commands make of the drive's answers.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "scanned_drive.h"
#include "scsi/ScsiGeneric.h"

namespace azro::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class GenericCommandsTest : public LibraryTest {
 protected:
  // Generic() builds one ScsiGeneric on the first drive found, on its first call only, so a test
  // must add its drive to host before calling it; later calls reuse that object even if more
  // drives are added afterwards.
  VelmoScsiLib::ScsiGeneric& Generic() {
    if (!mGeneric) mGeneric = std::make_unique<VelmoScsiLib::ScsiGeneric>(FirstDrive());
    return *mGeneric;
  }

  // A drive that answers READ CAPACITY with the given 8 bytes, or fails the call when there are none.
  void ScriptCapacityAnswer(Bytes answer) {
    // The lambda keeps its own copy of answer, so the script outlives this call. Calls other than
    // Command get an empty frame, an empty answer fails the Command call with kReturnError, and
    // any other answer is returned through CommandAnswer.
    host.AddScriptedDrive(ScriptedRecord(), [answer](const wire::CallFrame& call) {
      if (call.selector != wire::Selector::Command) return wire::AnswerFrame{};
      if (answer.empty()) return wire::AnswerFrame{wire::kReturnError, {}};
      return CommandAnswer(0, answer);
    });
  }

 private:
  std::unique_ptr<VelmoScsiLib::ScsiGeneric> mGeneric;
};

TEST_F(GenericCommandsTest, InquiryOfTheSoftwareDrive) {
  host.AddDrive();
  VelmoScsiLib::InquiryData data;
  // Filling with 0xEE gives the check at index 254 its meaning: a zero there can only come from
  // Inquiry clearing the buffer, since the drive's answer does not reach that far.
  data.fill(0xEE);
  ASSERT_TRUE(Generic().Inquiry(data));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[8]), 8), "Velmo   ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[16]), 16), "AZRO crypt drive");
  EXPECT_EQ(data[254], 0);  // cleared before: the drive answered fewer bytes
}

TEST_F(GenericCommandsTest, TestUnitReadyReportsReadinessOnlyWhenTheCommandCameBack) {
  auto& drive = host.AddDrive();
  bool ready = false;
  ASSERT_TRUE(Generic().TestUnitReady(ready));
  EXPECT_TRUE(ready);

  // With notReady the command still comes back, so the call succeeds and only the readiness flag
  // turns false.
  drive.Faults().notReady = true;
  ASSERT_TRUE(Generic().TestUnitReady(ready));
  EXPECT_FALSE(ready);

  drive.Faults().notReady = false;
  drive.Faults().refuseHandshake = true;
  // ready is preset to true so that the check below shows a failed call leaves its output
  // untouched.
  ready = true;
  EXPECT_FALSE(Generic().TestUnitReady(ready));
  EXPECT_TRUE(ready);  // left as it was
}

TEST_F(GenericCommandsTest, ReadCapacityOfTheSoftwareDrivesConfigurationDisk) {
  host.AddDrive();
  std::uint32_t blocks = 0, blockSize = 0;
  ASSERT_TRUE(Generic().ReadCapacity(blocks, blockSize));
  EXPECT_EQ(blocks, 2048u);
  EXPECT_EQ(blockSize, 512u);
}

TEST_F(GenericCommandsTest, ReadCapacityDecodesBigEndianLastBlockAndLength) {
  ScriptCapacityAnswer({0x00, 0x0F, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00});  // last LBA 1048575, 512 bytes
  std::uint32_t blocks = 0, blockSize = 0;
  ASSERT_TRUE(Generic().ReadCapacity(blocks, blockSize));
  // The first four bytes, 0x000FFFFF, are 1048575, and the block count is that last address plus
  // one; the last four, 0x00000200, are 512.
  EXPECT_EQ(blocks, 1048576u);
  EXPECT_EQ(blockSize, 512u);
}

TEST_F(GenericCommandsTest, FailedReadCapacityReportsZeros) {
  ScriptCapacityAnswer({});
  // Presetting 7 shows that the failure path writes zeros instead of leaving the outputs as they
  // were.
  std::uint32_t blocks = 7, blockSize = 7;
  EXPECT_FALSE(Generic().ReadCapacity(blocks, blockSize));
  EXPECT_EQ(blocks, 0u);
  EXPECT_EQ(blockSize, 0u);
}

}  // namespace
}  // namespace azro::testing
