// The drive object's sessions: login, encryption mode, pass-phrase change, unlocking, and the
// connection to the fingerprint module that travels in the secure session.
#include "device/cAZRODevice.h"

namespace {

constexpr std::int32_t kModeCodeDes = 18;
constexpr std::int32_t kModeCodeTripleDes = 26;

}  // namespace

bool cAZRODevice::Authenticate(const char* passPhrase) {
  if (mLinkCallbacks == nullptr || mDiskInfo == nullptr) return false;
  // The drive must still show a signature; the kind found now is not kept.
  cDiskDevice* device = cDiskDevice::CreateFromInfo(mDiskInfo);
  if (device == nullptr) return false;
  const DiskKind shown = DetectDiskKind(device);
  device->Release();
  if (shown == kDiskKindUnknown) return false;
  // A configuration disk is never opened with the built-in keys alone.
  if (mDiskKind == kDiskKindConfiguration && (passPhrase == nullptr || passPhrase[0] == '\0')) return false;
  return mCrypto.OpenSession(passPhrase) || mCrypto.OpenSession(passPhrase);
}

bool cAZRODevice::SetEncryptionMode(std::int32_t mode) {
  switch (mode) {
    case kModeCodeDes: return mCrypto.SetMode(0);
    case kModeCodeTripleDes: return mCrypto.SetMode(1);
    default: return false;
  }
}

bool cAZRODevice::ChangePassPhrase(const char* newPassPhrase) { return mCrypto.ChangePassPhrase(newPassPhrase); }

bool cAZRODevice::Unlock() {
  if (!mCrypto.Unlock()) return false;
  if (mDiskInfo != nullptr) {
    mDiskInfo->Release();
    mDiskInfo = nullptr;
  }
  return true;
}

PTSession* cAZRODevice::OpenFingerprintSession() {
  if (mDiskKind == kDiskKindData) return nullptr;
  if (mPTSession != nullptr) {
    PTClose(mPTSession);
    mPTSession = nullptr;
  }
  if (!mComm.Attach(&mCrypto)) return nullptr;
  if (PTOpen(nullptr, mLinkCallbacks, &mPTSession) != kPTOk) {
    mPTSession = nullptr;
    return nullptr;
  }
  return mPTSession;
}

bool cAZRODevice::SetSessionState(std::uint8_t state) { return mComm.SetSessionState(state); }
