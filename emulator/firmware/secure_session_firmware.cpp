/*
 * Runs the drive's side of a secure session on the packets the host writes, and keeps the sealed
 * answer to each packet in mAnswer. When the phase is Idle, or when a packet fails under the
 * session keys, PacketWritten tries a key exchange sealed with the second base key. After keys are
 * agreed, the host must echo both nonces before the Open phase allows pass phrase changes, mode
 * setting, unlocking and forwarded module requests. The base keys and the mode live in the
 * StateStore and are seeded with factory values at construction. Test faults in mFaults are read
 * or consumed as packets pass, and key material is cleansed after use.
 */
#include "emulator/firmware/secure_session_firmware.h"

#include <azro/drive_settings.h>
#include <azro/factory_pass_phrase.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "emulator/firmware/drive_key_agreement.h"
#include "wire/secure_messages.h"

namespace azro::emulator {
namespace {

using namespace azro::wire;

// A message header has byte 0 set to zero, byte 1 as the type, and bytes 2-3 as the big-endian
// total length.
constexpr std::size_t kHeader = 4;
// A host key message is therefore 4 + 128 + 16 = 148 bytes.
constexpr std::size_t kValueSize = 128;
constexpr std::size_t kNonceSize = 16;

// Byte 0 stays zero, and a 32-byte payload gives a length of 36, stored as 0x00 0x24.
std::vector<std::uint8_t> MakeMessage(SecureMessageType type, std::span<const std::uint8_t> payload) {
  const std::size_t length = kHeader + payload.size();
  std::vector<std::uint8_t> message(length);
  message[1] = type;
  message[2] = static_cast<std::uint8_t>(length >> 8);
  message[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), message.begin() + kHeader);
  return message;
}

// First 16 bytes of HMAC-SHA1 keyed with key over data.
std::optional<secure::Key> DeriveKey(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  auto digest = secure::HmacSha1(key, data);
  if (!digest) return std::nullopt;
  secure::Key out{};
  std::copy_n(digest->begin(), out.size(), out.begin());
  // The 4 digest bytes beyond the key are cleansed along with the rest.
  OPENSSL_cleanse(digest->data(), digest->size());
  return out;
}

// K1 and K2: the first 16 bytes of HMAC-SHA1 keyed with the built-in keys A and B over the pass phrase.
std::optional<SecureSessionFirmware::BaseKeyPair> DeriveBaseKeys(std::span<const std::uint8_t> passPhrase) {
  secure::Key keyA{};
  secure::Key keyB{};
  std::copy(settings::kSecureKeyA.begin(), settings::kSecureKeyA.end(), keyA.begin());
  std::copy(settings::kSecureKeyB.begin(), settings::kSecureKeyB.end(), keyB.begin());
  auto k1 = DeriveKey(keyA, passPhrase);
  auto k2 = DeriveKey(keyB, passPhrase);
  OPENSSL_cleanse(keyA.data(), keyA.size());
  OPENSSL_cleanse(keyB.data(), keyB.size());
  if (!k1 || !k2) return std::nullopt;
  return SecureSessionFirmware::BaseKeyPair(*k1, *k2);
}

void Wipe(secure::ChannelKeys& keys) {
  OPENSSL_cleanse(keys.mac.data(), keys.mac.size());
  if (keys.enc) OPENSSL_cleanse(keys.enc->data(), keys.enc->size());
  keys = {};
}

// Each case flips the lowest bit of one byte: Signature changes offset 7, the signature's last
// byte, and Checksum changes offset 10, the checksum's low byte.
void Damage(Packet& packet, PacketDamage damage) {
  switch (damage) {
    case PacketDamage::None: break;
    case PacketDamage::Signature: packet[7] ^= 0x01; break;
    case PacketDamage::Checksum: packet[10] ^= 0x01; break;
    case PacketDamage::Seal:
      // The first cipher block holds only seal bytes, so the chaining value is untouched.
      packet[secure::kSealOffset] ^= 0x01;
      // Restamping makes the checksum pass, so only the seal check can fail.
      secure::StampChecksum(packet);
      break;
  }
}

// K1 then K2, as the state keeps them.
std::array<std::uint8_t, 2 * sizeof(secure::Key)> BaseKeysRecord(const SecureSessionFirmware::BaseKeyPair& keys) {
  std::array<std::uint8_t, 2 * sizeof(secure::Key)> record{};
  std::copy(keys.first.begin(), keys.first.end(), record.begin());
  std::copy(keys.second.begin(), keys.second.end(), record.begin() + keys.first.size());
  return record;
}

// The base keys a drive leaves the factory with, as the state keeps them.
std::optional<std::array<std::uint8_t, 2 * sizeof(secure::Key)>> FactoryBaseKeysRecord() {
  const std::string_view factory = settings::kFactoryPassPhrase;
  auto keys = DeriveBaseKeys(std::span(reinterpret_cast<const std::uint8_t*>(factory.data()), factory.size()));
  if (!keys) return std::nullopt;
  auto record = BaseKeysRecord(*keys);
  OPENSSL_cleanse(&*keys, sizeof *keys);
  return record;
}

}  // namespace

