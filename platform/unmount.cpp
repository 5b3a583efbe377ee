#include "platform/unmount.h"

#include <map>

#include "platform/process.h"

namespace azro::platform::mounts {
namespace {

// umount(8) with the mount point as its one argument; the completion is ready when it has ended.
class SystemUnmounter final : public Unmounter {
 public:
  std::uint32_t NewRequest() override {
    if (++mLastRequest == 0) ++mLastRequest;
    return mLastRequest;
  }

  bool Start(std::uint32_t request, const std::string& mountPoint, UnmountCompletion completion,
             void* context) override {
    if (request == 0 || completion == nullptr || mountPoint.empty()) return false;
    process::Program umount;
    umount.arguments = {"umount", "--", mountPoint};
    const process::Outcome outcome = process::Run(umount);
    const std::int32_t status = !outcome.ran ? -1 : outcome.exitStatus;
    mReady[request] = Ready{completion, context, status};
    return true;
  }

  void Run(std::uint32_t) override {
    if (mReady.empty()) return;
    const auto [request, ready] = *mReady.begin();
    mReady.erase(mReady.begin());
    ready.completion(request, ready.context, ready.status, 0);
  }

  void Dispose(std::uint32_t request) override { mReady.erase(request); }

 private:
  struct Ready {
    UnmountCompletion completion;
    void* context;
    std::int32_t status;
  };
  std::uint32_t mLastRequest = 0;
  std::map<std::uint32_t, Ready> mReady;
};

SystemUnmounter gSystemUnmounter;
Unmounter* gInstalled = nullptr;

}  // namespace

Unmounter& CurrentUnmounter() { return gInstalled != nullptr ? *gInstalled : gSystemUnmounter; }

void InstallUnmounter(Unmounter* unmounter) { gInstalled = unmounter; }

}  // namespace azro::platform::mounts
