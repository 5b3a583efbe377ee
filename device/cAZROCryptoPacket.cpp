// Packet layer of the secure channel: framing, Internet checksum, HMAC-SHA1 seal, Triple DES and chaining.
#include "device/cAZROCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "device/packet_layout.h"
#include "device/cAZRODevice.h"

namespace layout = azro::device::packet_layout;

namespace {

// The total length and the checksum arithmetic use big-endian 16-bit words, although SealPacket
// stores the checksum itself low byte first.
std::uint16_t ReadBigEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void WriteBigEndian16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value >> 8);
  bytes[1] = static_cast<std::uint8_t>(value);
}

// Deleter that lets unique_ptr free the cipher context on every return path.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

bool RunCipher(std::uint8_t* data, const std::uint8_t* key, const std::uint8_t* iv, std::uint16_t length, int encrypt) {
  if (length > azro::device::kPacketSize) {
    return false;
  }
  // Only whole blocks are replaced; the bytes of a trailing partial block stay as they are.
  const int whole = length - length % 8;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  std::uint8_t out[azro::device::kPacketSize];
  int written = 0;
  int finalWritten = 0;
  // Padding is turned off, so the final call must add no bytes and the output must be exactly the
  // whole-block count. For example, a length of 20 processes 16 bytes and leaves the last 4
  // untouched.
  const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr, key, iv, encrypt) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                  EVP_CipherUpdate(ctx.get(), out, &written, data, whole) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) == 1 && written + finalWritten == whole;
  if (ok) {
    // data is overwritten only after the whole cipher operation succeeded.
    std::memcpy(data, out, static_cast<std::size_t>(whole));
  }
  OPENSSL_cleanse(out, sizeof out);
  return ok;
}

}  // namespace

bool cAZROCrypto::Hmac(const std::uint8_t* data, std::uint16_t dataLength, const std::uint8_t* key,
                       std::uint16_t keyLength, std::uint8_t* digest) {
  std::size_t written = 0;
  // One-shot HMAC-SHA1 through OpenSSL; it succeeds only if the full 20-byte digest was produced.
  return EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, key, keyLength, data, dataLength, digest,
                   layout::kDigestSize, &written) != nullptr &&
         written == layout::kDigestSize;
}

std::uint16_t cAZROCrypto::Checksum(const std::uint8_t* packet) {
  // The length comes from the packet's big-endian total-length field and is capped at the packet
  // size.
  std::size_t length = ReadBigEndian16(packet + layout::kTotalLengthOffset);
  if (length > azro::device::kPacketSize) {
    length = azro::device::kPacketSize;
  }
  std::uint32_t sum = 0;
  // Sums big-endian 16-bit words; an odd final byte counts as the high byte of a word whose low
  // byte is zero. For example, the bytes 01 02 03 sum to 0x0102 + 0x0300 = 0x0402.
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    sum += ReadBigEndian16(packet + i);
  }
  if (length % 2 != 0) {
    sum += static_cast<std::uint32_t>(packet[length - 1]) << 8;
  }
  // Folds carries back in. For example, a sum of 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF, whose
  // complement 0x0000 is returned.
  while (sum >> 16 != 0) {
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<std::uint16_t>(~sum);
}

bool cAZROCrypto::Encrypt(std::uint8_t* data, const std::uint8_t* key, const std::uint8_t* iv, std::uint16_t length) {
  return RunCipher(data, key, iv, length, 1);
}

bool cAZROCrypto::Decrypt(std::uint8_t* data, const std::uint8_t* key, const std::uint8_t* iv, std::uint16_t length) {
  return RunCipher(data, key, iv, length, 0);
}

bool cAZROCrypto::SealPacket(const std::uint8_t* message, const std::uint8_t* macKey, const std::uint8_t* encKey,
                             std::uint8_t* chainValue, std::uint8_t* packet) {
  // The message length comes from the message's own header.
  const std::size_t messageLength = layout::MessageLength(message);
  // A message that does not fit a packet, or lacks its own header, is never framed.
  if (macKey == nullptr || messageLength < azro::wire::kSecureMessageHeaderSize ||
      messageLength > azro::wire::kSecureMessageMaxSize) {
    return false;
  }
  const std::size_t total = layout::kMessageOffset + messageLength;
  // Zeroing the packet first means unused bytes, the seal and the checksum are all zero when the
  // digest is taken.
  std::memset(packet, 0, azro::device::kPacketSize);
  std::memcpy(packet + layout::kSignatureOffset, layout::kSignature, sizeof layout::kSignature);
  WriteBigEndian16(packet + layout::kTotalLengthOffset, static_cast<std::uint16_t>(total));
  std::memcpy(packet + layout::kMessageOffset, message, messageLength);
  // The seal is HMAC-SHA1 over the first total bytes with the MAC key, stored at kSealOffset.
  if (!Hmac(packet, static_cast<std::uint16_t>(total), macKey, layout::kKeySize, packet + layout::kSealOffset)) {
    return false;
  }
  std::uint8_t nextChain[layout::kChainSize];
  // The next chaining value is the last kChainSize bytes of the message as plaintext, taken before
  // encryption. OpenPacket takes the same bytes after decrypting, so both sides agree on it.
  std::memcpy(nextChain, packet + total - layout::kChainSize, layout::kChainSize);
  // Without an encryption key the packet goes out sealed but readable; with one, the current
  // chaining value serves as the IV.
  if (encKey != nullptr && !Encrypt(packet + layout::kCipherOffset, encKey, chainValue, layout::kCipherLength)) {
    return false;
  }
  // The chain advances only after encryption has succeeded.
  std::memcpy(chainValue, nextChain, layout::kChainSize);
  // The checksum covers the packet as sent, encrypted bytes included, and is stored low byte
  // first.
  const std::uint16_t checksum = Checksum(packet);
  packet[layout::kChecksumOffset] = static_cast<std::uint8_t>(checksum);
  packet[layout::kChecksumOffset + 1] = static_cast<std::uint8_t>(checksum >> 8);
  return true;
}