// Returns false only when a derivation fails. If the stored base keys are missing or differ from
// the factory ones, nothing is written and the result is true.
bool PresetPassPhrase(StateStore& state, std::span<const std::uint8_t> passPhrase) {
  auto factory = FactoryBaseKeysRecord();
  const auto stored = state.Get(kBaseKeysStateKey);
  if (!factory) return false;
  // The comparison runs in constant time, and a size mismatch counts as not matching the factory
  // keys.
  const bool isFactory = stored && stored->size() == factory->size() &&
                         CRYPTO_memcmp(stored->data(), factory->data(), factory->size()) == 0;
  OPENSSL_cleanse(factory->data(), factory->size());
  if (!isFactory) return true;  // a pass phrase was set already: the drive keeps it
  auto keys = DeriveBaseKeys(passPhrase);
  if (!keys) return false;
  auto record = BaseKeysRecord(*keys);
  state.Set(kBaseKeysStateKey, record);
  OPENSSL_cleanse(record.data(), record.size());
  OPENSSL_cleanse(&*keys, sizeof *keys);
  return true;
}

// Passes the factory base keys and the DES mode to Require for their state keys; it throws if the
// factory keys cannot be derived.
SecureSessionFirmware::SecureSessionFirmware(DriveServices& services) : mServices(services) {
  auto factory = FactoryBaseKeysRecord();
  if (!factory) throw std::runtime_error("cannot derive the factory keys");
  mServices.State().Require(kBaseKeysStateKey, *factory);
  OPENSSL_cleanse(factory->data(), factory->size());
  const std::uint8_t des[] = {kSecureModeDes};
  mServices.State().Require(kModeStateKey, des);
}

SecureSessionFirmware::~SecureSessionFirmware() { ForgetSession(); }

// Unlike ForgetSession, Reset also clears the chaining value and any pending answer.
void SecureSessionFirmware::Reset() {
  ForgetSession();
  mChain = {};
  mAnswer = {};
}

// Drops back to Idle and wipes both key sets and the pending base keys, but keeps mChain and
// mAnswer.
void SecureSessionFirmware::ForgetSession() {
  mPhase = Phase::Idle;
  Wipe(mKeys);
  Wipe(mKeysBeforeChange);
  WipePendingBaseKeys();
}

void SecureSessionFirmware::WipePendingBaseKeys() {
  if (mPendingBaseKeys) OPENSSL_cleanse(&*mPendingBaseKeys, sizeof *mPendingBaseKeys);
  mPendingBaseKeys.reset();
}

std::uint8_t SecureSessionFirmware::StoredMode() const {
  const auto mode = mServices.State().Get(kModeStateKey);
  // A missing entry, or anything other than a single byte equal to kSecureModeTripleDes, reads as
  // DES.
  return mode && mode->size() == 1 && (*mode)[0] == kSecureModeTripleDes ? kSecureModeTripleDes : kSecureModeDes;
}

