// The system's unmounter: umount runs when its completion is waited for, with that time as its limit;
// one still running then is ended and its request gets no completion.
#include <chrono>
#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/unmount.h"

namespace azro::testing {
namespace {

namespace mounts = platform::mounts;
namespace process = platform::process;
using namespace std::chrono_literals;

// Answers umount with a stand-in program, run for real under umount's own limit.
class StandInUmount {
 public:
  explicit StandInUmount(std::vector<std::string> standIn) {
    process::InstallRunner([this, standIn](const process::Program& program) {
      calls.push_back(program);
      return process::RunForReal({standIn, program.timeLimit});
    });
  }
  ~StandInUmount() { process::InstallRunner({}); }
  StandInUmount(const StandInUmount&) = delete;
  StandInUmount& operator=(const StandInUmount&) = delete;

  std::vector<process::Program> calls;
};

struct Completion {
  bool done = false;
  std::int32_t status = 0;
};

void Complete(std::uint32_t, void* context, std::int32_t status, std::int32_t) {
  auto* completion = static_cast<Completion*>(context);
  completion->done = true;
  completion->status = status;
}

TEST(SystemUnmounterTest, UmountHasTheWaitersTime) {
  constexpr std::uint32_t kWaitMs = 200;
  struct Case {
    const char* what;
    std::vector<std::string> standIn;
    bool completed;
    std::int32_t status;
  };
  const Case cases[] = {
      {"unmounted", {"true"}, true, 0},
      {"busy", {"sh", "-c", "exit 32"}, true, 32},
      {"still running", {"sleep", "30"}, false, 0},
  };
  for (const auto& c : cases) {
    StandInUmount umount(c.standIn);
    mounts::Unmounter& unmounter = mounts::CurrentUnmounter();
    const std::uint32_t request = unmounter.NewRequest();
    Completion completion;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(unmounter.Start(request, "/media/AZRO", &Complete, &completion)) << c.what;
    unmounter.Run(kWaitMs);
    const auto took = std::chrono::steady_clock::now() - started;
    unmounter.Dispose(request);

    ASSERT_EQ(umount.calls.size(), 1u) << c.what;
    EXPECT_EQ(umount.calls.front().arguments, (std::vector<std::string>{"umount", "--", "/media/AZRO"})) << c.what;
    EXPECT_EQ(umount.calls.front().timeLimit, std::chrono::milliseconds(kWaitMs)) << c.what;
    EXPECT_EQ(completion.done, c.completed) << c.what;
    EXPECT_EQ(completion.status, c.status) << c.what;
    // The limit, and at most the graces of ending it.
    EXPECT_LT(took, std::chrono::milliseconds(kWaitMs) + 5s) << c.what;
  }
}

}  // namespace
}  // namespace azro::testing
