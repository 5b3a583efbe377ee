// Message types of the secure packet channel (sector 2 of a locked drive), shared by the library and the drive.
// Each side frames, seals and encrypts packets with its own code; only these numbers are common.
// The byte layout is documented in docs/wire-format.md, section "Packet sector".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace azro::wire {

// Second byte of every SecureMessage; the first byte is always 0.
enum SecureMessageType : std::uint8_t {
  kMsgHostKey = 0x01,          // to drive: host's public value (128), host nonce (16)
  kMsgDeviceKey = 0x02,        // from drive: drive's public value (128), drive nonce (16)
  kMsgNonces = 0x03,           // to drive: host nonce (16), drive nonce (16); answered by kMsgNonces, header only
  kMsgNewPassPhrase = 0x04,    // to drive: the new pass phrase's bytes
  kMsgPassPhraseEcho = 0x05,   // from drive, under the re-keyed keys: the new pass phrase's bytes
  kMsgCommit = 0x06,           // to drive, header only; answered by kMsgCommit, header only
  kMsgAbortPassPhrase = 0x07,  // to drive, header only, under the keys before the change; answered in kind
  kMsgSetMode = 0x0D,          // to drive: mode value, u32 little-endian
  kMsgModeReply = 0x0E,        // from drive: the mode value now set, u32 little-endian
  kMsgUnlock = 0x1F,           // to drive, header only; not answered
  kMsgFMRequest = 0x22,        // to drive: one fingerprint-module request
  kMsgFMResponse = 0x23,       // from drive: one fingerprint-module answer
};

inline constexpr std::size_t kSecureMessageHeaderSize = 4;
inline constexpr std::size_t kSecureMessageMaxSize = 396;

// The message that withdraws a pass-phrase change whose echo the host could not confirm. The host sends it under
// the keys in force before the change; the drive goes back to those keys, keeps its old pass phrase and answers
// with the same four bytes under the old keys.
inline constexpr std::array<std::uint8_t, 4> kAbortPassPhraseMessage = {0x00, kMsgAbortPassPhrase, 0x00, 0x04};

// Encryption modes carried by kMsgSetMode and kMsgModeReply.
inline constexpr std::uint8_t kSecureModeDes = 0;
inline constexpr std::uint8_t kSecureModeTripleDes = 1;

}  // namespace azro::wire
