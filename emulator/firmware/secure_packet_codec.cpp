/*
 * Frames messages into packets and checks them on the way back. Seal writes the signature, the
 * big-endian total length and the message, then an HMAC-SHA1 seal over the first total bytes. It
 * keeps the last 8 plaintext bytes as the next chaining value, encrypts the cipher range when an
 * enc key is set, and stamps the checksum last. Open undoes these steps in reverse order, and the
 * caller's chain carries the CBC state from one packet to the next.
 */
#include "emulator/firmware/secure_packet_codec.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace azro::emulator::secure {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0xAD, 0xDF, 0x57, 0xD9, 0xA1, 0xC4, 0xFF, 0x0A};
constexpr std::size_t kLengthAt = 8;
constexpr std::size_t kChecksumAt = 10;
constexpr std::size_t kSealSize = 20;
constexpr std::size_t kMessageHeader = 4;
constexpr std::size_t kMessageMax = 396;
// Offsets 12 to 507 travel encrypted: the whole blocks from the seal on.
constexpr std::size_t kCipherFrom = 12;
constexpr std::size_t kCipherTo = 508;

// Reads the big-endian length at offsets 8-9, so the bytes 0x01 0x2C give 300.
std::size_t TotalLength(const Packet& packet) {
  return static_cast<std::size_t>(packet[kLengthAt]) << 8 | packet[kLengthAt + 1];
}

std::size_t MessageLength(std::span<const std::uint8_t> message) {
  return static_cast<std::size_t>(message[2]) << 8 | message[3];
}

struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

// Sums big-endian words, with even indexes as high bytes and an odd last byte as a high byte.
// Carries are folded back in, so 0x1FFFE becomes 0xFFFF, whose complement is 0. Empty input gives
// 0xFFFF.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    sum += (i % 2 == 0) ? std::uint64_t{bytes[i]} << 8 : bytes[i];
  }
  while (sum > 0xFFFF) sum = (sum >> 16) + (sum & 0xFFFF);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::optional<Digest> HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
  // The array is non-const because OSSL_PARAM_construct_utf8_string takes a plain char pointer.
  char digestName[] = "SHA1";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                               OSSL_PARAM_construct_end()};
  Digest digest{};
  std::size_t written = 0;
  if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
      EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_MAC_final(ctx.get(), digest.data(), &written, digest.size()) != 1 || written != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

bool TripleDesCbc(std::span<std::uint8_t> data, const Key& key, const Chain& iv, bool encrypt) {
  // Two-key Triple DES is three-key Triple DES whose third key is the first.
  std::array<std::uint8_t, 24> tripleKey{};
  std::copy(key.begin(), key.end(), tripleKey.begin());
  std::copy(key.begin(), key.begin() + 8, tripleKey.begin() + 16);
  // Only whole blocks are processed, and the codec's 496-byte range is exactly 62 blocks.
  const std::size_t whole = data.size() / 8 * 8;
  // One spare block gives room for EVP_CipherFinal_ex, which must write nothing because padding is
  // off; the written + tail check enforces this.
  std::vector<std::uint8_t> out(whole + 8);
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int tail = 0;
  const bool ok =
      ctx &&
      EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, tripleKey.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
      EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(whole)) == 1 &&
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) == 1 &&
      static_cast<std::size_t>(written + tail) == whole;
  // The data is overwritten only on success and is left unchanged on failure.
  if (ok) std::copy_n(out.begin(), whole, data.begin());
  OPENSSL_cleanse(tripleKey.data(), tripleKey.size());
  OPENSSL_cleanse(out.data(), out.size());
  return ok;
}