bool cAZROCrypto::OpenPacket(std::uint8_t* packet, const std::uint8_t* macKey, const std::uint8_t* encKey,
                             std::uint8_t* chainValue) {
  // The total length is read big-endian, as SealPacket wrote it.
  const std::size_t total = ReadBigEndian16(packet + layout::kTotalLengthOffset);
  // Below the smallest packet the chaining value and the message header would lie outside the packet.
  if (macKey == nullptr || total > azro::device::kPacketSize || total < layout::kMinTotalLength) {
    return false;
  }
  if (std::memcmp(packet + layout::kSignatureOffset, layout::kSignature, sizeof layout::kSignature) != 0) {
    return false;
  }
  // The stored checksum is read low byte first and its field zeroed, because SealPacket computed
  // it while the field was still zero.
  const std::uint16_t stored =
      static_cast<std::uint16_t>(packet[layout::kChecksumOffset] | (packet[layout::kChecksumOffset + 1] << 8));
  packet[layout::kChecksumOffset] = 0;
  packet[layout::kChecksumOffset + 1] = 0;
  if (Checksum(packet) != stored) {
    return false;
  }
  // A packet that does not decrypt cannot pass the seal below.
  if (encKey != nullptr) {
    Decrypt(packet + layout::kCipherOffset, encKey, chainValue, layout::kCipherLength);
  }
  // The drive advanced its chain with this packet whatever we make of it, so ours follows before the last checks.
  std::memcpy(chainValue, packet + total - layout::kChainSize, layout::kChainSize);
  const std::size_t messageLength = layout::MessageLength(packet + layout::kMessageOffset);
  // The message's own length must be below total and within the largest message size.
  if (messageLength >= total || messageLength > azro::wire::kSecureMessageMaxSize) {
    return false;
  }
  std::uint8_t seal[layout::kSealSize];
  std::uint8_t digest[layout::kDigestSize];
  std::memcpy(seal, packet + layout::kSealOffset, layout::kSealSize);
  // After saving the seal, clears the bytes from the checksum to the message start to match the
  // zeroed fields SealPacket hashed. The seal is then compared in constant time.
  std::memset(packet + layout::kChecksumOffset, 0, layout::kMessageOffset - layout::kChecksumOffset);
  return Hmac(packet, static_cast<std::uint16_t>(total), macKey, layout::kKeySize, digest) &&
         CRYPTO_memcmp(seal, digest, layout::kSealSize) == 0;
}

// Seals with whatever keys the session holds now: MAC only during the key exchange, MAC and
// encryption afterwards. The chaining value is shared with ReceiveMessage.
bool cAZROCrypto::SendMessage(const std::uint8_t* message) {
  if (mDevicePt == nullptr || message == nullptr) {
    return false;
  }
  std::uint8_t packet[azro::device::kPacketSize];
  const bool ok = SealPacket(message, mMacKeyPt, mEncKeyPt, mChainValue, packet) && mDevicePt->WritePacket(packet);
  // The sealed packet is wiped whether or not the write succeeded.
  OPENSSL_cleanse(packet, sizeof packet);
  return ok;
}

bool cAZROCrypto::ReceiveMessage(std::uint8_t* buffer) {
  // A MAC key is needed before any packet can be checked.
  if (mDevicePt == nullptr || mMacKeyPt == nullptr) {
    return false;
  }
  std::uint8_t packet[azro::device::kPacketSize];
  const bool ok = mDevicePt->ReadPacket(packet) && OpenPacket(packet, mMacKeyPt, mEncKeyPt, mChainValue);
  if (ok && buffer != nullptr) {
    // Copies the whole message area, kSecureMessageMaxSize bytes, regardless of the message's own
    // length.
    std::memcpy(buffer, packet + layout::kMessageOffset, azro::wire::kSecureMessageMaxSize);
  }
  OPENSSL_cleanse(packet, sizeof packet);
  return ok;
}
