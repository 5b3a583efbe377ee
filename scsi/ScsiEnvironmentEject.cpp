// Ejecting the drive's mounted volumes through the platform's unmount requests.
#include "platform/unmount.h"
#include "scsi/ScsiEnvironment.h"

namespace VelmoScsiLib {
namespace {

namespace mounts = azro::platform::mounts;

// How long one volume's eject may take before it counts as failed.
constexpr std::uint32_t kEjectWaitMs = 10000;

struct EjectContext {
  std::uint32_t mRequest = 0;
  std::int32_t mStatus = -1;
  bool mDoneBl = false;
  std::int32_t mDissenter = 0;
};

// One mounted volume: true when its eject completed with status 0 in time.
bool EjectVolume(const std::string& mountPoint) {
  mounts::Unmounter& lUnmounter = mounts::CurrentUnmounter();
  EjectContext lContext;
  lContext.mRequest = lUnmounter.NewRequest();
  if (lContext.mRequest == 0) return false;
  if (lUnmounter.Start(lContext.mRequest, mountPoint, &ScsiEnvironment::EjectCallback, &lContext)) {
    lUnmounter.Run(kEjectWaitMs);
  }
  lUnmounter.Dispose(lContext.mRequest);
  return lContext.mDoneBl && lContext.mStatus == 0;
}

}  // namespace

void ScsiEnvironment::EjectCallback(std::uint32_t request, void* context, std::int32_t status, std::int32_t dissenter) {
  auto* lContextPt = static_cast<EjectContext*>(context);
  if (lContextPt == nullptr || request != lContextPt->mRequest) return;
  lContextPt->mStatus = status;
  lContextPt->mDissenter = dissenter;
  lContextPt->mDoneBl = true;
}

bool ScsiEnvironment::UnmountVolumes() {
  ScanVolumes(mDriveInfo);
  if (mDriveInfo->mVolumes.empty()) return true;
  bool lMetMountedBl = false;
  for (const auto& volume : mDriveInfo->mVolumes) {
    if (!volume->mMountedBl) continue;
    lMetMountedBl = true;
    if (EjectVolume(volume->mMountPoint)) return true;
  }
  ScanVolumes(mDriveInfo);
  return mDriveInfo->mVolumes.empty() || !lMetMountedBl;
}

}  // namespace VelmoScsiLib