void StampChecksum(Packet& packet) {
  // Zeroing the field first computes the sum as if those bytes were zero, which is the state Open
  // recreates before it compares.
  packet[kChecksumAt] = 0;
  packet[kChecksumAt + 1] = 0;
  // A length field larger than the packet is clamped so the span stays in bounds.
  const std::size_t total = std::min(TotalLength(packet), packet.size());
  const std::uint16_t sum = InternetChecksum(std::span(packet).first(total));
  packet[kChecksumAt] = static_cast<std::uint8_t>(sum & 0xFF);
  packet[kChecksumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
}

std::optional<Packet> Seal(std::span<const std::uint8_t> message, const ChannelKeys& keys, Chain& chain) {
  // Refuses a message shorter than its header, longer than kMessageMax, or one whose length field
  // disagrees with its real size.
  if (message.size() < kMessageHeader || message.size() > kMessageMax || MessageLength(message) != message.size()) {
    return std::nullopt;
  }
  // A 4-byte message, for example, gives a total of 36.
  const std::size_t total = kMessageOffset + message.size();
  Packet packet{};
  std::copy(kSignature.begin(), kSignature.end(), packet.begin());
  packet[kLengthAt] = static_cast<std::uint8_t>(total >> 8);
  packet[kLengthAt + 1] = static_cast<std::uint8_t>(total & 0xFF);
  std::copy(message.begin(), message.end(), packet.begin() + kMessageOffset);
  // The seal covers the first total bytes while the seal field is still zero; Open zeroes it the
  // same way before recomputing.
  const auto seal = HmacSha1(keys.mac, std::span(packet).first(total));
  if (!seal) return std::nullopt;
  std::copy(seal->begin(), seal->end(), packet.begin() + kSealOffset);
  Chain next{};
  // The next chaining value is the last 8 bytes of the framed plaintext, taken after the seal is
  // written but before encryption.
  std::copy_n(packet.begin() + total - next.size(), next.size(), next.begin());
  if (keys.enc &&
      !TripleDesCbc(std::span(packet).subspan(kCipherFrom, kCipherTo - kCipherFrom), *keys.enc, chain, true)) {
    return std::nullopt;
  }
  // The chain changes only after every step has succeeded, so a failed Seal leaves it untouched.
  chain = next;
  StampChecksum(packet);
  return packet;
}

Opened Open(const Packet& received, const ChannelKeys& keys, const Chain& chain) {
  Opened result;
  // Works on a copy because decryption happens in place, and cleanses that copy before returning.
  Packet packet = received;
  const std::size_t total = TotalLength(packet);
  // The total must be at least 36, which covers the header region plus a message header, and it
  // may not exceed the packet.
  if (total > packet.size() || total < kMessageOffset + kMessageHeader) return result;
  if (!std::equal(kSignature.begin(), kSignature.end(), packet.begin())) return result;
  // Reads the stored checksum low byte first, matching StampChecksum.
  const std::uint16_t stored = static_cast<std::uint16_t>(packet[kChecksumAt] | packet[kChecksumAt + 1] << 8);
  packet[kChecksumAt] = 0;
  packet[kChecksumAt + 1] = 0;
  if (InternetChecksum(std::span(packet).first(total)) != stored) return result;
  if (keys.enc) {
    TripleDesCbc(std::span(packet).subspan(kCipherFrom, kCipherTo - kCipherFrom), *keys.enc, chain, false);
  }
  // From this point the chain is reported as advanced even if the seal check below fails.
  result.chainAdvanced = true;
  std::copy_n(packet.begin() + total - result.chain.size(), result.chain.size(), result.chain.begin());
  // The host always sends a packet exactly as long as its message.
  const auto message = std::span(packet).subspan(kMessageOffset, total - kMessageOffset);
  // A message whose own length differs from the packet's total, or that exceeds kMessageMax,
  // yields no message, but the chain is still reported.
  if (MessageLength(message) == message.size() && message.size() <= kMessageMax) {
    Digest seal{};
    std::copy_n(packet.begin() + kSealOffset, kSealSize, seal.begin());
    std::fill(packet.begin() + kSealOffset, packet.begin() + kSealOffset + kSealSize, 0);
    const auto digest = HmacSha1(keys.mac, std::span(packet).first(total));
    // CRYPTO_memcmp compares in time that does not depend on where the bytes differ.
    if (digest && CRYPTO_memcmp(digest->data(), seal.data(), seal.size()) == 0) {
      result.message.emplace(message.begin(), message.end());
    }
  }
  OPENSSL_cleanse(packet.data(), packet.size());
  return result;
}

}  // namespace azro::emulator::secure