std::optional<SecureSessionFirmware::BaseKeyPair> SecureSessionFirmware::BaseKeys() const {
  auto stored = mServices.State().Get(kBaseKeysStateKey);
  std::optional<BaseKeyPair> keys;
  if (!stored) return keys;
  // A damaged memory opens no session rather than falling back to the factory pass phrase.
  if (stored->size() == 2 * sizeof(secure::Key)) {
    keys.emplace();
    std::copy_n(stored->begin(), keys->first.size(), keys->first.begin());
    std::copy_n(stored->begin() + keys->first.size(), keys->second.size(), keys->second.begin());
  }
  OPENSSL_cleanse(stored->data(), stored->size());
  return keys;
}

void SecureSessionFirmware::PacketWritten(const Packet& written) {
  Packet packet = written;
  // std::exchange takes the request fault and resets it in one step, so the fault damages exactly
  // one packet.
  Damage(packet, std::exchange(mFaults.damageNextRequest, PacketDamage::None));
  // The previous answer is dropped before any check, so a refused packet leaves no answer.
  mAnswer = {};
  if (mPhase == Phase::Idle) {
    StartKeyExchange(packet);
    return;
  }
  const auto opened = secure::Open(packet, mKeys, mChain);
  if (opened.message) {
    // The chain advances here only for a packet accepted in full.
    mChain = opened.chain;
    HandleSessionMessage(*opened.message);
    return;
  }
  if (mPhase == Phase::ChangePending) {
    // A change the host could not confirm is withdrawn under the keys from before it.
    const auto underOldKeys = secure::Open(packet, mKeysBeforeChange, mChain);
    // Only the exact abort message is accepted under the old keys; anything else falls through to
    // a key exchange attempt.
    if (underOldKeys.message && std::ranges::equal(*underOldKeys.message, kAbortPassPhraseMessage)) {
      mChain = underOldKeys.chain;
      AbortPassPhraseChange();
      return;
    }
  }
  // A new key exchange may start at any time; otherwise the packet is refused, with the chain kept as the host
  // keeps it for a packet that it could decrypt.
  if (!StartKeyExchange(packet) && opened.chainAdvanced) mChain = opened.chain;
}

// The exchange packet is opened with the second base key as the MAC key, with no encryption, and
// with the current chain.
bool SecureSessionFirmware::StartKeyExchange(const Packet& packet) {
  auto baseKeys = BaseKeys();
  if (!baseKeys) return false;
  secure::ChannelKeys exchangeKeys;
  exchangeKeys.mac = baseKeys->second;
  auto opened = secure::Open(packet, exchangeKeys, mChain);
  const auto& message = opened.message;
  bool started = false;
  // Only a 148-byte kMsgHostKey message with a zero first byte starts an exchange; anything else
  // returns false and leaves the session as it was.
  if (message && message->size() == kHeader + kValueSize + kNonceSize && (*message)[0] == 0 &&
      (*message)[1] == kMsgHostKey) {
    secure::GroupValue hostValue{};
    std::copy_n(message->begin() + kHeader, kValueSize, hostValue.begin());
    const auto keyPair = secure::DriveKeyPair::Generate();
    // SharedSecret gives nothing for a host value outside 2..p-2, which ends the exchange.
    auto secret = keyPair ? keyPair->SharedSecret(hostValue) : std::nullopt;
    std::array<std::uint8_t, kNonceSize> driveNonce{};
    if (secret && RAND_bytes(driveNonce.data(), static_cast<int>(driveNonce.size())) == 1) {
      auto enc = DeriveKey(baseKeys->first, *secret);
      auto mac = DeriveKey(baseKeys->second, *secret);
      if (enc && mac) {
        // The old session is dropped only once every key is derived, so a failed exchange leaves
        // an existing session intact.
        ForgetSession();
        mChain = opened.chain;
        std::copy_n(message->begin() + kHeader + kValueSize, kNonceSize, mHostNonce.begin());
        mDriveNonce = driveNonce;
        std::vector<std::uint8_t> payload(keyPair->PublicValue().begin(), keyPair->PublicValue().end());
        payload.insert(payload.end(), driveNonce.begin(), driveNonce.end());
        auto answer = MakeMessage(kMsgDeviceKey, payload);
        // The keyAnswerType fault rewrites only the type byte, and the message is still sealed
        // normally.
        if (mFaults.keyAnswerType) answer[1] = *mFaults.keyAnswerType;
        // The answer is sealed under the exchange keys; the session keys replace them only after
        // Answer has run.
        mKeys = exchangeKeys;
        Answer(answer);
        mKeys.enc = *enc;
        mKeys.mac = *mac;
        mPhase = Phase::KeysAgreed;
        started = true;
        OPENSSL_cleanse(enc->data(), enc->size());
        OPENSSL_cleanse(mac->data(), mac->size());
      }
    }
    if (secret) OPENSSL_cleanse(secret->data(), secret->size());
  }
  Wipe(exchangeKeys);
  OPENSSL_cleanse(baseKeys->first.data(), baseKeys->first.size());
  OPENSSL_cleanse(baseKeys->second.data(), baseKeys->second.size());
  return started;
}

