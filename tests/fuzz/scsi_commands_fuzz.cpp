// The software drive's decoding of user-client calls and SCSI commands: any call on an opened connection is
// answered within what the call can get, and never read or written outside its frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drive_test_client.h"
#include "emulator/drive/emulated_drive.h"

namespace {

using namespace azro;

emulator::EmulatedDrive& Drive() {
  static emulator::EmulatedDrive* drive = [] {
    emulator::DriveOptions options;
    options.dataBlocks = 64;  // kept in memory
    return new emulator::EmulatedDrive(std::move(options));
  }();
  return *drive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  auto connection = Drive().Connect();
  connection->Call({wire::Selector::Handshake, emulator::testing::GoodHandshake()});
  // The first byte chooses the selector; the rest is the call's payload.
  const wire::CallFrame call{static_cast<wire::Selector>(data[0] % 3),
                             std::vector<std::uint8_t>(data + 1, data + size)};
  const wire::AnswerFrame answer = connection->Call(call);
  if (answer.code == wire::kReturnSuccess && answer.payload.size() > wire::MaxAnswerPayload(call)) std::abort();
  Drive().Replug();  // every input starts from a locked drive
  return 0;
}
