// The firmware behind the packet sector: the drive's side of the secure session. Every packet the host writes
// is checked with the same chaining as the host keeps; the answer, if any, is what the next read returns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "emulator/core/packet_firmware.h"
#include "emulator/firmware/secure_channel_faults.h"
#include "emulator/firmware/secure_packet_codec.h"

namespace azro::emulator {

// State keys of this firmware.
// K1 then K2 (32 bytes), derived from the pass phrase, which itself is never kept; from the factory: those of
// the factory pass phrase.
inline constexpr char kBaseKeysStateKey[] = "secure.basekeys";
inline constexpr char kModeStateKey[] = "secure.mode";  // one byte, 0 DES or 1 Triple DES; from the factory: DES

// Sets up a drive that still has the factory pass phrase as initialised with this one, as if it had been
// changed in a session; a drive whose pass phrase was changed keeps it. False when the keys cannot be derived.
bool PresetPassPhrase(StateStore& state, std::span<const std::uint8_t> passPhrase);

class SecureSessionFirmware final : public PacketFirmware {
 public:
  using BaseKeyPair = std::pair<secure::Key, secure::Key>;
  // Answers one fingerprint-module request (the payload of an 0x22 message) with the payload of an 0x23
  // message; nothing leaves the request unanswered.
  using ModuleRequestHandler =
      std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t> request)>;

  explicit SecureSessionFirmware(DriveServices& services);
  ~SecureSessionFirmware() override;

  void PacketWritten(const Packet& packet) override;
  Packet PacketToRead() override { return mAnswer; }
  void Reset() override;

  SecureChannelFaults& Faults() { return mFaults; }
  void SetModuleRequestHandler(ModuleRequestHandler handler) { mModuleRequestHandler = std::move(handler); }

 private:
  enum class Phase {
    Idle,           // no session keys
    KeysAgreed,     // session keys, waiting for the nonces
    Open,           // the host proved it holds the session keys
    ChangePending,  // re-keyed for a new pass phrase, waiting for commit or abort
  };

  bool StartKeyExchange(const Packet& packet);
  void HandleSessionMessage(std::span<const std::uint8_t> message);
  void ConfirmNonces(std::span<const std::uint8_t> message);
  void BeginPassPhraseChange(std::span<const std::uint8_t> payload);
  void CommitPassPhraseChange();
  void AbortPassPhraseChange();
  void SetMode(std::span<const std::uint8_t> payload);
  void ForwardModuleRequest(std::span<const std::uint8_t> payload);
  void Answer(std::span<const std::uint8_t> message);
  void ForgetSession();
  void WipePendingBaseKeys();
  std::uint8_t StoredMode() const;
  // K1 and K2 of the stored pass phrase, or of the factory one.
  std::optional<BaseKeyPair> BaseKeys() const;

  DriveServices& mServices;
  SecureChannelFaults mFaults;
  ModuleRequestHandler mModuleRequestHandler;
  Phase mPhase = Phase::Idle;
  secure::ChannelKeys mKeys;
  secure::ChannelKeys mKeysBeforeChange;
  std::optional<BaseKeyPair> mPendingBaseKeys;  // of the new pass phrase, until it is committed
  secure::Chain mChain{};
  std::array<std::uint8_t, 16> mHostNonce{};
  std::array<std::uint8_t, 16> mDriveNonce{};
  Packet mAnswer{};
};

}  // namespace azro::emulator