void SecureSessionFirmware::HandleSessionMessage(std::span<const std::uint8_t> message) {
  // A message with a nonzero first byte is ignored in every phase.
  if (message[0] != 0) return;
  const auto type = message[1];
  const auto payload = message.subspan(kHeader);
  // Before Open, each phase accepts one type only: KeysAgreed takes the nonces and ChangePending
  // takes an empty commit. Anything else gets no answer.
  switch (mPhase) {
    case Phase::Idle: return;
    case Phase::KeysAgreed:
      if (type == kMsgNonces) ConfirmNonces(payload);
      return;
    case Phase::ChangePending:
      if (type == kMsgCommit && payload.empty()) CommitPassPhraseChange();
      return;
    case Phase::Open: break;
  }
  switch (type) {
    case kMsgNewPassPhrase: BeginPassPhraseChange(payload); return;
    case kMsgSetMode: SetMode(payload); return;
    case kMsgUnlock:
      if (!payload.empty()) return;
      // The session is forgotten before unlocking, so any further command needs a new key
      // exchange.
      ForgetSession();
      mServices.Unlock();
      return;
    case kMsgFMRequest: ForwardModuleRequest(payload); return;
    default: return;
  }
}

void SecureSessionFirmware::ConfirmNonces(std::span<const std::uint8_t> payload) {
  // The payload must be the host nonce followed by the drive nonce, 32 bytes, each compared in
  // constant time; on a mismatch the phase stays KeysAgreed.
  if (payload.size() != 2 * kNonceSize || CRYPTO_memcmp(payload.data(), mHostNonce.data(), kNonceSize) != 0 ||
      CRYPTO_memcmp(payload.data() + kNonceSize, mDriveNonce.data(), kNonceSize) != 0) {
    return;
  }
  mPhase = Phase::Open;
  // The phase opens even when the answer is withheld.
  if (!mFaults.withholdNoncesAnswer) Answer(MakeMessage(kMsgNonces, {}));
}

