// Session protocol of the secure channel: key agreement, pass-phrase change, encryption mode, unlocking.
#include "device/cAZROCrypto.h"

#include <azro/drive_settings.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <limits>

#include "device/key_agreement.h"
#include "device/packet_layout.h"
#include "sdk_assert.h"
#include "wire/secure_messages.h"

namespace layout = azro::device::packet_layout;

namespace {

// Length of each side's nonce; SendNonces carries both nonces back to back.
constexpr std::size_t kNonceSize = 16;
constexpr std::size_t kValueSize = azro::device::key_agreement::kValueSize;
// A new pass phrase travels in one message.
constexpr std::size_t kMaxNewPassPhrase = azro::wire::kSecureMessageMaxSize - azro::wire::kSecureMessageHeaderSize;

// Size in bytes of the key agreement's group, under the name the assertion below reports.
int DH_size(const evp_pkey_st* keyPair) { return azro::device::key_agreement::GroupSize(keyPair); }

// Wipes the key's kKeySize bytes before deleting them and nulls the pointer, so SessionOpen turns
// false and a second call does nothing.
void FreeKey(std::uint8_t*& key) {
  if (key != nullptr) {
    OPENSSL_cleanse(key, layout::kKeySize);
    delete[] key;
    key = nullptr;
  }
}

// First 16 bytes of HMAC-SHA1 keyed with key over data.
bool DeriveKey(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* data, std::size_t dataLength,
               std::uint8_t* out) {
  std::uint8_t digest[layout::kDigestSize];
  const bool ok = cAZROCrypto::Hmac(data, static_cast<std::uint16_t>(dataLength), key,
                                    static_cast<std::uint16_t>(keyLength), digest);
  if (ok) {
    // Only the first kKeySize bytes of the 20-byte digest become the key, and the digest is wiped
    // whether or not it was computed.
    std::memcpy(out, digest, layout::kKeySize);
  }
  OPENSSL_cleanse(digest, sizeof digest);
  return ok;
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

}  // namespace

// Both key pointers start null, so SessionOpen is false and neither SendMessage nor ReceiveMessage
// can seal or check a packet until OpenSession has run.
cAZROCrypto::cAZROCrypto()
    : mDevicePt(nullptr),
      mBaseKey1{},
      mBaseKey2{},
      mEncKeyPt(nullptr),
      mMacKeyPt(nullptr),
      mlRSACtxtPt(nullptr),
      mHostNonce{},
      mDeviceNonce{},
      mChainValue{} {}

// FreeSession wipes the session keys and releases the key pair; the base keys live inside the
// object, so they are wiped here.
cAZROCrypto::~cAZROCrypto() {
  FreeSession();
  OPENSSL_cleanse(mBaseKey1, sizeof mBaseKey1);
  OPENSSL_cleanse(mBaseKey2, sizeof mBaseKey2);
}

void cAZROCrypto::SetDevice(cAZRODevice* device) { mDevicePt = device; }

bool cAZROCrypto::SessionOpen() const { return mEncKeyPt != nullptr && mMacKeyPt != nullptr; }

void cAZROCrypto::FreeKeyAgreement() {
  azro::device::key_agreement::FreeKeyPair(mlRSACtxtPt);
  mlRSACtxtPt = nullptr;
}

void cAZROCrypto::FreeSession() {
  FreeKey(mEncKeyPt);
  FreeKey(mMacKeyPt);
  FreeKeyAgreement();
}

bool cAZROCrypto::DeriveBaseKeys(const char* passPhrase, std::uint16_t length) {
  // The built-in keys are build settings; the copies made here do not outlive the derivation.
  std::uint8_t keyA[layout::kKeySize];
  std::uint8_t keyB[layout::kKeySize];
  std::memcpy(keyA, azro::settings::kSecureKeyA.data(), layout::kKeySize);
  std::memcpy(keyB, azro::settings::kSecureKeyB.data(), layout::kKeySize);
  bool ok = true;
  // A null or empty pass phrase uses the built-in keys themselves as base keys. Otherwise each
  // base key is HMAC-SHA1 of the pass phrase keyed with one built-in key, cut to kKeySize bytes,
  // and the second derivation is skipped if the first fails.
  if (passPhrase == nullptr || length == 0) {
    std::memcpy(mBaseKey1, keyA, layout::kKeySize);
    std::memcpy(mBaseKey2, keyB, layout::kKeySize);
  } else {
    ok = DeriveKey(keyA, layout::kKeySize, Bytes(passPhrase), length, mBaseKey1) &&
         DeriveKey(keyB, layout::kKeySize, Bytes(passPhrase), length, mBaseKey2);
  }
  OPENSSL_cleanse(keyA, sizeof keyA);
  OPENSSL_cleanse(keyB, sizeof keyB);
  return ok;
}

bool cAZROCrypto::InitKeyAgreement() {
  // Any earlier key pair is released first, so repeated OpenSession calls do not hold two pairs;
  // each call also draws a fresh host nonce.
  FreeKeyAgreement();
  mlRSACtxtPt = azro::device::key_agreement::GenerateKeyPair();
  // On either failure the new pair is released, leaving mlRSACtxtPt null.
  if (mlRSACtxtPt == nullptr || RAND_bytes(mHostNonce, sizeof mHostNonce) != 1) {
    FreeKeyAgreement();
    return false;
  }
  return true;
}

bool cAZROCrypto::ComputeSharedSecret(const std::uint8_t* devicePublicValue, std::uint8_t* secret) {
  // The assertion requires the key agreement group to be 128 bytes.
  SDK_ASSERT_AT(DH_size(mlRSACtxtPt) == 128, "device/cAZROCrypto", 412);
  return azro::device::key_agreement::SharedSecret(mlRSACtxtPt, devicePublicValue, secret);
}

bool cAZROCrypto::DeriveSessionKeys(const std::uint8_t* secret) {
  // The encryption key is freshly allocated on each call, while the MAC key is written into the
  // buffer OpenSession allocated. The encryption key is HMAC of the shared secret under base key
  // 1, and the MAC key the same under base key 2.
  FreeKey(mEncKeyPt);
  mEncKeyPt = new std::uint8_t[layout::kKeySize];
  return DeriveKey(mBaseKey1, layout::kKeySize, secret, kValueSize, mEncKeyPt) &&
         DeriveKey(mBaseKey2, layout::kKeySize, secret, kValueSize, mMacKeyPt);
}

bool cAZROCrypto::SendPublicKey() {
  // Layout: the message header, the host's public value of kValueSize bytes, then the host nonce.
  std::uint8_t message[azro::wire::kSecureMessageHeaderSize + kValueSize + kNonceSize];
  layout::WriteMessageHeader(message, azro::wire::kMsgHostKey, sizeof message);
  if (!azro::device::key_agreement::PublicValue(mlRSACtxtPt, message + azro::wire::kSecureMessageHeaderSize)) {
    return false;
  }
  std::memcpy(message + azro::wire::kSecureMessageHeaderSize + kValueSize, mHostNonce, kNonceSize);
  return SendMessage(message);
}

// Runs while mEncKeyPt is null and mMacKeyPt holds base key 2, so the device's key message is only
// checked against its seal, not decrypted. On success the session keys replace both.
bool cAZROCrypto::ReceivePublicKey() {
  std::uint8_t message[azro::wire::kSecureMessageMaxSize];
  std::uint8_t secret[kValueSize];
  // The payload is read at fixed places whatever the message's own length says.
  const bool ok = ReceiveMessage(message) && layout::IsMessage(message, azro::wire::kMsgDeviceKey) &&
                  ComputeSharedSecret(message + azro::wire::kSecureMessageHeaderSize, secret) &&
                  DeriveSessionKeys(secret);
  // The device nonce follows the device's public value, and it is kept only when the key exchange
  // and both key derivations succeeded.
  if (ok) {
    std::memcpy(mDeviceNonce, message + azro::wire::kSecureMessageHeaderSize + kValueSize, kNonceSize);
  }
  OPENSSL_cleanse(secret, sizeof secret);
  OPENSSL_cleanse(message, sizeof message);
  return ok;
}

bool cAZROCrypto::SendNonces() {
  // Sent after ReceivePublicKey has installed the session keys, so unlike the two key messages it
  // is sealed with the session MAC key and encrypted. It carries the host nonce and then the
  // device nonce.
  std::uint8_t message[azro::wire::kSecureMessageHeaderSize + 2 * kNonceSize];
  layout::WriteMessageHeader(message, azro::wire::kMsgNonces, sizeof message);
  std::memcpy(message + azro::wire::kSecureMessageHeaderSize, mHostNonce, kNonceSize);
  std::memcpy(message + azro::wire::kSecureMessageHeaderSize + kNonceSize, mDeviceNonce, kNonceSize);
  return SendMessage(message);
}

bool cAZROCrypto::OpenSession(const char* passPhrase) {
  const std::size_t length = passPhrase != nullptr ? std::strlen(passPhrase) : 0;
  // A length that does not fit the 16-bit count would be cut short and derive keys from part of the phrase.
  if (length > std::numeric_limits<std::uint16_t>::max()) {
    // An oversized phrase also drops any session already open.
    FreeSession();
    return false;
  }
  // Dropping the encryption key makes the key messages go out and come in unencrypted. The MAC key
  // buffer is allocated only when missing and is then reused.
  FreeKey(mEncKeyPt);
  if (mMacKeyPt == nullptr) {
    mMacKeyPt = new std::uint8_t[layout::kKeySize];
  }
  // Short-circuits, so base keys are derived only after the key pair and host nonce exist.
  bool ok = InitKeyAgreement() && DeriveBaseKeys(passPhrase, static_cast<std::uint16_t>(length));
  if (ok) {
    // The key exchange is sealed with K2 and travels in the clear.
    std::memcpy(mMacKeyPt, mBaseKey2, layout::kKeySize);
    ok = SendPublicKey() && ReceivePublicKey() && SendNonces();
  }
  if (!ok) {
    // Any failure leaves no session: both keys and the key pair are freed.
    FreeSession();
    return false;
  }
  // The drive's acknowledgement of the nonces is not needed to go on.
  ReceiveMessage(nullptr);
  return true;
}

bool cAZROCrypto::SendNewPassPhrase(const char* passPhrase, std::uint16_t length) {
  std::uint8_t message[azro::wire::kSecureMessageMaxSize];
  // The header's length is the header plus the phrase; ChangePassPhrase has already limited the
  // phrase to kMaxNewPassPhrase, so it fits the buffer.
  layout::WriteMessageHeader(message, azro::wire::kMsgNewPassPhrase, azro::wire::kSecureMessageHeaderSize + length);
  std::memcpy(message + azro::wire::kSecureMessageHeaderSize, passPhrase, length);
  // Sealed and encrypted under the current session keys, before any rekeying.
  const bool ok = SendMessage(message);
  OPENSSL_cleanse(message, sizeof message);
  return ok;
}

// Received under the new keys that ReKey has just installed. The echo must have exactly the
// phrase's length and match it byte for byte, compared in constant time.
bool cAZROCrypto::ReceivePassPhraseEcho(const char* passPhrase, std::uint16_t length) {
  std::uint8_t message[azro::wire::kSecureMessageMaxSize];
  const bool ok = ReceiveMessage(message) && layout::IsMessage(message, azro::wire::kMsgPassPhraseEcho) &&
                  layout::MessageLength(message) == azro::wire::kSecureMessageHeaderSize + length &&
                  CRYPTO_memcmp(message + azro::wire::kSecureMessageHeaderSize, passPhrase, length) == 0;
  OPENSSL_cleanse(message, sizeof message);
  return ok;
}

// Each new key is HMAC-SHA1 keyed with the new pass phrase over the current key, cut to kKeySize
// bytes. Both keys are computed into temporaries first, so they change together or not at all.
bool cAZROCrypto::ReKey(const char* passPhrase, std::uint16_t length) {
  std::uint8_t encKey[layout::kKeySize];
  std::uint8_t macKey[layout::kKeySize];
  const bool ok = DeriveKey(Bytes(passPhrase), length, mEncKeyPt, layout::kKeySize, encKey) &&
                  DeriveKey(Bytes(passPhrase), length, mMacKeyPt, layout::kKeySize, macKey);
  if (ok) {
    std::memcpy(mEncKeyPt, encKey, layout::kKeySize);
    std::memcpy(mMacKeyPt, macKey, layout::kKeySize);
  }
  OPENSSL_cleanse(encKey, sizeof encKey);
  OPENSSL_cleanse(macKey, sizeof macKey);
  return ok;
}

bool cAZROCrypto::ChangePassPhrase(const char* newPassPhrase) {
  if (!SessionOpen() || newPassPhrase == nullptr) {
    return false;
  }
  const std::size_t length = std::strlen(newPassPhrase);
  if (length == 0 || length > kMaxNewPassPhrase) {
    return false;
  }
  const auto n = static_cast<std::uint16_t>(length);
  // The new phrase goes out under the old keys; if that send fails nothing has changed and no
  // answer is read.
  if (!SendNewPassPhrase(newPassPhrase, n)) {
    return false;
  }
  // The old keys are saved so they can be restored if the echo or the commit fails.
  std::uint8_t oldEncKey[layout::kKeySize];
  std::uint8_t oldMacKey[layout::kKeySize];
  std::memcpy(oldEncKey, mEncKeyPt, layout::kKeySize);
  std::memcpy(oldMacKey, mMacKeyPt, layout::kKeySize);
  // Order matters here: rekeying comes first, so the echo is opened and the commit sealed with the
  // new keys.
  bool committed = ReKey(newPassPhrase, n) && ReceivePassPhraseEcho(newPassPhrase, n);
  if (committed) {
    std::uint8_t commit[azro::wire::kSecureMessageHeaderSize];
    layout::WriteMessageHeader(commit, azro::wire::kMsgCommit, sizeof commit);
    // committed ends true only if the commit message was handed to the drive.
    committed = SendMessage(commit);
  }
  if (!committed) {
    // The drive goes back to the keys it had before the change when it sees the abort under them.
    std::memcpy(mEncKeyPt, oldEncKey, layout::kKeySize);
    std::memcpy(mMacKeyPt, oldMacKey, layout::kKeySize);
    // The abort goes out under the restored old keys, and the call returns false.
    SendMessage(azro::wire::kAbortPassPhraseMessage.data());
  }
  OPENSSL_cleanse(oldEncKey, sizeof oldEncKey);
  OPENSSL_cleanse(oldMacKey, sizeof oldMacKey);
  // The drive's answer to the commit or the abort is not needed to go on.
  ReceiveMessage(nullptr);
  return committed;
}

bool cAZROCrypto::SendSetMode(std::uint8_t mode) {
  // Zero-initialised so the three upper bytes of the 32-bit mode field stay zero while only the
  // low byte is written.
  std::uint8_t message[azro::wire::kSecureMessageHeaderSize + 4] = {};
  layout::WriteMessageHeader(message, azro::wire::kMsgSetMode, sizeof message);
  message[azro::wire::kSecureMessageHeaderSize] = mode;  // unsigned 32-bit, little-endian
  return SendMessage(message);
}

bool cAZROCrypto::SetMode(std::uint8_t mode) {
  if (!SessionOpen() || !SendSetMode(mode)) {
    return false;
  }
  std::uint8_t reply[azro::wire::kSecureMessageMaxSize];
  // The reply must be a mode reply whose first payload byte echoes the mode that was sent.
  return ReceiveMessage(reply) && layout::IsMessage(reply, azro::wire::kMsgModeReply) &&
         reply[azro::wire::kSecureMessageHeaderSize] == mode;
}

bool cAZROCrypto::Unlock() {
  if (!SessionOpen()) {
    return false;
  }
  std::uint8_t message[azro::wire::kSecureMessageHeaderSize];
  // A header-only unlock message; no reply is read here.
  layout::WriteMessageHeader(message, azro::wire::kMsgUnlock, sizeof message);
  return SendMessage(message);
}
