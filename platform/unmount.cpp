#include "platform/unmount.h"

#include <chrono>
#include <map>

#include "platform/process.h"

namespace azro::platform::mounts {
namespace {

// umount(8) with the mount point as its one argument, run when its completion is waited for and
// given that time: one still running then is ended, and its request gets no completion.
class SystemUnmounter final : public Unmounter {
 public:
  std::uint32_t NewRequest() override {
    if (++mLastRequest == 0) ++mLastRequest;
    return mLastRequest;
  }

  bool Start(std::uint32_t request, const std::string& mountPoint, UnmountCompletion completion,
             void* context) override {
    if (request == 0 || completion == nullptr || mountPoint.empty()) return false;
    mStarted[request] = Started{mountPoint, completion, context};
    return true;
  }

  void Run(std::uint32_t milliseconds) override {
    if (mStarted.empty()) return;
    const auto [request, started] = *mStarted.begin();
    mStarted.erase(mStarted.begin());
    // The waiting caller's time (an eject's 10 seconds): a healthy umount takes well under a second.
    const process::Outcome outcome =
        process::Run({{"umount", "--", started.mountPoint}, std::chrono::milliseconds(milliseconds)});
    if (outcome.timedOut) return;
    started.completion(request, started.context, outcome.ran ? outcome.exitStatus : -1, 0);
  }

  void Dispose(std::uint32_t request) override { mStarted.erase(request); }

 private:
  struct Started {
    std::string mountPoint;
    UnmountCompletion completion;
    void* context;
  };
  std::uint32_t mLastRequest = 0;
  std::map<std::uint32_t, Started> mStarted;
};

SystemUnmounter gSystemUnmounter;
Unmounter* gInstalled = nullptr;

}  // namespace

Unmounter& CurrentUnmounter() { return gInstalled != nullptr ? *gInstalled : gSystemUnmounter; }

void InstallUnmounter(Unmounter* unmounter) { gInstalled = unmounter; }

}  // namespace azro::platform::mounts
