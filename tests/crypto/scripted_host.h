// A host written out step by step in the test, for driving the drive's firmware into states that the
// library never produces (requests out of order, nonces that do not match). It uses only the library's
// primitives, which the known-answer tests check on their own.
#pragma once

#include <azro/drive_settings.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "device/key_agreement.h"
#include "device/cAZROCrypto.h"
#include "emulator/core/packet_firmware.h"

namespace azro::testing {

using Key16 = std::array<std::uint8_t, 16>;

// First 16 bytes of HMAC-SHA1 keyed with key over data.
inline Key16 Derive(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* data, std::size_t length) {
  std::array<std::uint8_t, 20> digest{};
  EXPECT_TRUE(cAZROCrypto::Hmac(data, static_cast<std::uint16_t>(length), key, static_cast<std::uint16_t>(keyLength),
                                digest.data()));
  Key16 out{};
  std::copy_n(digest.begin(), 16, out.begin());
  return out;
}

inline std::vector<std::uint8_t> MakeMessage(std::uint8_t type, const std::vector<std::uint8_t>& payload = {}) {
  const std::size_t length = 4 + payload.size();
  std::vector<std::uint8_t> message(length);
  message[1] = type;
  message[2] = static_cast<std::uint8_t>(length >> 8);
  message[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), message.begin() + 4);
  return message;
}

class ScriptedHost {
 public:
  // K1 and K2 from a pass phrase, as the drive derives them from its own.
  explicit ScriptedHost(std::string_view passPhrase) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(passPhrase.data());
    mK1 = Derive(settings::kSecureKeyA.data(), 16, bytes, passPhrase.size());
    mK2 = Derive(settings::kSecureKeyB.data(), 16, bytes, passPhrase.size());
    mMac = mK2;
  }

  emulator::Packet Seal(const std::vector<std::uint8_t>& message) {
    emulator::Packet packet{};
    EXPECT_TRUE(cAZROCrypto::SealPacket(message.data(), mMac.data(), mEnc ? mEnc->data() : nullptr, mChain.data(),
                                        packet.data()));
    return packet;
  }

  // The message of an answer, or nothing when the packet does not open.
  std::optional<std::vector<std::uint8_t>> Open(emulator::Packet packet) {
    if (!cAZROCrypto::OpenPacket(packet.data(), mMac.data(), mEnc ? mEnc->data() : nullptr, mChain.data())) {
      return std::nullopt;
    }
    const std::size_t length = static_cast<std::size_t>(packet[34] << 8 | packet[35]);
    return std::vector<std::uint8_t>(packet.begin() + 32, packet.begin() + 32 + length);
  }

  std::optional<std::vector<std::uint8_t>> Exchange(emulator::PacketFirmware& firmware,
                                                    const std::vector<std::uint8_t>& message) {
    firmware.PacketWritten(Seal(message));
    return Open(firmware.PacketToRead());
  }

  // Messages 0x01 and 0x02: afterwards both sides hold the session keys.
  bool AgreeOnKeys(emulator::PacketFirmware& firmware) {
    std::unique_ptr<evp_pkey_st, void (*)(evp_pkey_st*)> pair(azro::device::key_agreement::GenerateKeyPair(),
                                                              azro::device::key_agreement::FreeKeyPair);
    std::vector<std::uint8_t> payload(144);
    if (!pair || !azro::device::key_agreement::PublicValue(pair.get(), payload.data())) return false;
    std::fill(payload.begin() + 128, payload.end(), 0x4e);
    std::copy(payload.begin() + 128, payload.end(), hostNonce.begin());
    const auto answer = Exchange(firmware, MakeMessage(0x01, payload));
    if (!answer || answer->size() != 148 || (*answer)[1] != 0x02) return false;
    std::array<std::uint8_t, 128> secret{};
    if (!azro::device::key_agreement::SharedSecret(pair.get(), answer->data() + 4, secret.data())) return false;
    std::copy(answer->begin() + 132, answer->end(), driveNonce.begin());
    mEnc = Derive(mK1.data(), 16, secret.data(), 128);
    mMac = Derive(mK2.data(), 16, secret.data(), 128);
    return true;
  }

  std::vector<std::uint8_t> NoncesMessage() const {
    std::vector<std::uint8_t> payload(hostNonce.begin(), hostNonce.end());
    payload.insert(payload.end(), driveNonce.begin(), driveNonce.end());
    return MakeMessage(0x03, payload);
  }

  bool OpenSession(emulator::PacketFirmware& firmware) {
    return AgreeOnKeys(firmware) && Exchange(firmware, NoncesMessage()).has_value();
  }

  std::array<std::uint8_t, 16> hostNonce{};
  std::array<std::uint8_t, 16> driveNonce{};

 private:
  Key16 mK1{};
  Key16 mK2{};
  Key16 mMac{};
  std::optional<Key16> mEnc;
  std::array<std::uint8_t, 8> mChain{};
};

}  // namespace azro::testing