void SecureSessionFirmware::BeginPassPhraseChange(std::span<const std::uint8_t> passPhrase) {
  if (passPhrase.empty()) return;
  // The new session keys are HMAC values keyed with the pass phrase over the current enc and mac
  // keys. mKeys.enc is present because Open is reached only after an exchange installs it.
  auto enc = DeriveKey(passPhrase, *mKeys.enc);
  auto mac = DeriveKey(passPhrase, mKeys.mac);
  auto baseKeys = DeriveBaseKeys(passPhrase);
  if (!enc || !mac || !baseKeys) return;
  // The old keys are kept in case of an abort, and the echo below is sealed under the new keys.
  mKeysBeforeChange = mKeys;
  mKeys.enc = *enc;
  mKeys.mac = *mac;
  OPENSSL_cleanse(enc->data(), enc->size());
  OPENSSL_cleanse(mac->data(), mac->size());
  // The pending base keys reach the StateStore only on commit.
  mPendingBaseKeys = baseKeys;
  OPENSSL_cleanse(&*baseKeys, sizeof *baseKeys);
  mPhase = Phase::ChangePending;

  auto echo = MakeMessage(kMsgPassPhraseEcho, passPhrase);
  switch (mFaults.echoFault) {
    case EchoFault::None: break;
    case EchoFault::WrongByte: echo[kHeader] ^= 0x01; break;
    // Appends a zero byte and rewrites the length field to the new size, so a 12-byte echo becomes
    // 13.
    case EchoFault::OneByteLonger:
      echo.push_back(0);
      echo[3] = static_cast<std::uint8_t>(echo.size() & 0xFF);
      echo[2] = static_cast<std::uint8_t>(echo.size() >> 8);
      break;
  }
  Answer(echo);
  OPENSSL_cleanse(echo.data(), echo.size());
}

void SecureSessionFirmware::CommitPassPhraseChange() {
  // Kept first: should the memory fail, the change stays pending and nothing is answered.
  auto stored = BaseKeysRecord(*mPendingBaseKeys);
  mServices.State().Set(kBaseKeysStateKey, stored);
  OPENSSL_cleanse(stored.data(), stored.size());
  WipePendingBaseKeys();
  Wipe(mKeysBeforeChange);
  mPhase = Phase::Open;
  Answer(MakeMessage(kMsgCommit, {}));
}

// Restores the keys from before the change, so the abort answer is sealed under them.
void SecureSessionFirmware::AbortPassPhraseChange() {
  Wipe(mKeys);
  mKeys = mKeysBeforeChange;
  Wipe(mKeysBeforeChange);
  WipePendingBaseKeys();
  mPhase = Phase::Open;
  Answer(kAbortPassPhraseMessage);
}

void SecureSessionFirmware::SetMode(std::span<const std::uint8_t> payload) {
  if (payload.size() != 4) return;
  // The value is read as 32-bit little-endian, so the bytes 02 00 00 00 give 2.
  const std::uint32_t value =
      payload[0] | payload[1] << 8 | payload[2] << 16 | static_cast<std::uint32_t>(payload[3]) << 24;
  // An unknown mode changes nothing; the reply tells the mode still set.
  if (value == kSecureModeDes || value == kSecureModeTripleDes) {
    const std::uint8_t mode = static_cast<std::uint8_t>(value);
    mServices.State().Set(kModeStateKey, std::span(&mode, 1));
  }
  // The modeReplyValue fault changes what is reported, not what is stored.
  const std::uint8_t reported = mFaults.modeReplyValue.value_or(StoredMode());
  const std::array<std::uint8_t, 4> reply = {reported, 0, 0, 0};
  Answer(MakeMessage(kMsgModeReply, reply));
}

void SecureSessionFirmware::ForwardModuleRequest(std::span<const std::uint8_t> request) {
  if (!mModuleRequestHandler) return;
  const auto answer = mModuleRequestHandler(request);
  // An answer that would exceed kSecureMessageMaxSize with its header is dropped without a reply,
  // as is a missing answer.
  if (answer && kHeader + answer->size() <= kSecureMessageMaxSize) Answer(MakeMessage(kMsgFMResponse, *answer));
}

void SecureSessionFirmware::Answer(std::span<const std::uint8_t> message) {
  // A failed Seal leaves no answer and keeps mChain unchanged.
  auto packet = secure::Seal(message, mKeys, mChain);
  if (!packet) return;
  // Damage is applied after sealing, so mChain has already moved past the undamaged packet.
  Damage(*packet, std::exchange(mFaults.damageNextAnswer, PacketDamage::None));
  mAnswer = *packet;
}

}  // namespace azro::emulator
